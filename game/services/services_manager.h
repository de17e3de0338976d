// ServicesManager: starts the outside services other than ads.
//
// A SingletonServices<ServicesManager> placed in the main scene. On waking it
// starts the local social-network SDK, which is ready at once and reports the
// app's activation as the analytics event "AppActivated". Its dependency
// check, which ends in the first frame, opens the event outbox (EventOutbox):
// analytics works offline, so the check passes whenever the outbox opens, and
// the outbox then becomes the Bridge's analytics and attribution service.
// When it cannot open (an unwritable data folder) the check reports
// "UnavailablePermission" and analytics events stay queued in the Bridge.
//
// The remote configuration (RemoteConfig) is fetched once per run after the
// check, from "remoteConfigUrl" of "Settings/services"; with no address the
// fetch ends at once with its failure lines. A non-empty "ad_inhouse" value
// goes to CrossAdsManager::InitCrossAds. Push messages come from
// "pushUrl" by long polling (PushMessaging); with no address subscribing
// ends with its failure lines.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "engine/core/log.h"
#include "game/services/main_thread_queue.h"
#include "game/services/singleton_services.h"

namespace engine {
template <typename T>
class ComponentType;
}

class EventOutbox;
class RemoteConfig;
class ServiceClock;
class PushMessaging;
struct PushMessage;
struct ServiceSettings;

/// Where the services keep their files, set by the app before the scene
/// loads (a slot of the current engine::Context). An empty folder keeps the
/// outbox in memory for the run (tests, level verification).
struct ServicesEnvironment {
    std::filesystem::path dataDir;
    /// Wait after a failed post to the collector before the next try (ms).
    int collectorRetryMs = 5000;
    /// Longest wait for the remote configuration (ms).
    long fetchTimeoutMs = 10000;
    /// Longest wait for one long poll of the push server (ms).
    long pushPollTimeoutMs = 30000;
    /// Least time between two polls of the push server (ms).
    long pushPollIntervalMs = 2000;
    /// Largest cross-promotion video accepted (bytes).
    int64_t crossAdsMaxVideoBytes = 32 << 20;
    /// Most bytes the cross-promotion videos may take together.
    int64_t crossAdsMaxCacheBytes = 96 << 20;
    /// Longest download of one cross-promotion video (ms).
    long crossAdsDownloadTimeoutMs = 120000;
    /// What the services' workers wait on; null until first used, then a
    /// driven clock (see service_clock.h). Windowed play sets real time.
    std::shared_ptr<ServiceClock> clock;

    static ServicesEnvironment& Current();
};

/// Result of the service platform's dependency check.
enum class DependencyStatus {
    Available = 0,
    UnavailableDisabled = 1,
    UnavailableInvalid = 2,
    UnavailableMissing = 3,
    UnavailablePermission = 4,
    UnavailableUpdateRequired = 5,
    UnavailableUpdating = 6,
    UnavailableOther = 7,
};
std::string_view DependencyStatusName(DependencyStatus status);

class ServicesManager final : public SingletonServices<ServicesManager> {
public:
    static constexpr std::string_view kName = "ServicesManager";

    DependencyStatus dependencyStatus = DependencyStatus::UnavailableOther;
    bool isServicesInitialized = false;
    MainThreadQueue ExecuteOnMainThread;
    /// The push-messaging topic (the app's package identifier).
    std::string topic;

    ServicesManager();
    ~ServicesManager() override;

    /// Template field: topic.
    static void Reflect(engine::ComponentType<ServicesManager>& type);
    std::string_view typeName() const override { return "ServicesManager"; }

    bool IsServicesInitialized() const { return isServicesInitialized; }
    void InitializeServices();
    void InitializeRemoteConfig();
    void FetchDataAsync();
    /// The fetch ended (`fetched` false: it never started, no address).
    void FetchComplete(bool fetched);
    void InitializeMessaging();
    /// Logs a received message; safe on any thread.
    static void OnMessageReceived(const PushMessage& message);
    void SocialInitCallback();
    void OnHideGame(bool isGameShown);

    /// The non-empty "ad_inhouse" value of this run's fetch, as handed to
    /// CrossAdsManager::InitCrossAds; empty otherwise.
    std::string crossAdsValue;
    const RemoteConfig& remoteConfig() const { return *remoteConfig_; }
    RemoteConfig& remoteConfig() { return *remoteConfig_; }
    /// The push client (running once messaging started).
    const PushMessaging& push() const { return *push_; }

    /// The outbox once the check passed; null before and when it failed.
    EventOutbox* outbox() const { return outbox_.get(); }

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    /// Opens the outbox; the status of the dependency check.
    DependencyStatus CheckDependencies();
    const ServiceSettings* Settings();
    /// Activates the fetched values and goes through the keys.
    void ActivateFetched();

    std::unique_ptr<EventOutbox> outbox_;
    // After ExecuteOnMainThread, so the fetch worker is joined before the
    // queue it posts to goes away.
    std::unique_ptr<RemoteConfig> remoteConfig_;
    std::unique_ptr<PushMessaging> push_;
    std::shared_ptr<ServiceSettings> settings_;
    bool settingsLoaded_ = false;
    bool socialInitialized_ = false;
};
