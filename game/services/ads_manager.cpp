/*
 * Serves rewarded videos from the ad SDK, or from the fallback network when the SDK has none
 * ready, and turns what both report into game signals and the player's reward. Awake reads the
 * settings and creates the networks, Start initialises them, and an initialisation that succeeds
 * leads to a first load request. Network callbacks arrive on other threads, so signals and rewards
 * are queued in ExecuteOnMainThread and run when Update drains it. adMutex_ guards rewardedAd_,
 * which both sides use, and the networks must be shut down before the object they call back into
 * goes away.
 */
#include "game/services/ads_manager.h"

#include <fmt/format.h>

#include <string>
#include <utility>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/resources/resources.h"
#include "engine/resources/type_registry.h"
#include "game/services/attribution.h"
#include "game/services/bridge.h"
#include "game/services/local_ad_networks.h"
#include "game/services/service_clock.h"
#include "game/services/video_ad_screen.h"

using game_events::AdSource;

namespace {
constexpr std::string_view kLog = "ads";
constexpr std::string_view kLocal = "local";
}  // namespace

// Covers an object destroyed without OnDestroy having stopped the networks; after OnDestroy has
// stopped them both pointers are null and this does nothing.
AdsManager::~AdsManager() { StopNetworks(); }

void AdsManager::Reflect(engine::ComponentType<AdsManager>&) {}

// --- Start-up ---

void AdsManager::Awake() {
    SingletonServices::Awake();
    if (!isRegistered()) return;
    // Must come first: CreateNetworks dereferences adSettings and reads isUseBackupAdsNetwork, and
    // both are set here.
    SetupAdUnitIds();
    CreateNetworks();
}

void AdsManager::SetupAdUnitIds() {
    adSettings = AdSettings::Load();
    if (!adSettings) adSettings = std::make_shared<AdSettings>();  // the defaults; the load logged
    isShowAdInspector = adSettings->showAdInspector;
    isUseBackupAdsNetwork = adSettings->useBackupAdsNetwork;
    rewardedAdUnitId = adSettings->androidRewardedAdUnitID;
    if (isUseBackupAdsNetwork) SetupBackupAdsIds();
}

void AdsManager::SetupBackupAdsIds() {
    auto settings = BackupAdsSettings::Load();
    if (!settings) return;
    backupAdsGameId = settings->androidGameID;
    backupAdsRewardedAdUnitId = settings->androidRewardedAdUnitID;
}

void AdsManager::CreateNetworks() {
    auto behaviour = LocalAdNetworks::Load();
    const LocalAdNetworks local = behaviour ? *behaviour : LocalAdNetworks{};
    // The presenter is handed to objects that call back from threads of their own, so it holds a
    // Ref it can test instead of a bare pointer to this component.
    engine::Ref<AdsManager> self(this);
    VideoPresenter presenter = [self](VideoShow show, std::string& error) {
        if (!self) {
            error = "the ads manager is gone";
            return false;
        }
        return self->Present(std::move(show), error);
    };
    const std::shared_ptr<ServiceClock> clock = ServiceClockFor(engine());
    if (adSettings->network == kLocal) {
        sdk_ = std::make_unique<LocalAdSdk>(local.adSdk, presenter, clock);
    } else {
        // sdk_ stays null here, which Start, LoadRewardedAd, OpenAdInspector and Update test for;
        // the fallback network is still set up below if it is switched on.
        engine::log::Error(kLog, "\"{}\": unknown ad network \"{}\" (known: \"local\"); no ad SDK",
                           AdSettings::kPath, adSettings->network);
    }
    if (!isUseBackupAdsNetwork) return;
    auto backupSettings = BackupAdsSettings::Load();
    const std::string backupNetwork =
        backupSettings ? backupSettings->network : std::string(kLocal);
    if (backupNetwork == kLocal) {
        backup_ =
            std::make_unique<LocalBackupAdNetwork>(local.backupAds, std::move(presenter), clock);
    } else {
        engine::log::Error(kLog,
                           "\"{}\": unknown ad network \"{}\" (known: \"local\"); no fallback",
                           BackupAdsSettings::kPath, backupNetwork);
    }
}

void AdsManager::Start() {
    if (!isRegistered()) return;
    if (isUseBackupAdsNetwork) InitializeBackupAds();
    if (isInitialized || !sdk_) return;
    // Consent entries, test devices and the rest of the configuration are handed over before
    // Initialize, because its completion leads straight to the first load request.
    sdk_->SetAdapterConsent(kPartnerAdapter, "consent", true);
    sdk_->SetAdapterConsent(kPartnerAdapter, "doNotSell", true);
    sdk_->InitializeAdapter(kPartnerAdapter);
    sdk_->SetAdapterConsent(kBackupAdapter, "gdpr.consent", true);
    sdk_->SetAdapterConsent(kBackupAdapter, "privacy.consent", true);
    sdk_->SetiOSAppPauseOnBackground(true);
    AdRequestConfiguration configuration;
    configuration.childDirectedTreatment = "unspecified";
    configuration.testDeviceIds.push_back("SIMULATOR");
    if (isShowAdInspector) configuration.testDeviceIds.emplace_back(kDeveloperTestDeviceId);
    sdk_->SetRequestConfiguration(std::move(configuration));
    sdk_->Initialize([this](const auto& status) { HandleInitCompleteAction(status); });
}

void AdsManager::InitializeBackupAds() {
    if (!backup_ || backup_->IsInitialized() || !backup_->IsSupported()) return;
    backup_->Initialize(backupAdsGameId, /*testMode=*/false, this);
}

// Ad SDK thread.
void AdsManager::HandleInitCompleteAction(const std::map<std::string, AdapterState>& status) {
    engine::log::Info(kLog, "Initialization complete.");
    isInitialized = true;
    for (const auto& [name, state] : status) {
        if (state == AdapterState::NotReady) {
            engine::log::Info(kLog, "Adapter: {} not ready.", name);
        } else if (state == AdapterState::Ready) {
            engine::log::Info(kLog, "Adapter: {} is initialized.", name);
        }
    }
    // This callback is on the SDK's thread; the first load and the inspector wait until Update
    // calls RunMainThreadActions.
    sdk_->RunOnMainThread([this] {
        LoadRewardedAd();
        if (isShowAdInspector) OpenAdInspector();
    });
}

// --- The ad SDK's video ---

std::shared_ptr<RewardedAd> AdsManager::rewardedAd() const {
    // Hands out a shared copy taken under the lock, so the caller's video object stays alive even
    // if LoadRewardedAd or a finished load replaces rewardedAd_ meanwhile.
    std::lock_guard<std::mutex> lock(adMutex_);
    return rewardedAd_;
}

bool AdsManager::IsRewardedAdReady() const {
    const auto ad = rewardedAd();
    // A video stays in rewardedAd_ after it was shown, until the next load request, so a non-null
    // pointer alone does not mean it can play.
    return ad && ad->CanShowAd();
}

void AdsManager::LoadRewardedAd() {
    if (!sdk_) return;
    std::shared_ptr<RewardedAd> old;
    {
        // Takes the old video out under the lock but destroys it outside, so Destroy does not run
        // with adMutex_ held. rewardedAd_ is null from here until a load succeeds, and
        // ShowRewardedAd turns to the fallback, if enabled, in that time.
        std::lock_guard<std::mutex> lock(adMutex_);
        old = std::move(rewardedAd_);
    }
    if (old) old->Destroy();
    engine::log::Info(kLog, "Loading the rewarded ad.");
    sdk_->LoadRewardedAd(
        rewardedAdUnitId, CreateAdRequest(),
        [this](std::shared_ptr<RewardedAd> ad, const std::optional<AdError>& error) {
            OnRewardedAdLoaded(std::move(ad), error);
        });
}

// Ad SDK thread.
void AdsManager::OnRewardedAdLoaded(std::shared_ptr<RewardedAd> ad,
                                    const std::optional<AdError>& error) {
    if (error) {
        engine::log::Info(kLog, "Rewarded ad failed to load with error: {}", error->message);
        Announce(game_events::adFailed, AdSource::AdSdk, rewardedAdUnitId, error->message);
        return;
    }
    if (!ad) {
        engine::log::Info(kLog, "Rewarded ad failed to load.");
        Announce(game_events::adFailed, AdSource::AdSdk, rewardedAdUnitId, "no fill");
        return;
    }
    engine::log::Info(kLog, "Rewarded ad loaded.");
    // The handlers go on before the video is stored in rewardedAd_, since from that moment the
    // main thread may show it.
    ad->onAdFullScreenContentOpened = [this] {
        Announce(game_events::adShown, AdSource::AdSdk, rewardedAdUnitId);
    };
    ad->onAdFullScreenContentClosed = [this] {
        Announce(game_events::adClosed, AdSource::AdSdk, rewardedAdUnitId);
        // LoadRewardedAd destroys the current video, so it is queued rather than called from
        // inside that video's own handler.
        sdk_->RunOnMainThread([this] { LoadRewardedAd(); });
    };
    ad->onAdFullScreenContentFailed = [this](const AdError& failure) {
        Announce(game_events::adFailed, AdSource::AdSdk, rewardedAdUnitId, failure.message);
        sdk_->RunOnMainThread([this] { LoadRewardedAd(); });
    };
    // The handler is stored in the video itself; a shared pointer captured here would form a cycle
    // that keeps the video alive.
    std::weak_ptr<RewardedAd> paidFor = ad;
    ad->onAdPaid = [this, paidFor](const AdValue& value) {
        const auto video = paidFor.lock();
        RewardedAdHandleAdPaidEvent(value, video ? video->GetResponseInfo() : std::nullopt);
    };
    {
        std::lock_guard<std::mutex> lock(adMutex_);
        rewardedAd_ = std::move(ad);
    }
    // Announced after the store, so a listener to adLoaded that asks IsRewardedAdReady can see the
    // new video.
    Announce(game_events::adLoaded, AdSource::AdSdk, rewardedAdUnitId);
}

// Tries the SDK's video, then the fallback network, and otherwise only logs an error.
// completeEvent is kept for GrantReward and runs only for a video watched to the end; a dropped
// request leaves the stored callback of the playing video as it was.
void AdsManager::ShowRewardedAd(Callback completeEvent) {
    // A second request while a video plays would take over the reward of the
    // one on display; it is dropped instead.
    if (overlay_ && overlay_->isShowing()) {
        engine::log::Info(kLog,
                          "A rewarded video is already on display; the new request is dropped");
        return;
    }
    if (const auto ad = rewardedAd(); ad && ad->CanShowAd()) {
        onRewardEarnedEvent = std::move(completeEvent);
        ad->Show([this] { ExecuteOnMainThread.Post([this] { GrantReward(AdSource::AdSdk); }); });
        return;
    }
    // Whether the fallback has a video loaded is not checked here; a show that fails is reported
    // through OnBackupAdsShowFailure and ends in adFailed without a reward.
    if (isUseBackupAdsNetwork) {
        onRewardEarnedEvent = std::move(completeEvent);
        BackupAdsShowRewardedAd();
        return;
    }
    engine::log::Error(kLog, "Rewarded ad is not ready yet.");
}

void AdsManager::GrantReward(AdSource source) {
    // Announce only queues the signal, so although it stands first, onRewardEarnedEvent has run by
    // the time adRewarded reaches its listeners.
    Announce(game_events::adRewarded, source,
             source == AdSource::AdSdk ? rewardedAdUnitId : backupAdsRewardedAdUnitId);
    if (onRewardEarnedEvent) onRewardEarnedEvent();
}

// Any thread. The response information is read now, from the video that
// was paid for: by the time the main thread runs the action, a close may
// already have replaced that video with the next one.
void AdsManager::RewardedAdHandleAdPaidEvent(const AdValue& value) {
    const auto ad = rewardedAd();
    RewardedAdHandleAdPaidEvent(value, ad ? ad->GetResponseInfo() : std::nullopt);
}

void AdsManager::RewardedAdHandleAdPaidEvent(const AdValue& value,
                                             std::optional<AdResponseInfo> response) {
    if (!response) return;
    ExecuteOnMainThread.Post([this, value, response = std::move(*response)] {
        AdRevenueRecord record;
        record.source = AdRevenueRecord::kSourceAdSdk;
        // Micro-units become whole currency units: 12500 micros give about 0.0125. The division is
        // in float, which holds about seven significant digits.
        record.revenue = static_cast<double>(static_cast<float>(value.micros) / 1000000.0f);
        record.currency = value.currencyCode;
        record.adRevenueNetwork = response.adSourceName;
        if (Bridge::instance && Bridge::instance->attribution)
            Bridge::instance->attribution->TrackAdRevenue(record);
        engine::log::Info(kLog, "Track Rewarded Ad Revenue: {} - {}", record.revenue,
                          record.adRevenueNetwork);
        game_events::adPaid.Emit(game_events::AdPaid{AdSource::AdSdk, record.revenue,
                                                     record.currency, record.adRevenueNetwork});
    });
}

void AdsManager::OpenAdInspector() {
    if (!sdk_) return;
    engine::log::Info(kLog, "Opening Ad inspector.");
    sdk_->OpenAdInspector([](const std::optional<AdError>& error) {
        if (error) {
            engine::log::Info(kLog, "Ad inspector failed to open with error: {}", error->message);
        } else {
            engine::log::Info(kLog, "Ad inspector opened successfully.");
        }
    });
}

// --- The fallback network (its listener runs on the network's thread) ---

void AdsManager::BackupAdsShowRewardedAd() {
    engine::log::Info(kLog, "Showing the fallback network's rewarded unit {}",
                      backupAdsRewardedAdUnitId);
    if (!backup_) {
        OnBackupAdsShowFailure(backupAdsRewardedAdUnitId, BackupAdsError::NotInitialized,
                               "no fallback network");
        return;
    }
    backup_->Show(backupAdsRewardedAdUnitId, this);
}

void AdsManager::BackupAdsLoadAd() {
    // Called on the network's thread after initialisation and on the main thread after a show, so
    // it should touch nothing but the unit id and the network itself.
    engine::log::Info(kLog, "Loading the fallback network's rewarded unit {}",
                      backupAdsRewardedAdUnitId);
    if (backup_) backup_->Load(backupAdsRewardedAdUnitId, this);
}

void AdsManager::OnBackupAdsInitializationComplete() {
    engine::log::Info(kLog, "Fallback ad network initialization complete.");
    BackupAdsLoadAd();
}

void AdsManager::OnBackupAdsInitializationFailed(BackupAdsError error, const std::string& message) {
    engine::log::Info(kLog, "Fallback ad network initialization failed: {} - {}",
                      BackupAdsErrorName(error), message);
}

void AdsManager::OnBackupAdsAdLoaded(const std::string& unitId) {
    engine::log::Info(kLog, "Ad Loaded: {}", unitId);
    Announce(game_events::adLoaded, AdSource::BackupAds, unitId);
}

void AdsManager::OnBackupAdsFailedToLoad(const std::string& unitId, BackupAdsError error,
                                         const std::string& message) {
    engine::log::Info(kLog, "Error loading Ad Unit {}: {} - {}", unitId, BackupAdsErrorName(error),
                      message);
    Announce(game_events::adFailed, AdSource::BackupAds, unitId, message);
}

void AdsManager::OnBackupAdsShowStart(const std::string& unitId) {
    Announce(game_events::adShown, AdSource::BackupAds, unitId);
}

void AdsManager::OnBackupAdsShowFailure(const std::string& unitId, BackupAdsError error,
                                        const std::string& message) {
    engine::log::Info(kLog, "Error showing Ad Unit {}: {} - {}", unitId, BackupAdsErrorName(error),
                      message);
    Announce(game_events::adFailed, AdSource::BackupAds, unitId, message);
}

void AdsManager::OnBackupAdsShowComplete(const std::string& unitId,
                                         BackupAdsShowCompletionState state) {
    if (unitId != backupAdsRewardedAdUnitId) return;
    Announce(game_events::adClosed, AdSource::BackupAds, unitId);
    // Skipped and Unknown earn nothing, yet adClosed is still raised and the next video is still
    // requested.
    if (state == BackupAdsShowCompletionState::Completed) {
        engine::log::Info(kLog, "Fallback network rewarded video completed");
        ExecuteOnMainThread.Post([this] { GrantReward(AdSource::BackupAds); });
    }
    ExecuteOnMainThread.Post([this] { BackupAdsLoadAd(); });
}

// --- Main thread ---

void AdsManager::Announce(engine::Signal<const game_events::AdEvent&>& signal, AdSource source,
                          std::string unitId, std::string message) {
    // The strings are moved into the queued action, because the references a network passes in may
    // be gone when Update drains the queue. The signal is captured by reference and must outlive
    // the action, so pass only long-lived signals such as those of game_events.
    ExecuteOnMainThread.Post(
        [&signal, source, unitId = std::move(unitId), message = std::move(message)] {
            signal.Emit(game_events::AdEvent{source, unitId, message});
        });
}

void AdsManager::Update() {
    // The SDK's actions run before the queue, so when a close has left both waiting, the next load
    // request goes out before listeners hear adClosed.
    if (sdk_) sdk_->RunMainThreadActions();
    ExecuteOnMainThread.Drain();
}

bool AdsManager::Present(VideoShow show, std::string& error) {
    // The overlay is instantiated for the first video and reused afterwards. overlay_ is set only
    // on success, so after a failure the next show tries to build it again.
    if (!overlay_) {
        auto overlayTemplate = engine::Resources::Load(kOverlayPath, error);
        engine::GameObject* object =
            overlayTemplate
                ? engine::Resources::Instantiate(*overlayTemplate, scene(), &transform(), error)
                : nullptr;
        auto* overlay = object ? object->GetComponent<VideoAdScreen>() : nullptr;
        if (!overlay) {
            if (object) {
                error = "its root has no RewardedVideoOverlay";
                scene().DestroyImmediate(object);
            }
            error = fmt::format("template \"{}\": {}", kOverlayPath, error);
            engine::log::Error(kLog, "Cannot show a rewarded video: {}", error);
            return false;
        }
        overlay_ = engine::Ref<VideoAdScreen>(overlay);
    }
    return overlay_->Present(std::move(show), error);
}

void AdsManager::StopNetworks() {
    // The networks' threads end before anything they call back into goes.
    if (sdk_) sdk_->Shutdown();
    if (backup_) backup_->Shutdown();
    // Both pointers stay set until both shutdowns return, because callbacks still finishing use
    // them, for example sdk_->RunOnMainThread in the close handler.
    sdk_.reset();
    backup_.reset();
}

void AdsManager::OnDestroy() {
    // Read before the base call, which may end the registration. An instance that did not register
    // in Awake created no networks and has nothing to stop.
    const bool registered = isRegistered();
    SingletonServices::OnDestroy();
    if (!registered) return;
    StopNetworks();
    std::lock_guard<std::mutex> lock(adMutex_);
    rewardedAd_.reset();
}
