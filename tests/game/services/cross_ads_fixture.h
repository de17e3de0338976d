// A scene for the cross-promotion service: a main camera and a canvas with
// two screen-like containers, an in-memory preference store, a scratch data
// folder for the video cache, and a real HTTP server on 127.0.0.1 that
// serves videos by path (counting the requests) with faults on demand.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/prefs/preference_store.h"
#include "engine/render/camera.h"
#include "engine/render/render_system.h"
#include "engine/resources/resource_paths.h"
#include "engine/tween/tween_manager.h"
#include "engine/ui/canvas.h"
#include "engine/ui/event_system.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_system.h"
#include "game/events/game_events.h"
#include "game/game_types.h"
#include "game/services/cross_ads_manager.h"
#include "game/services/cross_ads_panel.h"
#include "game/services/services_manager.h"
#include "tests/support/local_http_server.h"
#include "tests/support/test_support.h"

namespace crossadstest {

namespace fs = std::filesystem;

inline std::string ReadFile(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

/// The files of `folder` whose names start with `prefix`, sorted.
inline std::vector<std::string> FilesIn(const fs::path& folder, const std::string& prefix = "") {
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(folder, ec))
        if (entry.path().filename().string().starts_with(prefix))
            names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

class CrossAdsTest : public engine::testing::EngineTest {
protected:
    void SetUp() override {
        RegisterGameTypes();
        engine::ResourcePaths::AddRoot(INKWAY_SOURCE_RESOURCES);
        engine::ResourcePaths::AddRoot(INKWAY_BUILD_RESOURCES);
        engine::prefs::Install(store.get());
        dataDir = engine::testing::ScratchPath("cross_ads");
        fs::remove_all(dataDir);
        fs::create_directories(dataDir);
        ServicesEnvironment& env = ServicesEnvironment::Current();
        env.dataDir = dataDir;
        env.crossAdsDownloadTimeoutMs = 2000;

        engine::TweenManager::Of(engine);
        engine::UiSystem::Of(engine);
        engine::EventSystem::Of(engine);
        engine::RenderSystem::Of(engine);
        engine::GameObject* camera = Make("Main Camera");
        camera->SetTag("MainCamera");
        camera->AddComponent<engine::Camera>();
        engine::GameObject* canvas = Make("Canvas");
        engine::RectTransform::Of(*canvas);
        canvas->AddComponent<engine::Canvas>();
        menuSlot = MakeSlot("MenuSlot", *canvas);
        winSlot = MakeSlot("WinSlot", *canvas);

        server.server.Get(R"(/video/(\w+))",
                          [this](const httplib::Request& req, httplib::Response& res) {
                              ++videoRequests;
                              res.set_content("video " + req.matches[1].str(), "video/mp4");
                          });
        ASSERT_TRUE(server.Start());
        downloads = game_events::crossAdsDownloaded.Connect(
            [this](const game_events::CrossAdsDownloaded& e) {
                finished.push_back({e.id, e.position, std::string(e.error)});
            });
        revealed = game_events::crossAdsRevealed.Connect(
            [this](const game_events::CrossAdsRevealed& e) { revealedIds.push_back(e.id); });
    }
    void TearDown() override {
        EngineTest::TearDown();
        held.Open();
        server.Stop();
        fs::remove_all(dataDir);
    }

    CrossAds* MakeSlot(const std::string& name, engine::GameObject& canvas) {
        engine::GameObject* slot = Make(name, &canvas.transform());
        auto& rect = engine::RectTransform::Of(*slot);
        rect.SetSizeDelta({260.0f, 500.0f});
        auto* crossAds = slot->AddComponent<CrossAds>();
        crossAds->container = engine::Ref<engine::RectTransform>(&rect);
        return crossAds;
    }

    /// The manager after its start step (the panel exists).
    CrossAdsManager& Manager() {
        CrossAdsManager* manager = CrossAdsManager::Instance();
        if (!manager->crossAdsPanel) engine.Frame();
        return *manager;
    }
    /// Lets the running downloads end and runs the frame that takes them in,
    /// until `count` downloads have ended (false after many rounds).
    bool WaitForDownloads(size_t count) {
        for (int round = 0; finished.size() < count; ++round) {
            if (round > 2000) return false;
            if (CrossAdsManager::instance) CrossAdsManager::instance->WaitForRunningDownloads();
            engine.Frame();
        }
        return true;
    }
    /// Stores `entry` at `index` with a cache file holding `bytes`.
    void Cache(const CrossAdsInfo& entry, int index, const std::string& bytes) {
        CrossAdsManager::SaveCrossAdsInfo(entry, index);
        std::ofstream(CrossAdsManager::GetCachePath(entry), std::ios::binary) << bytes;
    }
    std::string VideoUrl(const std::string& name) const { return server.Url("/video/" + name); }

    struct Finished {
        int id, position;
        std::string error;
    };

    std::unique_ptr<engine::PreferenceStore> store = engine::PreferenceStore::InMemory();
    fs::path dataDir;
    std::atomic<int> videoRequests{0};
    // Read by handlers a test adds; made before the server starts, and kept
    // until it has stopped, so a handler still running at the end reads live
    // values.
    std::atomic<int> inFlight{0};
    /// Where handlers that hold their answer wait; opened before the server stops.
    testhttp::Gate held;
    /// Raised by handlers a test adds.
    std::atomic<bool> answered{false};
    testhttp::Tally parts;
    CrossAds* menuSlot = nullptr;
    CrossAds* winSlot = nullptr;
    std::vector<Finished> finished;
    std::vector<int> revealedIds;
    engine::ScopedConnection downloads, revealed;
    engine::log::Capture log;
    // Last, so it stops (its handlers end) before the state they read goes.
    testhttp::LocalServer server;
};

}  // namespace crossadstest
