// MainMenu: the title screen. The logo plays its entrance ("begin") once
// after every opening and then idles; a settings button unfolds a small
// group (sound, music, privacy policy); Play starts the stored level (or
// the endless screen once every level is passed); a coin-video button pays
// coins for a rewarded video, which fly from it to the counter. Spin and
// Store open their popups when the scene has them.
//
// At start the menu is on display without OnOpen: its start step sets up
// the logo and the switches, and 0.5 s later shows the cross-promotion
// panel if the menu is still on display. Every opening shows the panel and
// every closing hides it. Play, Spin, Store and the coin-video
// button wait while coins fly to the counter; Play is taken once per
// opening. The settings button is ignored while the group animates.
#pragma once

#include <memory>
#include <string_view>
#include <vector>

#include "engine/anim/animation_state.h"
#include "engine/core/object.h"
#include "game/ui/base_ui.h"

namespace engine {
class GameObject;
class SkeletonGraphic;
class Sprite;
class UiImage;
template <typename T>
class ComponentType;
}  // namespace engine

class CrossAds;

class MainMenu : public BaseUI {
public:
    /// Resource path of the logo's skeleton.
    static constexpr std::string_view kLogoSkeleton = "Skeletons/logo";
    /// Seconds from "empty" to "begin".
    static constexpr float kLogoBeginDelay = 0.25f;
    /// Offset by which the logo rises on narrow displays.
    static constexpr float kLogoOffset = 300.0f;
    /// Seconds the settings button stays locked after each press.
    static constexpr float kSettingLockSeconds = 0.5f;
    /// Seconds of the settings buttons' "Out" (grow) and "In" (shrink) animations.
    static constexpr float kSettingTweenSeconds = 0.3f;

    /// The logo; raised on narrow displays.
    engine::Ref<engine::GameObject> logo;
    /// The logo's animation ("empty", "begin", "idle").
    engine::Ref<engine::SkeletonGraphic> logoAnim;
    /// The coin-video button; coins fly from its position.
    engine::Ref<engine::GameObject> btnCoinRewardVideo;
    /// Coins the coin-video button pays.
    int coinRewardAmount = 50;
    /// The buttons of the settings group.
    std::vector<engine::Ref<engine::GameObject>> listSettingButton;
    /// The sound switch's icon and its two states.
    engine::Ref<engine::UiImage> soundImage;
    std::shared_ptr<engine::Sprite> soundEnableSprite, soundDisableSprite;
    /// The music switch's icon and its two states.
    engine::Ref<engine::UiImage> musicImage;
    std::shared_ptr<engine::Sprite> musicEnableSprite, musicDisableSprite;
    /// Where this screen shows the cross-promotion panel.
    engine::Ref<CrossAds> crossAds;
    /// Seconds from the menu's start to its first show of the panel.
    static constexpr float kCrossAdsStartDelay = 0.5f;
    /// The settings group is unfolded.
    bool settingGroupShowing = false;
    /// The settings group is animating; the settings button is ignored.
    bool isPlaySettingAnim = false;

    /// Template fields: container (BaseUI) and every field above but the two flags.
    static void Reflect(engine::ComponentType<MainMenu>& type);
    std::string_view typeName() const override { return "MainMenu"; }

    /// Opens: logo entrance, settings folded, switches shown, the
    /// cross-promotion panel, main-menu music.
    void OnOpen() override;
    /// Hides the cross-promotion panel and closes.
    void OnClose() override;

    /// Play: under the fade, closes and opens the endless screen when every
    /// level is passed, else loads the stored level with the gameplay screen and music.
    void OnClickPlay();
    /// Opens the spin popup (when the scene has one).
    void OnClickSpin();
    /// Opens the store popup (when the scene has one).
    void OnClickStore();
    /// Offers a rewarded video; once watched, `amount` coins fly from the button.
    void OnClickCoinRewardVideo(int amount);
    /// Unfolds or folds the settings group, unless it is animating.
    void OnClickSetting();
    /// Flips the stored sound switch.
    void OnClickSound();
    /// Flips the stored music switch and starts or stops the music.
    void OnClickMusic();
    /// Opens the privacy-policy page.
    void OnClickPrivacyPolicy();

    /// "empty" now, "begin" 0.25 s later, then "idle" looping.
    void SetupLogo();
    /// Unfolds the group: its buttons grow ("Out"); locked for 0.5 s.
    void ZoomOutSetting();
    /// Folds the group: its buttons shrink ("In"); locked for 0.5 s.
    void ZoomInSetting();
    /// Folds the group at once, without animation.
    void ResetZoomSetting();
    /// The sound icon shows the stored switch.
    void UpdateSoundState();
    /// The music icon shows the stored switch.
    void UpdateMusicState();

    /// Binds the buttons.
    void Awake() override;
    /// Logo, switches, logo raised on narrow displays.
    void Start() override;
    /// Drops the logo's listener.
    void OnDestroy() override;

private:
    /// After "begin" has played once: "idle", looping.
    void CompleteBegin(engine::TrackEntry& entry);
    void StopLogoListener();
    /// Plays the settings animation `toScale` on every button of the group.
    void AnimateSettingButtons(float toScale);
    void LockSettings();

    engine::AnimationState::ListenerId beginListener_ = 0;
    unsigned logoSetups_ = 0;
    unsigned settingLocks_ = 0;
    bool playTaken_ = false;
};
