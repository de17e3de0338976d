/*
 * Runs the prize wheel popup from opening to payout. A spin click asks the bridge for a rewarded
 * ad; the ad's callback raises isSpinning and starts the wheel, and the wheel's end callback hands
 * the piece it stopped on to OnSpinComplete, which shows the prize and then pays it.
 * currentRewardSpin, currentResultContainer and tempItemSkin carry the prize from there to the
 * closing steps. Delayed callbacks hold a Ref to the popup and test it first, because they can run
 * after the popup is gone.
 */
#include "game/ui/spin_popup.h"

#include "engine/core/game_object.h"
#include "engine/resources/type_registry.h"
#include "engine/tween/ease.h"
#include "engine/tween/transform_tweens.h"
#include "engine/ui/button.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_image.h"
#include "engine/ui/ui_tweens.h"
#include "game/common/task_util.h"
#include "game/services/bridge.h"
#include "game/ui/item_skin.h"
#include "game/ui/picker_wheel.h"
#include "game/ui/reward_spin.h"

namespace {

// Sets the scale at once, with no tween. An unset reference is skipped, so a template may leave a
// button or display out.
void ScaleNow(const engine::Ref<engine::GameObject>& object, float scale) {
    if (object) object->transform().SetLocalScale(engine::Vec3{scale, scale, scale});
}

void ScaleTo(const engine::Ref<engine::GameObject>& object, float scale, float seconds,
             engine::Ease ease) {
    if (object) engine::TweenLocalScale(*object, scale, seconds).SetEase(ease);
}

}  // namespace

void SpinPopup::Reflect(engine::ComponentType<SpinPopup>& type) {
    type.Inherit<BasePopup>()
        .Field("btnClose", &SpinPopup::btnClose)
        .Field("btnSpin", &SpinPopup::btnSpin)
        .Field("panelResult", &SpinPopup::panelResult)
        .Field("panelResultBG", &SpinPopup::panelResultBG)
        .Field("resultItem", &SpinPopup::resultItem)
        .Field("resultItemImage", &SpinPopup::resultItemImage)
        .Field("resultSkin", &SpinPopup::resultSkin)
        .Field("resultSkinImage", &SpinPopup::resultSkinImage)
        .Field("textResultAmount", &SpinPopup::textResultAmount)
        .Field("pickerWheel", &SpinPopup::pickerWheel);
}

void SpinPopup::Awake() {
    engine::BindButtonActions(
        *gameObject(),
        {{"Spin", engine::WhileAlive(this, &SpinPopup::OnClickSpin)},
         {"Close", engine::WhileAlive(this, &SpinPopup::OnClickClose)},
         {"ClosePanelResult", engine::WhileAlive(this, &SpinPopup::OnClickClosePanelResult)},
         {"UseNewSkin", engine::WhileAlive(this, &SpinPopup::OnClickUseNewSkin)}});
}

// The buttons are shrunk and the panel reset before the base popup opens, so neither is seen at
// full size during the opening. The buttons grow only from the callback that runs once the popup
// is open.
void SpinPopup::OnOpen() {
    if (pickerWheel)
        for (const WheelPiece& piece : pickerWheel->wheelPieces) {
            RewardSpin* reward = piece.rewardSpin.get();
            // Only a skin piece whose skin is already unlocked draws another one; a piece with no
            // skin set stays as it is.
            if (reward && reward->rewardType == RewardSpin::RewardType::Skin &&
                reward->itemSkinReward && reward->itemSkinReward->IsUnlock())
                reward->InitNewItemSkin();
        }
    ScaleNow(btnSpin, 0.0f);
    ScaleNow(btnClose, 0.0f);
    ResetPanelResult();
    engine::Ref<SpinPopup> self(this);
    BasePopup::OnOpen(
        [self] {
            if (!self || !self->btnSpin) return;
            // The two buttons appear in sequence: spin grows for 0.25 s, a wait of 0.25 s follows,
            // then close grows for 0.25 s, so close reaches full size about 0.75 s after the popup
            // has opened.
            engine::TweenLocalScale(*self->btnSpin, 1.0f, kButtonSeconds)
                .SetEase(engine::Ease::OutExpo)
                .OnComplete([self] {
                    TaskUtil::Delay(kCloseButtonWait, [self] {
                        // A spin started meanwhile keeps the close button away.
                        if (self && !self->isSpinning && self->btnClose)
                            engine::TweenLocalScale(*self->btnClose, 1.0f, kButtonSeconds);
                    });
                });
        },
        nullptr);
}

void SpinPopup::OnClose() { BasePopup::OnClose(nullptr); }

void SpinPopup::OnClickClose() { OnClose(); }

// Puts the displays at scale 0 and the background at alpha 0, the values from which the tweens in
// OnSpinComplete start. Without this the next result would appear at once instead of growing in.
void SpinPopup::ResetPanelResult() {
    for (const engine::Ref<engine::GameObject>& display : {resultItem, resultSkin}) {
        ScaleNow(display, 0.0f);
        if (display) display->SetActive(false);
    }
    if (panelResultBG) panelResultBG->SetColor(engine::Color{1.0f, 1.0f, 1.0f, 0.0f});
    if (panelResult) panelResult->SetActive(false);
}

void SpinPopup::OnClickSpin() {
    if (isSpinning || !pickerWheel || pickerWheel->IsSpinning()) return;
    Bridge* bridge = Bridge::Instance();
    if (!bridge) return;
    engine::Ref<SpinPopup> self(this);
    bridge->ShowRewardedAd([self] {
        // isSpinning is raised only here, not at the click, so a second click made before the
        // reward arrives can pass the test above. Testing it again keeps a second reward from
        // restarting a turning wheel.
        if (!self || !self->pickerWheel || self->isSpinning) return;
        self->isSpinning = true;
        // Both callbacks are handed over before Spin, so the wheel already has them when it
        // starts.
        self->pickerWheel->OnSpinStart([self] {
            if (!self) return;
            ScaleTo(self->btnSpin, 0.0f, kButtonSeconds, engine::Ease::InExpo);
            ScaleTo(self->btnClose, 0.0f, kButtonSeconds, engine::Ease::InExpo);
        });
        self->pickerWheel->OnSpinEnd([self](WheelPiece& piece) {
            if (!self) return;
            self->OnSpinComplete(piece);
            self->isSpinning = false;
        });
        self->pickerWheel->Spin();
    });
}

// Skins use one display, and every other reward type shares the item display with its amount text.
// The prize is paid by the pay callback after the display has grown, not when the wheel stops.
void SpinPopup::OnSpinComplete(WheelPiece& piece) {
    currentRewardSpin = piece.rewardSpin;
    RewardSpin* reward = currentRewardSpin.get();
    if (!reward) return;
    const bool skin = reward->rewardType == RewardSpin::RewardType::Skin;
    engine::UiImage* image = skin ? resultSkinImage.get() : resultItemImage.get();
    if (image) reward->SetImageReward(*image);
    if (!skin && textResultAmount) textResultAmount->SetText(AmountText(*reward));
    currentResultContainer = skin ? resultSkin : resultItem;
    if (panelResult) panelResult->SetActive(true);
    if (panelResultBG)
        engine::TweenFade(*panelResultBG, 1.0f, kResultSeconds).SetEase(engine::Ease::OutExpo);
    engine::Ref<SpinPopup> self(this);
    // The callback keeps its own reference to the prize, so it pays this one even if
    // currentRewardSpin changes before it runs.
    engine::Ref<RewardSpin> prize = currentRewardSpin;
    auto pay = [self, prize, skin] {
        if (!self || !prize) return;
        if (skin) {
            prize->Rewarded(nullptr);
            // The won skin is saved before InitNewItemSkin changes what the piece offers; in the
            // other order the use button would put the next offer in use instead of the prize.
            self->tempItemSkin = prize->itemSkinReward;
            prize->InitNewItemSkin();  // the piece offers the next skin
        } else {
            // For coins and hints the reward's own callback closes the panel. The skin branch
            // passes none, so its panel stays until the player presses a button.
            prize->Rewarded([self] {
                if (self) self->OnClosePanelResult();
            });
        }
        if (self->pickerWheel) self->pickerWheel->Reset();  // hidden behind the panel
    };
    // With no display there is no tween to finish, so a delay of the same 0.5 s triggers the
    // payment.
    if (!currentResultContainer) {
        TaskUtil::Delay(kResultSeconds, pay);
        return;
    }
    currentResultContainer->SetActive(true);
    engine::TweenLocalScale(*currentResultContainer, 1.0f, kResultSeconds)
        .SetEase(engine::Ease::OutExpo)
        .OnComplete(pay);
}

// The unit is added for hints only, in the singular for exactly one: 1 gives "+1 HINT" and 0 gives
// "+0 HINTS".
std::string SpinPopup::AmountText(const RewardSpin& reward) {
    std::string text = "+" + std::to_string(reward.amount);
    if (reward.rewardType == RewardSpin::RewardType::Hint)
        text += reward.amount == 1 ? " HINT" : " HINTS";
    return text;
}

void SpinPopup::OnClosePanelResult() {
    engine::Ref<SpinPopup> self(this);
    // The display is captured now, so the delayed step hides the one that was showing at the call.
    // It vanishes after 0.125 s, halfway through the 0.25 s background fade, and the buttons then
    // grow until about 0.375 s.
    engine::Ref<engine::GameObject> display = currentResultContainer;
    TaskUtil::Delay(kResultCloseDelay, [self, display] {
        ScaleNow(display, 0.0f);
        if (display) display->SetActive(false);
        if (!self) return;
        ScaleTo(self->btnSpin, 1.0f, kButtonSeconds, engine::Ease::OutExpo);
        ScaleTo(self->btnClose, 1.0f, kButtonSeconds, engine::Ease::OutExpo);
    });
    // Without a background there is no fade to wait for and the panel goes at once; otherwise it
    // stays active until the fade has finished.
    if (!panelResultBG) {
        if (panelResult) panelResult->SetActive(false);
        return;
    }
    engine::Ref<engine::GameObject> panel = panelResult;
    engine::TweenFade(*panelResultBG, 0.0f, kButtonSeconds)
        .SetEase(engine::Ease::InExpo)
        .OnComplete([panel] {
            if (panel) panel->SetActive(false);
        });
}

void SpinPopup::OnClickClosePanelResult() {
    // Coin and hint prizes ignore this click, since their payment callback already closes the
    // panel and a click would start the closing steps twice.
    if (currentRewardSpin && currentRewardSpin->rewardType == RewardSpin::RewardType::Skin)
        OnClosePanelResult();
}

void SpinPopup::OnClickUseNewSkin() {
    // Closing runs on timers and returns at once, so the skin is put in use while the panel is
    // still fading.
    OnClosePanelResult();
    if (tempItemSkin) tempItemSkin->OnInUse(false);
}
