// Bridge: the one facade through which game code reaches outside services.
//
// A SingletonServices<Bridge> (see singleton_services.h): found or created on
// first use, null with an error once the application quits.
//
// Rewarded videos go to AdsManager. A reward is never paid from inside an ad
// callback: AdsManager fires the completion event on the main thread, and
// the Bridge hands `onComplete` to its ExecuteOnMainThread, which the engine
// drains at the start of every frame, so `onComplete` always runs on the
// main thread in a frame after the one in which the reward was granted.
//
// OpenRate and PrivacyPolicy open the addresses of ServiceSettings
// ("Settings/services") through engine::OpenUrl, which opens only http and
// https addresses and only logs them when there is no display.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "engine/core/log.h"
#include "engine/core/object.h"
#include "game/common/callback.h"
#include "game/services/main_thread_queue.h"
#include "game/services/singleton_services.h"

namespace engine {
class RectTransform;
template <typename T>
class ComponentType;
}  // namespace engine

class AnalyticsService;
class AttributionService;
class VideoAdScreen;
struct ServiceSettings;

class Bridge final : public SingletonServices<Bridge> {
public:
    static constexpr std::string_view kName = "Bridge";
    static constexpr engine::log::Level kQuitLogLevel = engine::log::Level::Error;

    /// Work for the main thread, run at the start of the next frame.
    MainThreadQueue ExecuteOnMainThread;
    /// Analytics sends, run (in order) only while the analytics service is ready.
    MainThreadQueue LogEventAnalyticsOnMainThread;
    /// The outside services events go to; none until they are attached.
    AnalyticsService* analytics = nullptr;
    AttributionService* attribution = nullptr;

    /// No template fields.
    static void Reflect(engine::ComponentType<Bridge>& type);
    std::string_view typeName() const override { return "Bridge"; }

    /// Shows a rewarded video; `onComplete` (may be empty) runs in a later
    /// frame once the reward has been earned, and never when the video is
    /// skipped, cannot be shown, or another one is already on display.
    void ShowRewardedAd(Callback onComplete);
    /// True when an analytics service is attached and ready.
    bool IsAnalyticsReady() const;
    /// Queues one analytics event; it is sent (and logged) once analytics is ready.
    void SendEventToAnalytics(std::string eventName);
    /// Tracks one attribution event in the next per-frame step.
    void SendEventToAttribution(std::string eventToken);
    /// A numbered level was loaded: logs "Load Level NN", sends "LevelLoaded_NN"
    /// and, on a milestone level, its attribution token (NN: two digits at least).
    void SendEventLoadLevel(int lv);
    /// The hint of level `lv` was shown: logs "Hint Level NN", sends "Hint_NN".
    void SendEventShowHint(int lv);
    /// `lv` in decimal with a "0" in front below 10 ("07", "10", "150").
    static std::string LevelNumberText(int lv);
    /// True when the ad SDK has finished initialising.
    bool IsAdsReady() const;
    /// True when the ad SDK has a video ready (the fallback network is not asked).
    bool IsRewardedAdReady() const;
    /// True while a rewarded video is on display.
    bool IsShowingRewardedAd() const;
    /// The full-screen video overlay, once a video has been shown.
    VideoAdScreen* rewardedVideo() const;

    /// Scales `container` by `scale`, removes its image (the panel brings
    /// its own) and shows the cross-promotion panel in it, revealed after
    /// `delayShow` seconds of game time.
    void ShowCrossAds(engine::RectTransform* container, float scale, float delayShow);
    /// Hides the cross-promotion panel (`container` is not used).
    void HideCrossAds(engine::RectTransform* container);

    /// Opens the game's page in the app store (ServiceSettings::storePageUrl).
    void OpenRate();
    /// Opens the privacy-policy page (ServiceSettings::privacyPolicyUrl).
    void PrivacyPolicy();

    /// The per-frame step: runs every action of ExecuteOnMainThread, then the
    /// analytics sends while analytics is ready.
    void RunMainThreadQueue();

    /// Registers the first Bridge (a later one destroys its object) and makes
    /// sure the engine drains the queue every frame.
    void Awake() override;

private:
    /// The settings asset, loaded on first use; null after logging.
    const ServiceSettings* Settings();
    void Open(std::string_view what, std::string_view url);

    std::shared_ptr<ServiceSettings> settings_;
};
