/*
 * Runs a timed panel that hands out a callback when it is closed after its countdown. Show arms
 * the state and activates the object, Update lowers remaining_ by unscaled frame time until
 * rewardReady_ flips, and both button handlers end in Hide. showing_ guards each of these entry
 * points, so stray clicks and frames do nothing, while rewardReady_ alone decides whether closing
 * pays out.
 */
#include "game/services/rewarded_video_overlay.h"

#include <cmath>
#include <string>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/resources/type_registry.h"
#include "engine/tween/ease.h"
#include "engine/tween/transform_tweens.h"
#include "engine/ui/button.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_image.h"

void RewardedVideoOverlay::Reflect(engine::ComponentType<RewardedVideoOverlay>& type) {
    type.Field("seconds", &RewardedVideoOverlay::seconds)
        .Field("textCountdown", &RewardedVideoOverlay::textCountdown)
        .Field("progressBar", &RewardedVideoOverlay::progressBar)
        .Field("btnSkip", &RewardedVideoOverlay::btnSkip)
        .Field("btnClose", &RewardedVideoOverlay::btnClose);
}

void RewardedVideoOverlay::Awake() {
    // The actions hold a Ref and test it before calling, so a press after this component is gone
    // does nothing.
    engine::Ref<RewardedVideoOverlay> self(this);
    engine::BindButtonActions(*gameObject(), {{"CloseVideo",
                                               [self] {
                                                   if (self) self->OnClickClose();
                                               }},
                                              {"SkipVideo", [self] {
                                                   if (self) self->OnClickSkip();
                                               }}});
}

bool RewardedVideoOverlay::Show(Callback onRewardEarned) {
    if (showing_) {
        engine::log::Info("services",
                          "A rewarded video is already on display; the new request is dropped");
        return false;
    }
    onRewardEarned_ = std::move(onRewardEarned);
    remaining_ = seconds;
    showing_ = true;
    rewardReady_ = false;
    gameObject()->SetActive(true);
    if (btnSkip) btnSkip->SetActive(true);
    if (btnClose) btnClose->SetActive(false);
    ShowCountdown();
    return true;
}

void RewardedVideoOverlay::Update() {
    if (!showing_ || rewardReady_) return;
    remaining_ -= time().unscaledDeltaTime;
    if (remaining_ > 0.0f) {
        ShowCountdown();
        return;
    }
    // Clamped because the last frame usually overshoots: 0.01 left minus a 0.02 delta would fill
    // the bar past 1.
    remaining_ = 0.0f;
    // Set before ShowCountdown, which picks its text by this flag; it also stops Update, so this
    // block runs once per Show.
    rewardReady_ = true;
    ShowCountdown();
    if (btnSkip) btnSkip->SetActive(false);
    if (btnClose) {
        btnClose->SetActive(true);
        btnClose->transform().SetLocalScale(engine::Vec3{0.0f, 0.0f, 1.0f});
        engine::TweenLocalScale(*btnClose, 1.0f, kCloseGrowSeconds)
            .SetUnscaled()
            .SetEase(engine::Ease::OutBack);
    }
}

void RewardedVideoOverlay::ShowCountdown() {
    // Avoids dividing by zero. With 5 seconds and 4.2 left, the fill is 0.16 and the text rounds
    // up to 5.
    const float total = seconds > 0.0f ? seconds : 1.0f;
    if (progressBar) progressBar->SetFillAmount(1.0f - remaining_ / total);
    if (!textCountdown) return;
    if (rewardReady_) {
        textCountdown->SetText("Reward earned!");
    } else {
        textCountdown->SetText("Reward in " +
                               std::to_string(static_cast<int>(std::ceil(remaining_))));
    }
}

void RewardedVideoOverlay::OnClickClose() {
    if (!showing_) return;
    const bool granted = rewardReady_;
    // Taken out before Hide clears the member. Calling it after Hide lets the callback start
    // another Show without being refused.
    Callback reward = std::move(onRewardEarned_);
    Hide();
    if (granted && reward) reward();
}

void RewardedVideoOverlay::OnClickSkip() {
    if (!showing_) return;
    Hide();
}

void RewardedVideoOverlay::Hide() {
    showing_ = false;
    rewardReady_ = false;
    onRewardEarned_ = nullptr;
    gameObject()->SetActive(false);
}
