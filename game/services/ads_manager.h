// AdsManager: the service singleton that owns rewarded videos.
//
// Two sources serve them: the ad SDK, which keeps one video loaded, and the
// fallback ad network, asked (without a readiness check) when the ad SDK has
// none and AdSettings allows it. Both are chosen by the settings assets and
// call back on threads of their own; those callbacks only set flags, swap
// the loaded video as a whole and hand work over, to ExecuteOnMainThread
// (drained by this component's Update) or to the ad SDK's main-thread
// executor. So the completion event of a request, the ad events and the
// revenue record all happen on the main thread.
//
// A load of the ad SDK that fails is not retried: loads start only from the
// initialisation and from the closed and failed-to-show handlers of a loaded
// video, so after a failed load every request goes to the fallback network
// (or is refused) until the game starts again.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "engine/core/log.h"
#include "engine/core/object.h"
#include "game/common/callback.h"
#include "game/events/game_events.h"
#include "game/services/ad_networks.h"
#include "game/services/ad_settings.h"
#include "game/services/main_thread_queue.h"
#include "game/services/singleton_services.h"

class VideoAdScreen;

namespace engine {
template <typename T>
class ComponentType;
}

class AdsManager final : public SingletonServices<AdsManager>, public BackupAdsListener {
public:
    static constexpr std::string_view kName = "AdsManager";
    /// Resource path of the full-screen video overlay both local networks use.
    static constexpr std::string_view kOverlayPath = "UI/RewardedVideo";
    /// The developer's test device, registered only with showAdInspector.
    static constexpr std::string_view kDeveloperTestDeviceId = "3F9C1A7E5B2D4C6E8A0F1B3D5E7C9A2B";
    /// The partner network whose adapter gets the consent calls.
    static constexpr std::string_view kPartnerAdapter = "PartnerNetworkAdapter";
    /// The fallback network's adapter inside the ad SDK.
    static constexpr std::string_view kBackupAdapter = "BackupAdsAdapter";

    std::atomic<bool> isInitialized{false};
    std::string rewardedAdUnitId;
    MainThreadQueue ExecuteOnMainThread;
    std::shared_ptr<const AdSettings> adSettings;
    bool isShowAdInspector = false;
    bool isUseBackupAdsNetwork = false;
    Callback onRewardEarnedEvent;
    std::string backupAdsGameId;
    std::string backupAdsRewardedAdUnitId;

    ~AdsManager() override;

    static void Reflect(engine::ComponentType<AdsManager>& type);
    std::string_view typeName() const override { return "AdsManager"; }

    bool IsInitialized() const { return isInitialized.load(); }
    /// True when the ad SDK has a video that can be shown now; the fallback is not asked.
    bool IsRewardedAdReady() const;
    /// Shows a video; `completeEvent` fires on the main thread once the reward is earned.
    void ShowRewardedAd(Callback completeEvent);
    void LoadRewardedAd();
    AdRequest CreateAdRequest() const { return {}; }
    void OpenAdInspector();
    /// Revenue of the ad SDK's loaded video; any thread.
    void RewardedAdHandleAdPaidEvent(const AdValue& value);
    /// Revenue of the video that `response` describes (none: nothing is tracked); any thread.
    void RewardedAdHandleAdPaidEvent(const AdValue& value, std::optional<AdResponseInfo> response);

    /// The loaded video of the ad SDK, or null.
    std::shared_ptr<RewardedAd> rewardedAd() const;
    AdSdk* adSdk() const { return sdk_.get(); }
    BackupAdNetwork* backupAds() const { return backup_.get(); }
    /// The video overlay, once a video has been shown.
    VideoAdScreen* rewardedVideo() const { return overlay_.get(); }

    void Awake() override;
    void Start() override;
    /// The per-frame step: the ad SDK's main-thread actions, then ExecuteOnMainThread.
    void Update() override;
    void OnDestroy() override;

    // Fallback network listener (its worker thread).
    void OnBackupAdsInitializationComplete() override;
    void OnBackupAdsInitializationFailed(BackupAdsError error, const std::string& message) override;
    void OnBackupAdsAdLoaded(const std::string& unitId) override;
    void OnBackupAdsFailedToLoad(const std::string& unitId, BackupAdsError error,
                                 const std::string& message) override;
    void OnBackupAdsShowStart(const std::string& unitId) override;
    void OnBackupAdsShowClick(const std::string&) override {}
    void OnBackupAdsShowComplete(const std::string& unitId,
                                 BackupAdsShowCompletionState state) override;
    void OnBackupAdsShowFailure(const std::string& unitId, BackupAdsError error,
                                const std::string& message) override;

private:
    friend class SingletonServices<AdsManager>;

    void SetupAdUnitIds();
    void SetupBackupAdsIds();
    void InitializeBackupAds();
    void HandleInitCompleteAction(const std::map<std::string, AdapterState>& status);
    void OnRewardedAdLoaded(std::shared_ptr<RewardedAd> ad, const std::optional<AdError>& error);
    void BackupAdsShowRewardedAd();
    void BackupAdsLoadAd();
    void GrantReward(game_events::AdSource source);
    void CreateNetworks();
    bool Present(struct VideoShow show, std::string& error);
    /// Raises `signal` for the main thread, from any thread.
    void Announce(engine::Signal<const game_events::AdEvent&>& signal, game_events::AdSource source,
                  std::string unitId, std::string message = {});
    void StopNetworks();

    mutable std::mutex adMutex_;
    std::shared_ptr<RewardedAd> rewardedAd_;  // guarded by adMutex_
    std::unique_ptr<AdSdk> sdk_;
    std::unique_ptr<BackupAdNetwork> backup_;
    engine::Ref<VideoAdScreen> overlay_;
};
