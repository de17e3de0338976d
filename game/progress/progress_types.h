// Registration of the store's components with the component registry.
#pragma once

/// Registers ItemSkin, StoreController, StorePage, Page, Tab and StorePopup.
void RegisterProgressTypes();
