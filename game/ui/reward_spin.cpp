/*
 * Works out what a wheel piece offers, shows it on the piece and pays it out. Start finds the
 * image and has InitNewItemSkin make the first offer; calling that method again makes a new one. A
 * skin offer lives in itemSkinReward, which the other skin pieces of the same wheel read so that
 * two pieces do not offer one skin. For coins, SetImageReward has to run before Rewarded, because
 * it stores the point from which the coins fly.
 */
#include "game/ui/reward_spin.h"

#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/math.h"
#include "engine/render/sprite.h"
#include "engine/resources/type_registry.h"
#include "engine/ui/canvas.h"
#include "engine/ui/ui_image.h"
#include "game/common/task_util.h"
#include "game/level_play/game_controller.h"
#include "game/progress/local_storage.h"
#include "game/progress/wallet.h"
#include "game/ui/item_skin.h"
#include "game/ui/picker_wheel.h"
#include "game/ui/store_controller.h"
#include "game/ui/store_popup.h"
#include "game/ui/ui_controller.h"

void RewardSpin::Reflect(engine::ComponentType<RewardSpin>& type) {
    type.Field("rewardType", &RewardSpin::rewardType)
        .Field("amount", &RewardSpin::amount)
        .Field("spriteReward", &RewardSpin::spriteReward)
        .Field("rewardSkinDefault", &RewardSpin::rewardSkinDefault);
}

// Looked up on every call and not kept; null when no wheel stands above this piece, which
// InitNewItemSkin checks for.
PickerWheel* RewardSpin::Wheel() const { return gameObject()->GetComponentInParent<PickerWheel>(); }

void RewardSpin::Start() {
    imageReward = engine::Ref<engine::UiImage>(gameObject()->GetComponent<engine::UiImage>());
    InitNewItemSkin();
    UIController* ui = UIController::instance.get();
    if (ui && ui->coinGroup)
        coinGroup = engine::Ref<engine::Canvas>(ui->coinGroup->GetComponent<engine::Canvas>());
}

// Coin and hint pieces skip the draw and only refresh their picture. For a skin piece the locked
// skins are fetched, those offered by sibling pieces are struck out, and one of the rest is drawn
// evenly.
void RewardSpin::InitNewItemSkin() {
    const bool skinPiece = rewardType == RewardType::Skin;
    if (skinPiece) {
        UIController* ui = UIController::instance.get();
        StorePopup* store = ui ? ui->storePopup.get() : nullptr;
        if (store) store->EnsureStarted();
        std::vector<engine::Ref<ItemSkin>> available;
        if (store && store->storeController)
            available = store->storeController->GetAllItemAvailableForRandom();
        // Another skin piece of the wheel may offer a skin already: offer a different one.
        if (PickerWheel* wheel = Wheel())
            std::erase_if(available, [this, wheel](const engine::Ref<ItemSkin>& skin) {
                for (const WheelPiece& piece : wheel->wheelPieces) {
                    const RewardSpin* other = piece.rewardSpin.get();
                    // This piece's own current offer is not struck out, so it can come up again if
                    // the store still lists it. Siblings without an offer hold null and strike out
                    // nothing.
                    if (other && other != this && other->rewardType == RewardType::Skin &&
                        other->itemSkinReward.get() == skin.get())
                        return true;
                }
                return false;
            });
        if (!available.empty()) {
            // Both bounds are inclusive, so three skins give 0 to 2. The empty check above must
            // stay, as size() - 1 would wrap around for an empty list.
            std::uniform_int_distribution<size_t> pick(0, available.size() - 1);
            itemSkinReward = available[pick(random_)];
            spriteReward = itemSkinReward->avt ? itemSkinReward->avt : rewardSkinDefault;
        } else {
            if (WheelPiece* piece = Wheel() ? Wheel()->PieceOf(this) : nullptr)
                piece->chance = 0.0f;
            itemSkinReward.Reset();  // nothing to give: never drawn, never paid
            spriteReward = rewardSkinDefault;
        }
    }
    // The offer above is made even without an image; only the display is skipped.
    if (!imageReward) return;
    imageReward->SetSprite(spriteReward);
    imageReward->SetNativeSize();
    if (!skinPiece) return;
    const bool lineSkin = itemSkinReward && itemSkinReward->type == ItemSkinType::ShopLine &&
                          itemSkinReward->skinImage;
    // White is set explicitly because the image may still carry the tint of an earlier ShopLine
    // offer.
    imageReward->SetColor(lineSkin ? itemSkinReward->skinImage->color() : engine::Color::White());
    TaskUtil::ResizeImage(*imageReward, 150.0f);
}

void RewardSpin::SetImageReward(engine::UiImage& resultReward) {
    // The picture comes from spriteReward but the colour from the piece's image, so a ShopLine
    // tint carries over to the result.
    resultReward.SetSprite(spriteReward);
    if (imageReward) resultReward.SetColor(imageReward->color());
    TaskUtil::ResizeImage(resultReward, 200.0f);
    if (rewardType == RewardType::Coin) {
        transformCoin = resultReward.transform().position();
        transformCoin.y += 0.25f;
    }
}

void RewardSpin::Rewarded(Callback callback) {
    switch (rewardType) {
        case RewardType::Coin: {
            UIController* ui = UIController::instance.get();
            if (!ui) {
                Wallet::AddCoins(amount);
                if (callback) callback();
                return;
            }
            // The counter draws above the popup while the coins fly to it.
            engine::Ref<engine::Canvas> canvas = coinGroup;
            // The order is read before it is raised and captured by value, so the landing step can
            // put back exactly what was there. The step tests the canvas again because it may be
            // gone by then, and restores the order before running the callback.
            const int order = canvas ? canvas->sortingOrder() : 0;
            if (canvas) canvas->SetSortingOrder(kCoinCanvasOrder);
            ui->StartFlyViewCoin(transformCoin, amount,
                                 [canvas, order, callback = std::move(callback)] {
                                     if (canvas) canvas->SetSortingOrder(order);
                                     if (callback) callback();
                                 });
            return;
        }
        case RewardType::Hint:
            // The hints are added at once; only the callback waits.
            Wallet::AddHints(amount);
            TaskUtil::Delay(kHintCallbackDelay, std::move(callback));
            return;
        case RewardType::Skin:
            // A piece that never offered a skin gives nothing.
            if (!itemSkinReward) return;
            itemSkinReward->SetIsUnlock(true);
            itemSkinReward->UpdateUI();
            return;
    }
}
