// The two sources of rewarded videos as AdsManager sees them: the ad SDK
// (the primary source, mediating partner networks) and the fallback ad
// network. Both may call back on threads of their own; nothing called back
// may touch the scene.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct AdError {
    std::string message;
};

/// What one shown video earned.
struct AdValue {
    int64_t micros = 0;
    std::string currencyCode;
};

/// Which adapter served a video.
struct AdResponseInfo {
    std::string adapterName;
    std::string adSourceName;
};

/// A plain request; the game adds no extras.
struct AdRequest {};

enum class AdapterState { NotReady = 0, Ready = 1 };

struct AdRequestConfiguration {
    std::string childDirectedTreatment;
    std::vector<std::string> testDeviceIds;
};

/// A rewarded video the ad SDK has loaded. Its handlers are set once, before
/// it is shown, and are called on the SDK's thread.
class RewardedAd {
public:
    virtual ~RewardedAd() = default;
    /// True while it can be shown now (not shown yet, not destroyed).
    virtual bool CanShowAd() const = 0;
    /// Puts the video on screen; `onUserEarnedReward` runs once it was watched to the end.
    virtual void Show(std::function<void()> onUserEarnedReward) = 0;
    virtual void Destroy() = 0;
    virtual std::optional<AdResponseInfo> GetResponseInfo() const = 0;

    std::function<void()> onAdFullScreenContentOpened;
    std::function<void()> onAdFullScreenContentClosed;
    std::function<void()> onAdImpressionRecorded;
    std::function<void()> onAdClicked;
    std::function<void(const AdError&)> onAdFullScreenContentFailed;
    std::function<void(const AdValue&)> onAdPaid;
};

class AdSdk {
public:
    using InitCallback = std::function<void(const std::map<std::string, AdapterState>&)>;
    using LoadCallback =
        std::function<void(std::shared_ptr<RewardedAd>, const std::optional<AdError>&)>;

    virtual ~AdSdk() = default;
    virtual void SetRequestConfiguration(AdRequestConfiguration configuration) = 0;
    virtual void SetiOSAppPauseOnBackground(bool pause) = 0;
    /// A consent entry of one mediation adapter ("consent", "doNotSell", "gdpr.consent"...).
    virtual void SetAdapterConsent(std::string_view adapter, std::string_view key, bool value) = 0;
    virtual void InitializeAdapter(std::string_view adapter) = 0;
    virtual void Initialize(InitCallback onComplete) = 0;
    virtual void LoadRewardedAd(std::string_view adUnitId, const AdRequest& request,
                                LoadCallback onLoaded) = 0;
    virtual void OpenAdInspector(std::function<void(const std::optional<AdError>&)> onClosed) = 0;
    /// The SDK's main-thread executor: `action` runs in the next frame.
    virtual void RunOnMainThread(std::function<void()> action) = 0;
    /// Runs the actions handed to RunOnMainThread; the owner calls it once a frame.
    virtual void RunMainThreadActions() = 0;
    /// Stops calling back: pending callbacks are dropped, a running one finishes first.
    virtual void Shutdown() = 0;
};

enum class BackupAdsError {
    NotInitialized,
    InitializationFailed,
    NoFill,
    LoadFailed,
    NotReady,
    ShowFailed
};
std::string_view BackupAdsErrorName(BackupAdsError error);

enum class BackupAdsShowCompletionState { Skipped = 0, Completed = 1, Unknown = 2 };

class BackupAdsListener {
public:
    virtual ~BackupAdsListener() = default;
    virtual void OnBackupAdsInitializationComplete() = 0;
    virtual void OnBackupAdsInitializationFailed(BackupAdsError error,
                                                 const std::string& message) = 0;
    virtual void OnBackupAdsAdLoaded(const std::string& unitId) = 0;
    virtual void OnBackupAdsFailedToLoad(const std::string& unitId, BackupAdsError error,
                                         const std::string& message) = 0;
    virtual void OnBackupAdsShowStart(const std::string& unitId) = 0;
    virtual void OnBackupAdsShowClick(const std::string& unitId) = 0;
    virtual void OnBackupAdsShowComplete(const std::string& unitId,
                                         BackupAdsShowCompletionState state) = 0;
    virtual void OnBackupAdsShowFailure(const std::string& unitId, BackupAdsError error,
                                        const std::string& message) = 0;
};

class BackupAdNetwork {
public:
    virtual ~BackupAdNetwork() = default;
    virtual bool IsInitialized() const = 0;
    virtual bool IsSupported() const = 0;
    virtual void Initialize(std::string_view gameId, bool testMode,
                            BackupAdsListener* listener) = 0;
    virtual void Load(std::string_view unitId, BackupAdsListener* listener) = 0;
    virtual void Show(std::string_view unitId, BackupAdsListener* listener) = 0;
    /// Stops calling back: pending callbacks are dropped, a running one finishes first.
    virtual void Shutdown() = 0;
};
