/*
 * Passes game requests on to analytics, attribution, rewarded videos, cross-promotion and web
 * pages. Events are not sent by the call that reports them: each becomes a closure in one of two
 * queues, which BridgeFrameStep empties once a frame through RunMainThreadQueue. A closure looks
 * up its service when it runs, not when it is posted. Awake installs that step, so queued work
 * waits until a Bridge has awoken. Ad and panel calls look up their manager each time and do
 * nothing, or answer false or null, without one.
 */
#include "game/services/bridge.h"

#include <string>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/core/system.h"
#include "engine/platform/url_opener.h"
#include "engine/resources/resources.h"
#include "engine/resources/type_registry.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_image.h"
#include "game/services/ads_manager.h"
#include "game/services/attribution.h"
#include "game/services/cross_ads_manager.h"
#include "game/services/game_analytics.h"
#include "game/services/service_settings.h"
#include "game/services/video_ad_screen.h"

namespace {

// Drains the Bridge's queue at the very start of each frame, before input
// and UI events, so an action posted during a frame runs in the next one.
class BridgeFrameStep final : public engine::System {
public:
    static constexpr int kSystemOrder = -110;  // before Input (-100)

    // The step belongs to the engine and can outlive the Bridge. It tests the static pointer
    // instead of calling Instance(), so a frame without a Bridge does not create one.
    void BeginFrame() override {
        if (Bridge::instance) Bridge::instance->RunMainThreadQueue();
    }
};

}  // namespace

void Bridge::Reflect(engine::ComponentType<Bridge>&) {}

void Bridge::Awake() {
    SingletonServices::Awake();
    // A duplicate stops here, before it can connect analytics in place of the registered Bridge.
    if (!isRegistered()) return;
    ConnectGameAnalytics(*this);
    // A Bridge created after an earlier one is gone finds the step already there; adding another
    // would drain the queues twice a frame.
    if (!engine().GetSystem<BridgeFrameStep>())
        engine().AddSystem<BridgeFrameStep>(BridgeFrameStep::kSystemOrder);
}

void Bridge::RunMainThreadQueue() {
    // This queue goes first, so an analytics event posted by one of its actions can still be sent
    // in the same frame.
    ExecuteOnMainThread.Drain();
    LogEventAnalyticsOnMainThread.DrainWhile([this] { return IsAnalyticsReady(); });
}

// --- Analytics and attribution ---

bool Bridge::IsAnalyticsReady() const { return analytics && analytics->IsReady(); }

void Bridge::SendEventToAnalytics(std::string eventName) {
    // The event may wait for many frames, so the closure holds a Ref it can test instead of a bare
    // `this`.
    engine::Ref<Bridge> self(this);
    LogEventAnalyticsOnMainThread.Post([self, eventName = std::move(eventName)] {
        if (!self || !self->analytics) return;
        self->analytics->LogEvent(eventName);
        engine::log::Info("services", "{}", eventName);
    });
}

void Bridge::SendEventToAttribution(std::string eventToken) {
    engine::Ref<Bridge> self(this);
    ExecuteOnMainThread.Post([self, eventToken = std::move(eventToken)] {
        // Unlike analytics, this does not wait for a service: with none attached when the action
        // runs, the event is gone.
        if (self && self->attribution) self->attribution->TrackEvent(eventToken);
    });
}

// The parentheses are needed: + binds tighter than ?:, so without them level 7 would give "0"
// instead of "07".
std::string Bridge::LevelNumberText(int lv) { return (lv < 10 ? "0" : "") + std::to_string(lv); }

void Bridge::SendEventLoadLevel(int lv) {
    const std::string number = LevelNumberText(lv);
    engine::log::Info("services", "Load Level {}", number);
    SendEventToAnalytics("LevelLoaded_" + number);
    const std::string_view token = AttributionService::MilestoneToken(lv);
    if (!token.empty()) SendEventToAttribution(std::string(token));
}

void Bridge::SendEventShowHint(int lv) {
    const std::string number = LevelNumberText(lv);
    engine::log::Info("services", "Hint Level {}", number);
    SendEventToAnalytics("Hint_" + number);
}

// --- Rewarded video ---

void Bridge::ShowRewardedAd(Callback onComplete) {
    engine::log::Info("services", "Show Rewarded Ad");
    AdsManager* ads = AdsManager::Instance();
    // `onComplete` is dropped here without being run, so a caller must not depend on it for
    // cleanup.
    if (!ads) return;
    engine::Ref<Bridge> self(this);
    ads->ShowRewardedAd([self, onComplete = std::move(onComplete)] {
        if (self && onComplete) self->ExecuteOnMainThread.Post(onComplete);
    });
}

// Tells only that initialisation is over; IsRewardedAdReady can still be false, for instance after
// a failed load.
bool Bridge::IsAdsReady() const {
    const AdsManager* ads = AdsManager::Instance();
    return ads && ads->IsInitialized();
}

bool Bridge::IsRewardedAdReady() const {
    const AdsManager* ads = AdsManager::Instance();
    return ads && ads->IsRewardedAdReady();
}

VideoAdScreen* Bridge::rewardedVideo() const {
    return AdsManager::instance ? AdsManager::instance->rewardedVideo() : nullptr;
}

bool Bridge::IsShowingRewardedAd() const {
    const VideoAdScreen* overlay = rewardedVideo();
    return overlay && overlay->isShowing();
}

// --- Cross-promotion ---

void Bridge::ShowCrossAds(engine::RectTransform* container, float scale, float delayShow) {
    if (container) {
        container->transform().SetLocalScale(engine::Vec3{scale, scale, scale});
        // The image is destroyed at once, so it is gone before the panel is placed in the
        // container below.
        if (auto* image = container->gameObject()->GetComponent<engine::UiImage>())
            scene().DestroyImmediate(image);
    }
    if (CrossAdsManager* crossAds = CrossAdsManager::Instance())
        crossAds->ShowCrossAds(container, delayShow);
}

void Bridge::HideCrossAds(engine::RectTransform*) {
    if (CrossAdsManager* crossAds = CrossAdsManager::Instance()) crossAds->HideCrossAds();
}

// --- Web pages ---

const ServiceSettings* Bridge::Settings() {
    // A failed load leaves `settings_` null, so the next call tries again.
    if (!settings_)
        settings_ = engine::Resources::LoadAsset<ServiceSettings>(ServiceSettings::kPath);
    return settings_.get();
}

void Bridge::Open(std::string_view what, std::string_view url) {
    if (url.empty()) {
        engine::log::Warning("services", "No {} address in \"{}\"; nothing opened", what,
                             ServiceSettings::kPath);
        return;
    }
    engine::OpenUrl(url);
}

void Bridge::OpenRate() {
    if (const ServiceSettings* settings = Settings()) Open("store page", settings->storePageUrl);
}

void Bridge::PrivacyPolicy() {
    if (const ServiceSettings* settings = Settings())
        Open("privacy policy", settings->privacyPolicyUrl);
}
