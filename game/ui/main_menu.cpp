/*
 * Runs the title screen's buttons, logo and settings group. Awake binds the buttons; Start and
 * OnOpen both set up the logo and switches, so the menu is ready whether the scene shows it or a
 * screen returns to it. Delayed steps hold a Ref to the menu and do nothing once it is gone. The
 * logo and settings delays also carry a counter value, and a later setup, lock or reset raises the
 * counter, which makes the older delay lapse. Scene objects are looked up when needed and tested
 * first, so a scene without a store, spin popup or sound controller still works.
 */
#include "game/ui/main_menu.h"

#include "engine/anim/skeleton_component.h"
#include "engine/core/game_object.h"
#include "engine/render/sprite.h"
#include "engine/resources/type_registry.h"
#include "engine/tween/ease.h"
#include "engine/tween/transform_tweens.h"
#include "engine/tween/tween_manager.h"
#include "engine/ui/button.h"
#include "engine/ui/ui_image.h"
#include "game/audio/sound_controller.h"
#include "game/common/task_util.h"
#include "game/level_play/game_controller.h"
#include "game/progress/local_storage.h"
#include "game/services/bridge.h"
#include "game/services/cross_ads_panel.h"
#include "game/ui/base_popup.h"
#include "game/ui/game_play.h"
#include "game/ui/screen_links.h"
#include "game/ui/store_popup.h"
#include "game/ui/ui_controller.h"

using scene_links::Sound;
using scene_links::Ui;

namespace {

// False without a UI controller, so the entry buttons stay usable in a scene that has none.
bool CoinsFlying() { return Ui() && Ui()->isFlyingCoin; }

// The sound controller answers when the scene has one; otherwise the stored setting does.
// OnClickSound writes by the same choice, so a flip is read back from where it was written.
bool SoundOn() { return Sound() ? Sound()->SoundEnable() : LocalStorage::IsSoundEnable(); }
bool MusicOn() { return Sound() ? Sound()->MusicEnable() : LocalStorage::IsMusicEnable(); }

// A missing image is skipped, so a menu template may leave out either switch icon.
void ShowSwitch(const engine::Ref<engine::UiImage>& image, bool on,
                const std::shared_ptr<engine::Sprite>& onSprite,
                const std::shared_ptr<engine::Sprite>& offSprite) {
    if (image) image->SetSprite(on ? onSprite : offSprite);
}

/// Sets `name` on track 0 with no mix from what played before.
engine::TrackEntryPtr SetLogoAnimation(engine::SkeletonGraphic& logo, std::string_view name,
                                       bool loop) {
    engine::TrackEntryPtr entry = logo.state().SetAnimation(0, name, loop);
    // With a mix duration of 0 the new animation takes over at once; a blend would carry part of
    // the previous pose into the entrance.
    if (entry) entry->SetMixDuration(0.0f);
    return entry;
}

}  // namespace

void MainMenu::Reflect(engine::ComponentType<MainMenu>& type) {
    type.Inherit<BaseUI>()
        .Field("logo", &MainMenu::logo)
        .Field("logoAnim", &MainMenu::logoAnim)
        .Field("btnCoinRewardVideo", &MainMenu::btnCoinRewardVideo)
        .Field("coinRewardAmount", &MainMenu::coinRewardAmount)
        .Field("listSettingButton", &MainMenu::listSettingButton)
        .Field("soundImage", &MainMenu::soundImage)
        .Field("soundEnableSprite", &MainMenu::soundEnableSprite)
        .Field("soundDisableSprite", &MainMenu::soundDisableSprite)
        .Field("musicImage", &MainMenu::musicImage)
        .Field("musicEnableSprite", &MainMenu::musicEnableSprite)
        .Field("musicDisableSprite", &MainMenu::musicDisableSprite)
        .Field("crossAds", &MainMenu::crossAds);
}

// --- Lifecycle ---

void MainMenu::Awake() {
    // The coin handler takes an amount, so it needs a lambda of its own. It reads coinRewardAmount
    // at the press, not at binding, and tests the Ref because the button's action may outlive the
    // menu.
    engine::Ref<MainMenu> self(this);
    engine::BindButtonActions(
        *gameObject(),
        {{"Play", engine::WhileAlive(this, &MainMenu::OnClickPlay)},
         {"Spin", engine::WhileAlive(this, &MainMenu::OnClickSpin)},
         {"Store", engine::WhileAlive(this, &MainMenu::OnClickStore)},
         {"CoinRewardVideo",
          [self] {
              if (self) self->OnClickCoinRewardVideo(self->coinRewardAmount);
          }},
         {"Setting", engine::WhileAlive(this, &MainMenu::OnClickSetting)},
         {"Sound", engine::WhileAlive(this, &MainMenu::OnClickSound)},
         {"Music", engine::WhileAlive(this, &MainMenu::OnClickMusic)},
         {"PrivacyPolicy", engine::WhileAlive(this, &MainMenu::OnClickPrivacyPolicy)}});
}

// Does the part of OnOpen that a menu already on display needs. It starts no music and leaves the
// settings group as it is.
void MainMenu::Start() {
    SetupLogo();
    UpdateSoundState();
    UpdateMusicState();
    if (UIController* ui = Ui()) ui->CalibrationObject(logo.get(), kLogoOffset);
    // Only while the menu is still on display: a first start goes straight
    // into a level, and a finished game to the endless screen, which shows
    // the panel itself.
    engine::Ref<MainMenu> self(this);
    TaskUtil::Delay(kCrossAdsStartDelay, [self] {
        if (self && self->crossAds && self->container && self->container->activeInHierarchy())
            self->crossAds->ShowCrossAds();
    });
}

void MainMenu::OnDestroy() { StopLogoListener(); }

void MainMenu::OnOpen() {
    // Play becomes available again only here; OnClose leaves it taken, so a press during the fade
    // cannot start a second transition.
    playTaken_ = false;
    BaseUI::OnOpen();
    SetupLogo();
    // The menu may have been closed with the group unfolded or in mid-animation; each opening
    // starts from the folded state.
    ResetZoomSetting();
    UpdateSoundState();
    UpdateMusicState();
    if (crossAds) crossAds->ShowCrossAds();
    if (SoundController* sound = Sound()) sound->PlayBackgroundSound(sound->listMusicMainMenu);
}

void MainMenu::OnClose() {
    if (crossAds) crossAds->HideCrossAds();
    BaseUI::OnClose();
}

// --- Logo ---

void MainMenu::SetupLogo() {
    // Without skeleton data there is no animation to set, so the logo is left alone and no delay
    // is started.
    if (!logoAnim || !logoAnim->HasSkeletonData()) return;
    // An earlier setup may still be listening for its "begin"; dropping that listener first keeps
    // at most one registered and beginListener_ valid.
    StopLogoListener();
    SetLogoAnimation(*logoAnim, "empty", false);
    // Only the latest setup goes on to "begin".
    const unsigned setup = ++logoSetups_;
    engine::Ref<MainMenu> self(this);
    // If Start makes setup 1 and OnOpen makes setup 2 within 0.25 s, the first delay finds 1
    // against 2 and returns, so the entrance is played once, by the second.
    TaskUtil::Delay(kLogoBeginDelay, [self, setup] {
        if (!self || self->logoSetups_ != setup || !self->logoAnim) return;
        SetLogoAnimation(*self->logoAnim, "begin", false);
        self->beginListener_ = self->logoAnim->state().AddCompleteListener(
            [self](engine::TrackEntry& entry) {
                if (self) self->CompleteBegin(entry);
            },
            self);
    });
}

void MainMenu::CompleteBegin(engine::TrackEntry& entry) {
    // The listener hears completions of whatever the logo's state plays, so the name is checked
    // before going on to "idle".
    if (entry.animationName() != "begin" || !logoAnim) return;
    SetLogoAnimation(*logoAnim, "idle", true);
    StopLogoListener();
}

// An id of 0 means no listener, which makes repeated calls harmless: setup, completion and
// destruction all come through here. The id is cleared even if the logo has already gone.
void MainMenu::StopLogoListener() {
    if (beginListener_ != 0 && logoAnim) logoAnim->state().RemoveListener(beginListener_);
    beginListener_ = 0;
}

// --- Settings group ---

void MainMenu::OnClickSetting() {
    if (isPlaySettingAnim) return;
    if (settingGroupShowing) {
        ZoomInSetting();
    } else {
        // settingGroupShowing flips as the animation starts, not as it ends, so the next accepted
        // press always goes the opposite way.
        ZoomOutSetting();
    }
}

void MainMenu::ZoomOutSetting() {
    settingGroupShowing = true;
    if (SoundController* sound = Sound()) sound->PlayAudioClip(sound->openSetting);
    AnimateSettingButtons(1.0f);
    LockSettings();
}

void MainMenu::ZoomInSetting() {
    settingGroupShowing = false;
    if (SoundController* sound = Sound()) sound->PlayAudioClip(sound->closeSetting);
    AnimateSettingButtons(0.0f);
    LockSettings();
}

void MainMenu::ResetZoomSetting() {
    settingGroupShowing = false;
    isPlaySettingAnim = false;
    ++settingLocks_;  // a running lock no longer applies
    for (const auto& button : listSettingButton) {
        if (!button) continue;
        // The tween has to go before the scale is set, or a running one would overwrite the zero
        // on its next step and unfold the button again.
        engine::KillTweensOf(*button);
        button->transform().SetLocalScale(engine::Vec3{0.0f, 0.0f, 0.0f});
    }
}

void MainMenu::AnimateSettingButtons(float toScale) {
    for (const auto& button : listSettingButton) {
        if (!button) continue;
        // Two tweens on one button would both write its scale, so the old one is ended first. The
        // new one sets out from the scale reached so far.
        engine::KillTweensOf(*button);
        // OutBack grows slightly past full size and settles back to 1; InBack swells a little
        // before shrinking to 0.
        engine::TweenLocalScale(*button, toScale, kSettingTweenSeconds)
            .SetEase(toScale > 0.0f ? engine::Ease::OutBack : engine::Ease::InBack);
    }
}

// The 0.5 s lock outlasts the 0.3 s tween, so a press is accepted only after the buttons have come
// to rest.
void MainMenu::LockSettings() {
    isPlaySettingAnim = true;
    const unsigned lock = ++settingLocks_;
    engine::Ref<MainMenu> self(this);
    // Suppose a press at 0 s takes lock 1, a reopening at 0.2 s raises the counter to 2 and a
    // press at 0.3 s takes lock 3. The delay ending at 0.5 s finds 1 against 3 and leaves the flag
    // set; the one ending at 0.8 s clears it.
    TaskUtil::Delay(kSettingLockSeconds, [self, lock] {
        if (self && self->settingLocks_ == lock) self->isPlaySettingAnim = false;
    });
}

// --- Switches ---

void MainMenu::OnClickSound() {
    const bool on = !SoundOn();
    if (SoundController* sound = Sound()) {
        sound->SetSoundEnable(on);
    } else {
        LocalStorage::SetIsSoundEnable(on);
    }
    UpdateSoundState();
}

void MainMenu::OnClickMusic() {
    const bool on = !MusicOn();
    SoundController* sound = Sound();
    if (sound) {
        sound->SetMusicEnable(on);
    } else {
        LocalStorage::SetIsMusicEnable(on);
    }
    UpdateMusicState();
    // Comes after the switch is written, so that the background music is updated from the new
    // setting.
    if (sound) sound->UpdateSoundBackground();
}

void MainMenu::UpdateSoundState() {
    ShowSwitch(soundImage, SoundOn(), soundEnableSprite, soundDisableSprite);
}

void MainMenu::UpdateMusicState() {
    ShowSwitch(musicImage, MusicOn(), musicEnableSprite, musicDisableSprite);
}

void MainMenu::OnClickPrivacyPolicy() {
    if (Bridge* bridge = Bridge::Instance()) bridge->PrivacyPolicy();
}

// --- Entries ---

void MainMenu::OnClickPlay() {
    if (CoinsFlying() || playTaken_) return;
    // Set before the fade starts, since the step that closes the menu may run only later and the
    // button can be pressed until then.
    playTaken_ = true;
    if (SoundController* sound = Sound()) sound->PlayAudioClip(sound->playButton);
    engine::Ref<MainMenu> self(this);
    // Runs under the fade, or directly when there is no UI controller. It looks up the controllers
    // itself, as the scene may have changed since the press.
    auto step = [self] {
        if (!self) return;
        self->OnClose();
        UIController* ui = Ui();
        if (LocalStorage::IsPassedAllLevel()) {
            // The music stays as it is. A scene without an endless screen
            // keeps the menu: there is no level after the last one to load.
            if (ui && ui->endless) {
                ui->endless->OnOpen();
            } else {
                // Reopening undoes the OnClose above and clears playTaken_, so Play can be pressed
                // again.
                self->OnOpen();
            }
            return;
        }
        if (GameController* gc = scene_links::Controller())
            gc->LoadLevel(LocalStorage::CurrentLevelID());
        if (ui && ui->gamePlay) ui->gamePlay->OnOpen();
        if (SoundController* sound = Sound()) sound->PlayBackgroundSound(sound->listMusicGamePlay);
    };
    if (UIController* ui = Ui()) {
        ui->StartFadeScreen(step);
    } else {
        step();
    }
}

void MainMenu::OnClickSpin() {
    if (CoinsFlying()) return;
    if (UIController* ui = Ui(); ui && ui->spinPopup) ui->spinPopup->OnOpen();
}

void MainMenu::OnClickStore() {
    if (CoinsFlying()) return;
    if (UIController* ui = Ui(); ui && ui->storePopup) ui->storePopup->OnOpen(true);
}

void MainMenu::OnClickCoinRewardVideo(int amount) {
    if (CoinsFlying()) return;
    Bridge* bridge = Bridge::Instance();
    if (!bridge) return;
    engine::Ref<engine::GameObject> from = btnCoinRewardVideo;
    engine::Ref<MainMenu> self(this);
    // The ad may end long after the press. The menu and UI controller are therefore tested again,
    // and without them no coins fly.
    bridge->ShowRewardedAd([self, from, amount] {
        UIController* ui = Ui();
        if (!self || !ui) return;
        // Read when the reward arrives, so the coins leave from where the button is then; without
        // a button they leave from the menu's own position.
        const engine::Vec3 position =
            from ? from->transform().position() : self->transform().position();
        ui->StartFlyViewCoin(position, amount, nullptr);
    });
}
