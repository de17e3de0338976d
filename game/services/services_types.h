// Registration of the service components for templates.
#pragma once

/// Registers Bridge, AdsManager and
/// the engine's VideoPlayer with the TypeRegistry. Call
/// once at start-up, before loading templates.
void RegisterServicesTypes();
