/*
 * Plays the part of two rewarded video networks inside the process, with every outcome taken from
 * a LocalAdNetworkBehaviour. Calls are noted in a journal, and results reach the caller as jobs on
 * an AdWorker, never from within the call itself. A load draws its fill on the calling thread and
 * reports after the configured latency; a show hands a VideoShow to the presenter, whose ended and
 * closed calls are passed on through the same worker. The SDK gives out a Video object for each
 * filled load, while the fallback network only remembers which units are loaded. Both destructors
 * stop the worker first, because queued jobs use the object's members.
 */
#include "game/services/local_ad_networks.h"

#include <fmt/format.h>

#include <utility>

namespace {

// Takes the videos in turn and starts over at the end: with three videos and next at 4 it returns
// index 1 and leaves next at 5. An empty list gives an empty name and does not advance next.
std::string PickVideo(const std::vector<std::string>& videos, size_t& next) {
    if (videos.empty()) return {};
    return videos[next++ % videos.size()];
}

// Rates at or beyond the ends are certain and draw no random number. In between, 0.25 fills when
// the draw from 0 up to 1 is below 0.25, about one load in four.
bool Fills(float fillRate, std::mt19937& random) {
    if (fillRate >= 1.0f) return true;
    if (fillRate <= 0.0f) return false;
    return std::uniform_real_distribution<float>(0.0f, 1.0f)(random) < fillRate;
}

}  // namespace

// The texts do not all follow the enumerators: LoadFailed reads "INTERNAL_ERROR" and ShowFailed
// "VIDEO_PLAYER_ERROR". A value outside the enumeration gives "UNKNOWN".
std::string_view BackupAdsErrorName(BackupAdsError error) {
    switch (error) {
        case BackupAdsError::NotInitialized:
            return "NOT_INITIALIZED";
        case BackupAdsError::InitializationFailed:
            return "INITIALIZATION_FAILED";
        case BackupAdsError::NoFill:
            return "NO_FILL";
        case BackupAdsError::LoadFailed:
            return "INTERNAL_ERROR";
        case BackupAdsError::NotReady:
            return "NOT_READY";
        case BackupAdsError::ShowFailed:
            return "VIDEO_PLAYER_ERROR";
    }
    return "UNKNOWN";
}

void CallJournal::Add(std::string entry) {
    std::lock_guard<std::mutex> lock(mutex_);
    entries_.push_back(std::move(entry));
}

// Returns a copy made under the lock, so the caller can walk through it while other threads go on
// adding.
std::vector<std::string> CallJournal::entries() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return entries_;
}

// --- Ad SDK ---

// A loaded video. Shown at most once; its callbacks go through the SDK's worker.
class LocalAdSdk::Video final : public RewardedAd, public std::enable_shared_from_this<Video> {
public:
    // The behaviour is copied and the worker held weakly, so a video may outlive the SDK that made
    // it: its callbacks are then simply dropped.
    Video(std::string file, const LocalAdNetworkBehaviour& behaviour, VideoPresenter presenter,
          std::weak_ptr<AdWorker> worker)
        : file_(std::move(file)),
          behaviour_(behaviour),
          presenter_(std::move(presenter)),
          worker_(std::move(worker)) {}

    bool CanShowAd() const override { return !shown_.load() && !destroyed_.load(); }
    // Only bars a later Show; a video already on screen plays on and still reports.
    void Destroy() override { destroyed_ = true; }
    std::optional<AdResponseInfo> GetResponseInfo() const override {
        return AdResponseInfo{behaviour_.adapterName, behaviour_.adSourceName};
    }

    // Needs the object to be owned by a shared_ptr, as LoadRewardedAd makes it, because jobs hold
    // it through shared_from_this. Every failure is reported by a job on the worker, so the caller
    // never gets a callback before Show returns.
    void Show(std::function<void()> onUserEarnedReward) override {
        if (!CanShowAd()) {
            Later([self = shared_from_this()] {
                self->Fail("the video was shown already or destroyed");
            });
            return;
        }
        // Set before anything can fail, so a show that ends in an error uses the video up as well.
        shown_ = true;
        if (!behaviour_.showError.empty()) {
            Later([self = shared_from_this()] { self->Fail(self->behaviour_.showError); });
            return;
        }
        // The presenter's callbacks hold the video weakly: if its owner lets go of it during the
        // show, they do nothing. Once a callback has found it alive, the queued job holds it
        // strongly until it has run.
        std::weak_ptr<Video> weak = weak_from_this();
        VideoShow show;
        show.video = file_;
        show.closeAfterSeconds = behaviour_.closeAfterSeconds;
        // Watching to the end gives the reward first and reports the payment after it, in one job
        // so that nothing comes between them.
        show.onEnded = [weak, reward = std::move(onUserEarnedReward)] {
            if (auto self = weak.lock()) {
                self->Later([self, reward] {
                    if (reward) reward();
                    if (self->onAdPaid)
                        self->onAdPaid(
                            AdValue{self->behaviour_.revenueMicros, self->behaviour_.currency});
                });
            }
        };
        // The flag is ignored because closing is reported alike for a finished and an abandoned
        // video; the reward depends on onEnded alone.
        show.onClosed = [weak](bool) {
            if (auto self = weak.lock()) {
                self->Later([self] {
                    if (self->onAdFullScreenContentClosed) self->onAdFullScreenContentClosed();
                });
            }
        };
        std::string error;
        // With no presenter set the failure is reported with an empty message.
        if (!presenter_ || !presenter_(std::move(show), error)) {
            Later([self = shared_from_this(), error] { self->Fail(error); });
            return;
        }
        Later([self = shared_from_this()] {
            if (self->onAdFullScreenContentOpened) self->onAdFullScreenContentOpened();
            if (self->onAdImpressionRecorded) self->onAdImpressionRecorded();
        });
    }

private:
    // Jobs are dropped without notice once the worker is gone.
    void Later(std::function<void()> job) {
        if (auto worker = worker_.lock()) worker->Post(std::move(job));
    }
    // Called only from jobs given to Later, so the handler runs on the worker.
    void Fail(const std::string& message) {
        if (onAdFullScreenContentFailed) onAdFullScreenContentFailed(AdError{message});
    }

    const std::string file_;
    const LocalAdNetworkBehaviour behaviour_;
    VideoPresenter presenter_;
    std::weak_ptr<AdWorker> worker_;
    std::atomic<bool> shown_{false};
    std::atomic<bool> destroyed_{false};
};

LocalAdSdk::LocalAdSdk(LocalAdNetworkBehaviour behaviour, VideoPresenter presenter,
                       std::shared_ptr<ServiceClock> clock)
    : behaviour_(std::move(behaviour)),
      presenter_(std::move(presenter)),
      worker_(std::make_shared<AdWorker>(std::move(clock))) {}

// The worker goes first: no callback runs once the SDK is gone.
LocalAdSdk::~LocalAdSdk() { worker_->Stop(); }

void LocalAdSdk::SetRequestConfiguration(AdRequestConfiguration configuration) {
    journal_.Add(
        fmt::format("SetRequestConfiguration {} devices", configuration.testDeviceIds.size()));
    std::lock_guard<std::mutex> lock(configMutex_);
    // Guarded by configMutex_, since the getter may be called from another thread; lastLoadThread_
    // shares that lock.
    configuration_ = std::move(configuration);
}

AdRequestConfiguration LocalAdSdk::requestConfiguration() const {
    std::lock_guard<std::mutex> lock(configMutex_);
    return configuration_;
}

std::thread::id LocalAdSdk::lastLoadThread() const {
    std::lock_guard<std::mutex> lock(configMutex_);
    return lastLoadThread_;
}

void LocalAdSdk::SetiOSAppPauseOnBackground(bool pause) {
    journal_.Add(fmt::format("SetiOSAppPauseOnBackground {}", pause));
}

void LocalAdSdk::SetAdapterConsent(std::string_view adapter, std::string_view key, bool value) {
    journal_.Add(fmt::format("Consent {} {}={}", adapter, key, value));
}

void LocalAdSdk::InitializeAdapter(std::string_view adapter) {
    journal_.Add(fmt::format("InitializeAdapter {}", adapter));
}

// The job uses this, which holds because the destructor stops the worker. An adapter named in both
// lists ends as NotReady, as the second loop overwrites the first.
void LocalAdSdk::Initialize(InitCallback onComplete) {
    journal_.Add("Initialize");
    worker_->Post(
        [this, onComplete = std::move(onComplete)] {
            std::map<std::string, AdapterState> states;
            for (const auto& name : behaviour_.readyAdapters) states[name] = AdapterState::Ready;
            for (const auto& name : behaviour_.notReadyAdapters)
                states[name] = AdapterState::NotReady;
            if (onComplete) onComplete(states);
        },
        behaviour_.initLatency);
}

std::string LocalAdSdk::NextVideo() { return PickVideo(behaviour_.videos, nextVideo_); }

// Three outcomes reach onLoaded: no video with an error, no video and no error when nothing
// filled, or the video. A configured loadError wins over the fill draw.
void LocalAdSdk::LoadRewardedAd(std::string_view adUnitId, const AdRequest&,
                                LoadCallback onLoaded) {
    ++loadRequests_;
    {
        std::lock_guard<std::mutex> lock(configMutex_);
        lastLoadThread_ = std::this_thread::get_id();
    }
    journal_.Add(fmt::format("LoadRewardedAd {}", adUnitId));
    // Decided now, on the calling thread, so the random state stays on one thread.
    const bool fills = Fills(behaviour_.fillRate, random_);
    // Made for every load, so one that does not fill also uses a turn: with videos A and B, an
    // unfilled first load means the second gets B.
    auto video = std::make_shared<Video>(NextVideo(), behaviour_, presenter_, worker_);
    worker_->Post(
        [this, fills, video, onLoaded = std::move(onLoaded)] {
            if (!onLoaded) return;
            if (!behaviour_.loadError.empty()) {
                onLoaded(nullptr, AdError{behaviour_.loadError});
            } else if (!fills) {
                onLoaded(nullptr, std::nullopt);
            } else {
                onLoaded(video, std::nullopt);
            }
        },
        behaviour_.loadLatency);
}

// No inspector is opened: the job reports it closed at once, with the configured error if there is
// one.
void LocalAdSdk::OpenAdInspector(std::function<void(const std::optional<AdError>&)> onClosed) {
    journal_.Add("OpenAdInspector");
    worker_->Post([this, onClosed = std::move(onClosed)] {
        if (!onClosed) return;
        if (behaviour_.inspectorError.empty()) {
            onClosed(std::nullopt);
        } else {
            onClosed(AdError{behaviour_.inspectorError});
        }
    });
}

// The action waits in a queue until RunMainThreadActions is called, so the main thread has to keep
// calling that.
void LocalAdSdk::RunOnMainThread(std::function<void()> action) {
    mainThread_.Post(std::move(action));
}

void LocalAdSdk::RunMainThreadActions() { mainThread_.Drain(); }

// --- Fallback network ---

LocalBackupAdNetwork::LocalBackupAdNetwork(LocalAdNetworkBehaviour behaviour,
                                           VideoPresenter presenter,
                                           std::shared_ptr<ServiceClock> clock)
    : behaviour_(std::move(behaviour)),
      presenter_(std::move(presenter)),
      worker_(std::make_shared<AdWorker>(std::move(clock))) {}

// Queued jobs use both this and the plain listener pointer. The listener is not owned, so it must
// stay alive until the worker has stopped.
LocalBackupAdNetwork::~LocalBackupAdNetwork() { worker_->Stop(); }

// testMode only appears in the journal. After a configured initError initialized_ is not set, so
// loads go on to report NotInitialized.
void LocalBackupAdNetwork::Initialize(std::string_view gameId, bool testMode,
                                      BackupAdsListener* listener) {
    journal_.Add(fmt::format("Initialize {} testMode={}", gameId, testMode));
    worker_->Post(
        [this, listener] {
            if (!behaviour_.initError.empty()) {
                if (listener)
                    listener->OnBackupAdsInitializationFailed(BackupAdsError::InitializationFailed,
                                                              behaviour_.initError);
                return;
            }
            initialized_ = true;
            if (listener) listener->OnBackupAdsInitializationComplete();
        },
        behaviour_.initLatency);
}

void LocalBackupAdNetwork::Load(std::string_view unitId, BackupAdsListener* listener) {
    journal_.Add(fmt::format("Load {}", unitId));
    const bool fills = Fills(behaviour_.fillRate, random_);
    worker_->Post(
        [this, fills, listener, unit = std::string(unitId)] {
            // Checked when the job runs and not at the call: a Load made before initialisation has
            // ended still succeeds if it is done by then. This test comes before loadError, and
            // loadError before the fill.
            if (!initialized_) {
                if (listener)
                    listener->OnBackupAdsFailedToLoad(unit, BackupAdsError::NotInitialized,
                                                      "the network is not initialised");
            } else if (!behaviour_.loadError.empty()) {
                if (listener)
                    listener->OnBackupAdsFailedToLoad(unit, BackupAdsError::LoadFailed,
                                                      behaviour_.loadError);
            } else if (!fills) {
                if (listener)
                    listener->OnBackupAdsFailedToLoad(unit, BackupAdsError::NoFill,
                                                      "no video to serve");
            } else {
                {
                    // The worker adds units here while HasVideo and Show look them up from the
                    // calling thread.
                    std::lock_guard<std::mutex> lock(loadedMutex_);
                    loaded_.insert(unit);
                }
                if (listener) listener->OnBackupAdsAdLoaded(unit);
            }
        },
        behaviour_.loadLatency);
}

bool LocalBackupAdNetwork::HasVideo(const std::string& unitId) const {
    std::lock_guard<std::mutex> lock(loadedMutex_);
    return loaded_.count(unitId) > 0;
}

// Uses up the loaded unit, hands a video to the presenter and reports the start or a failure
// through the worker. The listener may be null; the show then runs without reports.
void LocalBackupAdNetwork::Show(std::string_view unitId, BackupAdsListener* listener) {
    journal_.Add(fmt::format("Show {}", unitId));
    const std::string unit(unitId);
    auto fail = [this, listener, unit](BackupAdsError error, std::string message) {
        worker_->Post([listener, unit, error, message] {
            if (listener) listener->OnBackupAdsShowFailure(unit, error, message);
        });
    };
    {
        std::lock_guard<std::mutex> lock(loadedMutex_);
        // Erasing is both the test and the use: however often the unit was loaded, one Show takes
        // it, and it must be loaded again even if this show fails further down.
        if (loaded_.erase(unit) == 0) {
            fail(BackupAdsError::NotReady, "no video is loaded for this unit");
            return;
        }
    }
    if (!behaviour_.showError.empty()) {
        fail(BackupAdsError::ShowFailed, behaviour_.showError);
        return;
    }
    // The closed callback may be kept by the presenter after this network is gone, so it holds the
    // worker weakly and does not capture this.
    std::weak_ptr<AdWorker> worker = worker_;
    VideoShow show;
    // The turn moves on here, at the show, and not at the load as in the SDK, so unfilled loads do
    // not skip a video.
    show.video = PickVideo(behaviour_.videos, nextVideo_);
    show.closeAfterSeconds = behaviour_.closeAfterSeconds;
    // This network has no separate reward call: true becomes Completed and false Skipped, which is
    // how the listener learns whether the video was watched to its end.
    show.onClosed = [worker, listener, unit](bool watchedToEnd) {
        if (auto w = worker.lock()) {
            w->Post([listener, unit, watchedToEnd] {
                if (listener)
                    listener->OnBackupAdsShowComplete(
                        unit, watchedToEnd ? BackupAdsShowCompletionState::Completed
                                           : BackupAdsShowCompletionState::Skipped);
            });
        }
    };
    std::string error;
    if (!presenter_ || !presenter_(std::move(show), error)) {
        fail(BackupAdsError::ShowFailed, error);
        return;
    }
    worker_->Post([listener, unit] {
        if (listener) listener->OnBackupAdsShowStart(unit);
    });
}
