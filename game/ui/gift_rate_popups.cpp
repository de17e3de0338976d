/*
 * Drives two popups whose buttons grow in after the popup itself has opened. Each OnOpen sets its
 * late buttons to scale 0, then passes BasePopup::OnOpen a callback that starts the scale tweens.
 * GiftPopup picks a random skin from the store before opening, unlocks it in the rewarded ad's
 * callback, and refreshes the level when it closes. RatePopup guards its close button with
 * allowClose, which turns true at the end of the button's tween. Callbacks hold Ref handles and
 * test them, since the popup may be gone when they run.
 */
#include "game/ui/gift_rate_popups.h"

#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/resources/type_registry.h"
#include "engine/tween/ease.h"
#include "engine/tween/transform_tweens.h"
#include "engine/ui/button.h"
#include "engine/ui/ui_image.h"
#include "game/common/task_util.h"
#include "game/level_play/game_controller.h"
#include "game/level_play/level.h"
#include "game/progress/local_storage.h"
#include "game/services/bridge.h"
#include "game/ui/item_skin.h"
#include "game/ui/store_controller.h"
#include "game/ui/store_popup.h"
#include "game/ui/ui_controller.h"

namespace {

// Sets the scale at once, without a tween; an unset button is skipped.
void ScaleNow(const engine::Ref<engine::GameObject>& object, float scale) {
    if (object) object->transform().SetLocalScale(engine::Vec3{scale, scale, scale});
}

}  // namespace

// --- GiftPopup ---

void GiftPopup::Reflect(engine::ComponentType<GiftPopup>& type) {
    type.Inherit<BasePopup>()
        .Field("btnGetSkin", &GiftPopup::btnGetSkin)
        .Field("btnNoThanks", &GiftPopup::btnNoThanks)
        .Field("imageNewSkin", &GiftPopup::imageNewSkin);
}

void GiftPopup::Awake() {
    engine::Ref<GiftPopup> self(this);
    engine::BindButtonActions(*gameObject(), {{"GetSkin",
                                               [self] {
                                                   if (self) self->OnClickGetSkin();
                                               }},
                                              {"NoThanks", [self] {
                                                   if (self) self->OnClickNoThanks();
                                               }}});
}

ItemSkin* GiftPopup::InitNewItemSkin() {
    UIController* ui = UIController::instance.get();
    StorePopup* store = ui ? ui->storePopup.get() : nullptr;
    if (!store || !store->storeController) return nullptr;
    // Has to come before the query below, because the store may not have been started yet when a
    // gift is offered.
    store->EnsureStarted();
    const std::vector<engine::Ref<ItemSkin>> available =
        store->storeController->GetAllItemAvailableForRandom();
    // The distribution's bounds are inclusive, so four skins give 0 to 3. With an empty list
    // size() - 1 would wrap round to a huge index, hence this return.
    if (available.empty()) return nullptr;
    std::uniform_int_distribution<size_t> pick(0, available.size() - 1);
    return available[pick(random_)].get();
}

void GiftPopup::OnOpen() {
    // Chosen before anything is shown: without a skin the base OnOpen is not reached, and the
    // empty handle also makes OnClickGetSkin do nothing.
    giftItemSkin = engine::Ref<ItemSkin>(InitNewItemSkin());
    if (!giftItemSkin) {
        engine::log::Error("ui", "No Item");
        return;
    }
    if (imageNewSkin) {
        imageNewSkin->SetSprite(giftItemSkin->avt);
        // The store picture may be tinted, so its colour is copied along with the sprite.
        if (giftItemSkin->skinImage) imageNewSkin->SetColor(giftItemSkin->skinImage->color());
        TaskUtil::ResizeImage(*imageNewSkin, 300.0f);
    }
    ScaleNow(btnGetSkin, 0.0f);
    ScaleNow(btnNoThanks, 0.0f);
    engine::Ref<GiftPopup> self(this);
    BasePopup::OnOpen(
        [self] {
            if (!self || !self->btnGetSkin) return;
            // The buttons grow one after the other. Counted from this callback, the accept button
            // is full at 0.25 s, and the decline button waits 1.5 s more, starts at 1.75 s and is
            // full at 2 s.
            engine::TweenLocalScale(*self->btnGetSkin, 1.0f, kButtonSeconds)
                .SetEase(engine::Ease::OutBack)
                .OnComplete([self] {
                    if (self && self->btnNoThanks)
                        engine::TweenLocalScale(*self->btnNoThanks, 1.0f, kButtonSeconds)
                            .SetDelay(kNoThanksDelay);
                });
        },
        nullptr);
}

void GiftPopup::OnClose() {
    BasePopup::OnClose([] {
        // The controller and level are looked up when the callback runs, not when closing begins,
        // so a level replaced in between is handled. Accepting and declining both come through
        // here.
        GameController* gc = GameController::instance.get();
        if (gc && gc->currentLevel) gc->currentLevel->ReloadSwingItem();
    });
}

void GiftPopup::OnClickGetSkin() {
    Bridge* bridge = Bridge::Instance();
    if (!bridge || !giftItemSkin) return;
    engine::Ref<GiftPopup> self(this);
    // Keeps its own handle to the offered skin, because a later opening overwrites giftItemSkin
    // while the ad's callback is still pending.
    engine::Ref<ItemSkin> skin = giftItemSkin;
    bridge->ShowRewardedAd([self, skin] {
        if (skin) {
            skin->SetIsUnlock(true);
            skin->UpdateUI();
            // False because the choice is not made on a store page: the mark is moved on the page
            // that matches the skin's type.
            skin->OnInUse(false);
        }
        if (self) self->OnClose();
    });
}

void GiftPopup::OnClickNoThanks() { OnClose(); }

// --- RatePopup ---

void RatePopup::Reflect(engine::ComponentType<RatePopup>& type) {
    type.Inherit<BasePopup>().Field("btnClose", &RatePopup::btnClose);
}

void RatePopup::Awake() {
    engine::Ref<RatePopup> self(this);
    engine::BindButtonActions(*gameObject(), {{"Rate",
                                               [self] {
                                                   if (self) self->OnClickRate();
                                               }},
                                              {"Close", [self] {
                                                   if (self) self->OnClickClose();
                                               }}});
}

void RatePopup::OnOpen() {
    // Reset on each opening, since the popup object is reused and the flag would still be true
    // from last time.
    allowClose = false;
    ScaleNow(btnClose, 0.0f);
    engine::Ref<RatePopup> self(this);
    BasePopup::OnOpen(
        [self] {
            if (!self) return;
            if (!self->btnClose) {
                // Without a button there is no tween to raise the flag, so it is raised here.
                self->allowClose = true;
                return;
            }
            engine::TweenLocalScale(*self->btnClose, 1.0f, kCloseGrowSeconds)
                .SetDelay(kCloseDelay)
                .OnComplete([self] {
                    if (self) self->allowClose = true;
                });
        },
        nullptr);
}

void RatePopup::OnClose() { BasePopup::OnClose(nullptr); }

void RatePopup::OnClickClose() {
    // A tap during the 0.1 s delay or the 0.25 s growth is dropped, not remembered.
    if (allowClose) OnClose();
}

void RatePopup::OnClickRate() {
    // The flag is stored before the bridge is looked up, so it is kept even if there is no bridge.
    // Closing here does not depend on allowClose.
    LocalStorage::SetIsRated(true);
    if (Bridge* bridge = Bridge::Instance()) bridge->OpenRate();
    OnClose();
}
