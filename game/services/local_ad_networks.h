// The local ad networks: an ad SDK and a fallback ad network inside the
// process. Each serves the game's house videos through the full-screen
// video overlay, waits the latency its LocalAdNetworkBehaviour sets, fills
// as often as its fill rate says, fails as it is told, and makes every
// callback from a worker thread of its own (an AdWorker on the services'
// clock, so headless runs see each answer at the same frame). Calls come
// from the main thread; the overlay is reached only from there.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "game/common/callback.h"
#include "game/services/ad_networks.h"
#include "game/services/ad_settings.h"
#include "game/services/ad_worker.h"
#include "game/services/main_thread_queue.h"

/// One video to put on screen, and what to say back (on the main thread).
struct VideoShow {
    std::string video;
    /// 0 or more: the player closes the video after this many seconds.
    float closeAfterSeconds = -1.0f;
    /// The video has played to its end.
    Callback onEnded;
    /// The overlay closed; true when the video had played to its end.
    std::function<void(bool watchedToEnd)> onClosed;
};

/// Puts a video on screen; false with `error` when it cannot. Main thread.
using VideoPresenter = std::function<bool(VideoShow show, std::string& error)>;

/// What a local network did, in order, for tests and the trace.
class CallJournal {
public:
    void Add(std::string entry);
    std::vector<std::string> entries() const;

private:
    mutable std::mutex mutex_;
    std::vector<std::string> entries_;
};

class LocalAdSdk final : public AdSdk {
public:
    /// Waits its latencies on `clock`.
    LocalAdSdk(LocalAdNetworkBehaviour behaviour, VideoPresenter presenter,
               std::shared_ptr<ServiceClock> clock);
    ~LocalAdSdk() override;

    void SetRequestConfiguration(AdRequestConfiguration configuration) override;
    void SetiOSAppPauseOnBackground(bool pause) override;
    void SetAdapterConsent(std::string_view adapter, std::string_view key, bool value) override;
    void InitializeAdapter(std::string_view adapter) override;
    void Initialize(InitCallback onComplete) override;
    void LoadRewardedAd(std::string_view adUnitId, const AdRequest& request,
                        LoadCallback onLoaded) override;
    void OpenAdInspector(std::function<void(const std::optional<AdError>&)> onClosed) override;
    void RunOnMainThread(std::function<void()> action) override;
    void RunMainThreadActions() override;
    void Shutdown() override { worker_->Stop(); }

    AdRequestConfiguration requestConfiguration() const;
    const CallJournal& journal() const { return journal_; }
    /// Load requests made so far.
    int loadRequests() const { return loadRequests_.load(); }
    /// The thread that made the latest load request.
    std::thread::id lastLoadThread() const;
    bool onWorkerThread() const { return worker_->onWorkerThread(); }

private:
    class Video;
    std::string NextVideo();

    const LocalAdNetworkBehaviour behaviour_;
    VideoPresenter presenter_;
    std::shared_ptr<AdWorker> worker_;
    MainThreadQueue mainThread_;
    CallJournal journal_;
    mutable std::mutex configMutex_;
    AdRequestConfiguration configuration_;  // guarded by configMutex_
    std::thread::id lastLoadThread_;        // guarded by configMutex_
    std::atomic<int> loadRequests_{0};
    std::mt19937 random_{std::random_device{}()};
    size_t nextVideo_ = 0;
};

class LocalBackupAdNetwork final : public BackupAdNetwork {
public:
    LocalBackupAdNetwork(LocalAdNetworkBehaviour behaviour, VideoPresenter presenter,
                         std::shared_ptr<ServiceClock> clock);
    ~LocalBackupAdNetwork() override;

    bool IsInitialized() const override { return initialized_.load(); }
    bool IsSupported() const override { return true; }
    void Initialize(std::string_view gameId, bool testMode, BackupAdsListener* listener) override;
    void Load(std::string_view unitId, BackupAdsListener* listener) override;
    void Show(std::string_view unitId, BackupAdsListener* listener) override;
    void Shutdown() override { worker_->Stop(); }

    const CallJournal& journal() const { return journal_; }
    /// True while `unitId` has a video loaded.
    bool HasVideo(const std::string& unitId) const;
    bool onWorkerThread() const { return worker_->onWorkerThread(); }

private:
    const LocalAdNetworkBehaviour behaviour_;
    VideoPresenter presenter_;
    std::shared_ptr<AdWorker> worker_;
    CallJournal journal_;
    std::atomic<bool> initialized_{false};
    mutable std::mutex loadedMutex_;
    std::set<std::string> loaded_;  // guarded by loadedMutex_
    std::mt19937 random_{std::random_device{}()};
    size_t nextVideo_ = 0;
};
