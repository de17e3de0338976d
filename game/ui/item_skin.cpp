/*
 * Shows one skin of the store and handles taps on it. Its unlocked and in-use states live in
 * SkinFlags under the skin's key, and UpdateUI redraws from them, so a flag has to be written
 * before the redraw. Redrawing a skin that is in use also applies it: Apply emits skinInUse and
 * updates the store popup's preview. OnInUse builds on this, then has the store page and the
 * controller update their own marks.
 */
#include "game/ui/item_skin.h"

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/render/sprite.h"
#include "engine/resources/template.h"
#include "engine/resources/type_registry.h"
#include "engine/ui/button.h"
#include "engine/ui/ui_image.h"
#include "game/events/game_events.h"
#include "game/level_play/line_data.h"
#include "game/progress/skin_flags.h"
#include "game/services/bridge.h"
#include "game/ui/store_controller.h"
#include "game/ui/store_page.h"
#include "game/ui/store_popup.h"
#include "game/ui/ui_controller.h"

namespace {

void Show(const engine::Ref<engine::GameObject>& object, bool shown) {
    if (object) object->SetActive(shown);
}

}  // namespace

// Any value other than ShopLine yields "ShopItem".
std::string_view ItemSkinTypeName(ItemSkinType type) {
    return type == ItemSkinType::ShopLine ? "ShopLine" : "ShopItem";
}

void ItemSkin::Reflect(engine::ComponentType<ItemSkin>& type) {
    // The template field "skinType" fills the member called type; the other names match their
    // members.
    type.Field("key", &ItemSkin::key)
        .Field("skinType", &ItemSkin::type)
        .Field("unlockType", &ItemSkin::unlockType)
        .Field("skinImage", &ItemSkin::skinImage)
        .Field("avt", &ItemSkin::avt)
        .Field("bgInUse", &ItemSkin::bgInUse)
        .Field("bgLock", &ItemSkin::bgLock)
        .Field("bgUnlock", &ItemSkin::bgUnlock)
        .Field("iconLock", &ItemSkin::iconLock)
        .Field("iconTick", &ItemSkin::iconTick)
        .Field("iconVideo", &ItemSkin::iconVideo)
        .Field("itemSkinTemplate", &ItemSkin::itemSkinTemplate)
        .Field("swingShopResultValue", &ItemSkin::swingShopResultValue)
        .Field("lineSkinData", &ItemSkin::lineSkinData);
}

// These four read and write the stored flags directly, with no copy in the object, so skins
// sharing a key would share their state.
bool ItemSkin::IsUnlock() const { return SkinFlags::IsUnlocked(key); }
void ItemSkin::SetIsUnlock(bool value) { SkinFlags::SetUnlocked(key, value); }
bool ItemSkin::IsInUse() const { return SkinFlags::IsInUse(key); }
void ItemSkin::SetIsInUse(bool value) { SkinFlags::SetInUse(key, value); }

StoreController* ItemSkin::Store() const {
    // A skin placed under a store controller uses that one; otherwise the store popup's controller
    // is taken, which may be null.
    if (auto* store = gameObject()->GetComponentInParent<StoreController>()) return store;
    UIController* ui = UIController::instance.get();
    return ui && ui->storePopup ? ui->storePopup->storeController.get() : nullptr;
}

void ItemSkin::Awake() {
    if (auto* button = gameObject()->GetComponent<engine::Button>()) {
        engine::Ref<ItemSkin> self(this);
        button->AddListener([self] {
            if (self) self->OnClick();
        });
    }
}

// More than a redraw: for the skin in use each call also runs Apply, so listeners can receive
// skinInUse repeatedly for the same skin.
void ItemSkin::UpdateUI() {
    const bool unlocked = IsUnlock();
    const bool inUse = IsInUse();
    Show(bgLock, !unlocked);
    Show(bgUnlock, unlocked);
    Show(bgInUse, inUse);
    Show(iconLock, !unlocked);
    Show(iconTick, inUse);
    // The video icon marks a skin an ad can unlock: a locked RewardVideo skin shows it beside the
    // lock, a locked Coin skin shows the lock alone.
    Show(iconVideo, !unlocked && unlockType == UnlockType::RewardVideo);
    if (inUse) Apply();
}

void ItemSkin::Apply() {
    StoreController* store = Store();
    StorePopup* popup = store ? store->popup.get() : nullptr;
    if (type == ItemSkinType::ShopLine) {
        if (!lineSkinData) return;
        // The payload carries line data for a line skin and a template for an item skin, with the
        // other pointer null. It is emitted even when no store popup exists.
        game_events::skinInUse.Emit(game_events::SkinInUse{key, lineSkinData.get(), nullptr});
        if (popup) popup->UpdateLineData(*lineSkinData);
        return;
    }
    game_events::skinInUse.Emit(game_events::SkinInUse{key, nullptr, itemSkinTemplate});
    if (popup) popup->UpdateSwingData(swingShopResultValue, avt);
}

void ItemSkin::OnUnlock() {
    SetIsUnlock(true);
    UpdateUI();
}

void ItemSkin::OnDisableInUse() {
    // Clearing the flag first keeps UpdateUI from applying the skin that is being taken out of
    // use.
    SetIsInUse(false);
    UpdateUI();
}

void ItemSkin::OnInUse(bool useOnStore) {
    // Storing the flag and applying the skin do not need a store; without one, just the marks on
    // the pages are left out.
    SetIsInUse(true);
    UpdateUI();
    StoreController* store = Store();
    if (!store) return;
    // The shown page only when it holds skins of this kind: a choice that
    // lands after a tab switch still moves the mark on the skin's own page.
    StorePage* shown = store->currentStorePage.get();
    // For example, a line skin whose ad ends after a switch to the item tab fails the type test
    // and is marked on the line page.
    StorePage* page =
        useOnStore && shown && shown->itemSkinType == type ? shown : store->PageOfType(type);
    if (page) page->UpdateItemInUse(this);
    store->UpdateListItemInUse();
}

void ItemSkin::OnClick() {
    const bool unlocked = IsUnlock();
    const bool inUse = IsInUse();
    switch (unlockType) {
        case UnlockType::Coin:
        case UnlockType::Included:
            // A locked coin skin is won only by the random unlock.
            if (unlocked && !inUse) OnInUse(true);
            return;
        case UnlockType::RewardVideo: {
            if (inUse) return;
            // A skin already unlocked is put to use without another ad.
            if (unlocked) {
                OnInUse(true);
                return;
            }
            Bridge* bridge = Bridge::Instance();
            if (!bridge) return;
            engine::Ref<ItemSkin> self(this);
            bridge->ShowRewardedAd([self] {
                // The store entry may be destroyed while the ad plays; then nothing is unlocked.
                if (!self) return;
                // Unlocked first, so the redraw inside OnInUse shows the skin as both owned and in
                // use.
                self->SetIsUnlock(true);
                self->UpdateUI();
                self->OnInUse(true);
            });
            return;
        }
    }
}
