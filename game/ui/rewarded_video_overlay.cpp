/*
 * Shows one rewarded video at a time and reports how it ended. Present checks the request, stores
 * the show and starts playback; Update then counts up elapsed_ until the length is reached and the
 * reward becomes ready. Both buttons and the show's own early close end in OnClickClose, which
 * hides the panel and then calls onClosed. Two flags drive this: showing_ from Present to Hide,
 * and rewardReady_ from the end of the count to Hide.
 */
#include "game/ui/rewarded_video_overlay.h"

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
#include "engine/video/video_player.h"

void RewardedVideoOverlay::Reflect(engine::ComponentType<RewardedVideoOverlay>& type) {
    type.Field("seconds", &RewardedVideoOverlay::seconds)
        .Field("video", &RewardedVideoOverlay::video)
        .Field("textCountdown", &RewardedVideoOverlay::textCountdown)
        .Field("progressBar", &RewardedVideoOverlay::progressBar)
        .Field("btnSkip", &RewardedVideoOverlay::btnSkip)
        .Field("btnClose", &RewardedVideoOverlay::btnClose);
}

void RewardedVideoOverlay::Awake() {
    // The button actions hold a Ref and test it, so a press after the panel is destroyed does
    // nothing.
    engine::Ref<RewardedVideoOverlay> self(this);
    engine::BindButtonActions(*gameObject(), {{"CloseVideo",
                                               [self] {
                                                   if (self) self->OnClickClose();
                                               }},
                                              {"SkipVideo", [self] {
                                                   if (self) self->OnClickSkip();
                                               }}});
}

bool RewardedVideoOverlay::Present(VideoShow show, std::string& error) {
    // This check comes before the video is opened, so a second request cannot disturb the one
    // playing. show_ and the counters are written only after all the checks have passed.
    if (showing_) {
        error = "a rewarded video is already on display";
        return false;
    }
    if (!video) {
        error = "the overlay has no video player";
        return false;
    }
    if (show.video.empty() || !video->Open(show.video)) {
        error = "cannot open video \"" + show.video + "\"";
        return false;
    }
    show_ = std::move(show);
    // A video reporting 12.5 counts down 12.5 seconds; one reporting 0 falls back to `seconds`.
    length_ = video->length() > 0.0 ? static_cast<float>(video->length()) : seconds;
    remaining_ = length_;
    elapsed_ = 0.0f;
    showing_ = true;
    rewardReady_ = false;
    gameObject()->SetActive(true);
    video->Play();
    if (btnSkip) btnSkip->SetActive(true);
    if (btnClose) btnClose->SetActive(false);
    ShowCountdown();
    return true;
}

void RewardedVideoOverlay::Update() {
    if (!showing_ || rewardReady_) return;
    elapsed_ += time().unscaledDeltaTime;
    // A negative closeAfterSeconds turns the early close off, and 0 closes on the first update. It
    // is tested before the end of the count, so a value equal to the length still closes as not
    // watched.
    if (show_.closeAfterSeconds >= 0.0f && elapsed_ >= show_.closeAfterSeconds) {
        OnClickSkip();  // the player leaves before the end
        return;
    }
    remaining_ = length_ - elapsed_;
    if (remaining_ > 0.0f) {
        ShowCountdown();
        return;
    }
    remaining_ = 0.0f;
    // Set before ShowCountdown, which chooses its text by this flag. It also makes later updates
    // return early, so onEnded runs once per show.
    rewardReady_ = true;
    ShowCountdown();
    if (show_.onEnded) show_.onEnded();
    if (btnSkip) btnSkip->SetActive(false);
    if (btnClose) {
        btnClose->SetActive(true);
        // The button starts at no size and grows on unscaled time, so it also appears while the
        // game's time scale is 0.
        btnClose->transform().SetLocalScale(engine::Vec3{0.0f, 0.0f, 1.0f});
        engine::TweenLocalScale(*btnClose, 1.0f, kCloseGrowSeconds)
            .SetUnscaled()
            .SetEase(engine::Ease::OutBack);
    }
}

void RewardedVideoOverlay::ShowCountdown() {
    // The fallback of 1 avoids a division by zero when the length is 0. With length 5 and 1.2
    // seconds left, the bar fills to 0.76 and the text, rounded up, says 2.
    const float total = length_ > 0.0f ? length_ : 1.0f;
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
    // The flag and the callback are taken out first because Hide clears both. The callback runs
    // after Hide, when showing_ is already false, so it may present another video.
    const bool watched = rewardReady_;
    auto onClosed = std::move(show_.onClosed);
    Hide();
    if (onClosed) onClosed(watched);
}

void RewardedVideoOverlay::OnClickSkip() { OnClickClose(); }

void RewardedVideoOverlay::Hide() {
    showing_ = false;
    rewardReady_ = false;
    show_ = VideoShow{};
    if (video) video->Stop();
    gameObject()->SetActive(false);
}
