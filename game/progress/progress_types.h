// Registration of the progress folder's components for templates.
#pragma once

/// Registers FlyViewManager, ObjFly and the store's components (ItemSkin,
/// StoreController, StorePage, Page, Tab, StorePopup) with the TypeRegistry
/// (and the engine's UI types they use). Call once at start-up, before
/// loading the main scene.
void RegisterProgressTypes();
