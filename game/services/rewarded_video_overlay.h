// RewardedVideoOverlay: the game's own rewarded video, a full-display panel
// on a canvas above every other (template "UI/RewardedVideo").
//
// Show() counts `seconds` down on real time (the video plays whatever the
// game's time scale). Until the count ends only Skip is offered, which
// closes without the reward; then Close appears, and closing grants the
// reward: the callback given to Show runs once, from the close. The panel
// takes every tap while it is up, also in headless runs, where its buttons
// are pressed through the event system like any other.
#pragma once

#include <string_view>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "game/ui/callback.h"

namespace engine {
class GameObject;
class Text;
class UiImage;
template <typename T>
class ComponentType;
}  // namespace engine

class RewardedVideoOverlay : public engine::Component {
public:
    /// Seconds of the close button's growth once the count has ended.
    static constexpr float kCloseGrowSeconds = 0.25f;

    /// Seconds the video runs before the reward can be taken.
    float seconds = 5.0f;
    /// Shows the seconds left ("Reward in 5"), then that the reward is earned.
    engine::Ref<engine::Text> textCountdown;
    /// A filled image that grows with the video.
    engine::Ref<engine::UiImage> progressBar;
    /// Closes before the end, without the reward (action "SkipVideo").
    engine::Ref<engine::GameObject> btnSkip;
    /// Closes after the end, with the reward (action "CloseVideo").
    engine::Ref<engine::GameObject> btnClose;

    /// Template fields: seconds, textCountdown, progressBar, btnSkip, btnClose.
    static void Reflect(engine::ComponentType<RewardedVideoOverlay>& type);
    std::string_view typeName() const override { return "RewardedVideoOverlay"; }

    /// Starts a video; `onRewardEarned` (may be empty) runs when it is closed
    /// after the count. Refused (false, logged) while a video is up.
    bool Show(Callback onRewardEarned);
    /// True from Show until the panel closes.
    bool isShowing() const { return showing_; }
    /// True once the count has ended for the video on display.
    bool isRewardReady() const { return rewardReady_; }

    /// Close: hides the panel and grants the reward if the count has ended.
    void OnClickClose();
    /// Skip: hides the panel without the reward.
    void OnClickSkip();

    /// Binds the two buttons.
    void Awake() override;
    /// Counts down while a video shows.
    void Update() override;

private:
    void Hide();
    void ShowCountdown();

    Callback onRewardEarned_;
    float remaining_ = 0.0f;
    bool showing_ = false;
    bool rewardReady_ = false;
};
