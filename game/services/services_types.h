// Registration of the service components for templates.
#pragma once

/// Registers Bridge and RewardedVideoOverlay with the TypeRegistry. Call
/// once at start-up, before loading templates.
void RegisterServicesTypes();
