// Test set-up for the rewarded videos (in the test's own engine context):
// a scratch resource root, searched first, holding the ad settings of the test (local networks with
// no latency unless asked, a 1.2 s test clip as their video), then the build's generated resources
// and the source resources. The networks' worker threads run on the services' driven clock, so
// their answers come at fixed frames: waits count frames, never real time.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/signal.h"
#include "engine/render/camera.h"
#include "engine/resources/asset_cache.h"
#include "engine/resources/resource_paths.h"
#include "engine/resources/resources.h"
#include "engine/tween/tween_manager.h"
#include "engine/ui/event_system.h"
#include "game/events/game_events.h"
#include "game/game_types.h"
#include "game/services/ads_manager.h"
#include "game/services/attribution.h"
#include "game/services/bridge.h"
#include "game/services/local_ad_networks.h"
#include "game/ui/rewarded_video_overlay.h"
#include "tests/support/test_support.h"

namespace adstest {

namespace fs = std::filesystem;

/// Network behaviour as JSON: no latency, full fill, the test clip.
inline std::string Behaviour(const std::string& extra = {}) {
    return R"({"initLatency": 0, "loadLatency": 0, "fillRate": 1, "videos": ["Videos/test_clip"],
               "adapterName": "PartnerNetworkAdapter", "adSourceName": "Partner Network",
               "readyAdapters": ["PartnerNetworkAdapter"], "notReadyAdapters": ["SlowAdapter"])" +
           (extra.empty() ? std::string() : ", " + extra) + "}";
}

class LocalAds {
public:
    LocalAds() {
        static int counter = 0;
        root_ = fs::temp_directory_path() /
                ("inkway_ads_" + std::to_string(::getpid()) + "_" + std::to_string(++counter));
        fs::create_directories(root_ / "Settings");
        fs::create_directories(root_ / "Videos");
        fs::copy_file(INKWAY_TEST_CLIP, root_ / "Videos" / "test_clip.mp4",
                      fs::copy_options::overwrite_existing);
        engine::ResourcePaths::ClearRoots();
        AddRoots();
        engine::ResourcePaths::AddRoot(INKWAY_SOURCE_RESOURCES);
        Configure();
    }
    /// Puts the scratch root first and the build's generated resources among
    /// the roots; for fixtures that set their own roots after construction.
    void AddRoots() const {
        engine::ResourcePaths::PrependRoot(root_);
        engine::ResourcePaths::AddRoot(INKWAY_BUILD_RESOURCES);
    }
    ~LocalAds() {
        std::error_code ec;
        fs::remove_all(root_, ec);
    }

    /// Writes the three settings assets; call before AdsManager wakes.
    void Configure(const std::string& adSdk = Behaviour(),
                   const std::string& backupAds = Behaviour(), bool useBackupAdsNetwork = true,
                   bool showAdInspector = false) {
        Write("Settings/LocalAdNetworks.json",
              R"({"adSdk": )" + adSdk + R"(, "backupAds": )" + backupAds + "}");
        Write("Settings/AdSettings.json",
              std::string(R"({"androidRewardedAdUnitID": "sdk-unit", "useBackupAdsNetwork": )") +
                  (useBackupAdsNetwork ? "true" : "false") + R"(, "showAdInspector": )" +
                  (showAdInspector ? "true" : "false") + "}");
        Write("Settings/BackupAdsSettings.json",
              R"({"androidGameID": "game-1", "androidRewardedAdUnitID": "backup-unit"})");
        engine::AssetCache::Clear();
    }

private:
    void Write(const std::string& path, const std::string& text) {
        std::ofstream(root_ / path) << text;
    }

    fs::path root_;
};

/// Runs frames until `done` holds; false after `maxFrames`. Frames of
/// `frameSeconds` game time (0: the game's clock stands still, so only the
/// queues and the networks' due answers move; negative: the engine's usual
/// frame).
template <typename Condition>
bool RunFramesUntil(engine::Engine& engine, Condition done, int maxFrames = 3600,
                    float frameSeconds = -1.0f) {
    for (int frame = 0; !done(); ++frame) {
        if (frame >= maxFrames) return false;
        if (frameSeconds < 0.0f) {
            engine.Frame();
        } else {
            engine.Frame(frameSeconds);
        }
    }
    return true;
}

/// The local networks behind the registered AdsManager.
inline LocalAdSdk* Sdk() {
    return AdsManager::instance ? dynamic_cast<LocalAdSdk*>(AdsManager::instance->adSdk())
                                : nullptr;
}
inline LocalBackupAdNetwork* Backup() {
    return AdsManager::instance
               ? dynamic_cast<LocalBackupAdNetwork*>(AdsManager::instance->backupAds())
               : nullptr;
}

/// Creates the AdsManager and waits until both networks have a video,
/// without moving the game's clock (the scene's timers stay where they are).
inline bool WaitForBothVideos(engine::Engine& engine) {
    if (!AdsManager::Instance()) return false;
    return RunFramesUntil(
        engine,
        [] {
            return AdsManager::instance->IsRewardedAdReady() && Backup() &&
                   Backup()->HasVideo("backup-unit");
        },
        60, 0.0f);
}

class RecordingAttribution : public AttributionService {
public:
    void TrackEvent(std::string_view token) override { events.emplace_back(token); }
    void TrackAdRevenue(const AdRevenueRecord& record) override { records.push_back(record); }
    std::vector<std::string> events;
    std::vector<AdRevenueRecord> records;
};

/// A scene with a camera and the UI systems, the local networks as set by
/// `ads`, and a journal of the reward events and completions.
class AdsTest : public engine::testing::EngineTest {
protected:
    void SetUp() override {
        RegisterGameTypes();
        engine::TweenManager::Of(engine);
        engine::EventSystem::Of(engine);
        engine::GameObject* cameraObject = Make("Main Camera");
        cameraObject->SetTag("MainCamera");
        cameraObject->AddComponent<engine::Camera>()->SetOrthographicSize(9.6f);
        events += game_events::adRewarded.Connect(
            [this](const game_events::AdEvent&) { journal.push_back("rewarded"); });
        events += game_events::adClosed.Connect(
            [this](const game_events::AdEvent&) { journal.push_back("closed"); });
    }

    /// Starts the AdsManager and waits for `ready`.
    template <typename Condition>
    AdsManager* Start(Condition ready) {
        AdsManager* manager = AdsManager::Instance();
        EXPECT_NE(manager, nullptr);
        EXPECT_TRUE(RunFramesUntil(engine, ready));
        return manager;
    }
    AdsManager* StartWithSdkVideo() {
        return Start([] { return AdsManager::instance->IsRewardedAdReady(); });
    }

    /// Asks the Bridge for a video; its onComplete records the thread it ran on.
    void Request() {
        Bridge::Instance()->ShowRewardedAd([this] {
            journal.push_back("complete");
            completeThreads.push_back(std::this_thread::get_id());
        });
    }
    RewardedVideoOverlay* Overlay() const {
        return dynamic_cast<RewardedVideoOverlay*>(
            AdsManager::instance ? AdsManager::instance->rewardedVideo() : nullptr);
    }
    /// Plays the video on display to its end, closes it, and lets the callbacks settle.
    void WatchToEndAndClose() {
        RewardedVideoOverlay* overlay = Overlay();
        ASSERT_TRUE(overlay && overlay->isShowing());
        ASSERT_TRUE(RunFramesUntil(engine, [overlay] { return overlay->isRewardReady(); }));
        overlay->OnClickClose();
    }
    /// Runs `frames` more frames, so late callbacks would have come.
    void Settle(int frames = 6) { engine.RunFrames(frames); }
    int Count(const std::string& entry) const {
        return static_cast<int>(std::count(journal.begin(), journal.end(), entry));
    }

    adstest::LocalAds ads;
    engine::ConnectionList events;
    std::vector<std::string> journal;
    std::vector<std::thread::id> completeThreads;
    engine::log::Capture log;
};

}  // namespace adstest
