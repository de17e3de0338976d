// RewardedVideoOverlay: the full-display panel on which the ad networks play
// a rewarded video, on a canvas above every other (template "UI/RewardedVideo").
//
// Present() opens the video in the panel's VideoPlayer and counts its length
// down on real time (the video plays whatever the game's time scale). Until
// the count ends only Skip is offered, which closes early; at the end the
// show's onEnded runs and Close appears. Closing tells the show whether the
// video was watched to the end. The panel takes every tap while it is up,
// also in headless runs, where its buttons are pressed through the event
// system like any other.
#pragma once

#include <string>
#include <string_view>

#include "engine/core/object.h"
#include "game/services/local_ad_networks.h"
#include "game/services/video_ad_screen.h"

namespace engine {
class GameObject;
class VideoPlayer;
class Text;
class UiImage;
template <typename T>
class ComponentType;
}  // namespace engine

class RewardedVideoOverlay : public VideoAdScreen {
public:
    /// Seconds of the close button's growth once the count has ended.
    static constexpr float kCloseGrowSeconds = 0.25f;

    /// Seconds counted down when the video does not say its length.
    float seconds = 5.0f;
    /// Plays the video.
    engine::Ref<engine::VideoPlayer> video;
    /// Shows the seconds left ("Reward in 5"), then that the reward is earned.
    engine::Ref<engine::Text> textCountdown;
    /// A filled image that grows with the video.
    engine::Ref<engine::UiImage> progressBar;
    /// Closes before the end, without the reward (action "SkipVideo").
    engine::Ref<engine::GameObject> btnSkip;
    /// Closes after the end, with the reward (action "CloseVideo").
    engine::Ref<engine::GameObject> btnClose;

    /// Template fields: seconds, video, textCountdown, progressBar, btnSkip, btnClose.
    static void Reflect(engine::ComponentType<RewardedVideoOverlay>& type);
    std::string_view typeName() const override { return "RewardedVideoOverlay"; }

    /// Starts `show`; false with `error` while a video is up or when its
    /// file cannot be opened.
    bool Present(VideoShow show, std::string& error) override;
    /// Seconds the video on display runs.
    float length() const { return length_; }
    /// True from Show until the panel closes.
    bool isShowing() const override { return showing_; }
    /// True once the count has ended for the video on display.
    bool isRewardReady() const { return rewardReady_; }

    /// Close: hides the panel; the show hears whether the count had ended.
    void OnClickClose();
    /// Skip: hides the panel before the end.
    void OnClickSkip();

    /// Binds the two buttons.
    void Awake() override;
    /// Counts down while a video shows.
    void Update() override;

private:
    void Hide();
    void ShowCountdown();

    VideoShow show_;
    float length_ = 0.0f;
    float remaining_ = 0.0f;
    float elapsed_ = 0.0f;
    bool showing_ = false;
    bool rewardReady_ = false;
};
