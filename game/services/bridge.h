// Bridge: the one facade through which game code reaches outside services.
//
// Find-or-create: Instance() returns the registered Bridge, else the first
// one found in the scene, else a new scene object "Bridge" that carries it.
// It lives until the engine goes away; once the registered Bridge has been
// destroyed (the application quits), Instance() logs an error and returns
// null for the rest of that engine's life, so nothing is created again
// while the scene is torn down. A second Bridge in the scene removes itself
// when it wakes.
//
// Rewarded videos come from one source for now: the game's own overlay
// (RewardedVideoOverlay, template "UI/RewardedVideo"), created under the
// Bridge's object on first use. A reward is never paid from inside the
// overlay's click: it goes through ExecuteOnMainThread, which the engine
// drains at the start of every frame, so `onComplete` always runs on the
// main thread in a frame after the one in which the reward was earned.
//
// OpenRate and PrivacyPolicy open the addresses of ServiceSettings
// ("Settings/services") through engine::OpenUrl, which opens only http and
// https addresses and only logs them when there is no display.
#pragma once

#include <memory>
#include <string_view>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "game/services/main_thread_queue.h"
#include "game/ui/callback.h"

namespace engine {
template <typename T>
class ComponentType;
}

class RewardedVideoOverlay;
struct ServiceSettings;

class Bridge : public engine::Component {
public:
    /// Resource path of the rewarded-video overlay template.
    static constexpr std::string_view kOverlayPath = "UI/RewardedVideo";

    /// The registered Bridge (empty before the first wakes and after it is destroyed).
    static engine::Ref<Bridge> instance;

    /// Work for the main thread, run at the start of the next frame.
    MainThreadQueue ExecuteOnMainThread;

    /// The one Bridge, found or created in the current engine's scene; null
    /// (after logging) once the registered one has been destroyed, and null
    /// without an engine. The pointer is for this call; keep a Ref.
    static Bridge* Instance();

    /// No template fields.
    static void Reflect(engine::ComponentType<Bridge>& type);
    std::string_view typeName() const override { return "Bridge"; }

    /// Shows a rewarded video; `onComplete` (may be empty) runs in a later
    /// frame once the reward has been earned, and never when the video is
    /// skipped, cannot be shown, or another one is already on display.
    void ShowRewardedAd(Callback onComplete);
    /// True while a rewarded video is on display.
    bool IsShowingRewardedAd() const;
    /// The overlay of the local rewarded video, once it has been created.
    RewardedVideoOverlay* rewardedVideo() const { return overlay_.get(); }

    /// Opens the game's page in the app store (ServiceSettings::storePageUrl).
    void OpenRate();
    /// Opens the privacy-policy page (ServiceSettings::privacyPolicyUrl).
    void PrivacyPolicy();

    /// The per-frame step: runs every action of ExecuteOnMainThread.
    void RunMainThreadQueue();

    /// Registers the first Bridge (a later one destroys its object) and makes
    /// sure the engine drains the queue every frame.
    void Awake() override;
    /// The registered Bridge going away marks the quit.
    void OnDestroy() override;

private:
    /// The overlay, created from its template on first use; null after logging.
    RewardedVideoOverlay* Overlay();
    /// The settings asset, loaded on first use; null after logging.
    const ServiceSettings* Settings();
    void Open(std::string_view what, std::string_view url);

    engine::Ref<RewardedVideoOverlay> overlay_;
    std::shared_ptr<ServiceSettings> settings_;
};
