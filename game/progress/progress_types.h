// Registration of the progress folder's components for templates.
#pragma once

/// Registers FlyViewManager and ObjFly with the TypeRegistry (and the
/// engine's UI types they use). Call once at start-up, before loading the main scene.
void RegisterProgressTypes();
