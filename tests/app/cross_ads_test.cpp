// The cross-promotion panel in the real game against a local server: a run
// fills the cache from the remote configuration, the next run downloads
// nothing and shows a cached video on the main menu and then on the win
// screen, and a game killed in the middle of a download leaves no cache file.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <mutex>
#include <thread>

#include "engine/core/context.h"
#include "engine/prefs/preference_store.h"
#include "engine/resources/resource_paths.h"
#include "engine/ui/text.h"
#include "engine/video/video_player.h"
#include "game/endless/endless.h"
#include "game/events/game_events.h"
#include "game/progress/local_storage.h"
#include "game/services/cross_ads_manager.h"
#include "game/services/cross_ads_panel.h"
#include "game/services/services_manager.h"
#include "tests/app/app_fixture.h"
#include "tests/support/local_http_server.h"

namespace apptest {
namespace {

namespace fs = std::filesystem;

class CrossAdsAppTest : public AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        server.server.Get("/config", [this](const httplib::Request&, httplib::Response& res) {
            res.set_content(nlohmann::json{{"ad_inhouse", Value()}}.dump(), "application/json");
        });
        server.server.Get(R"(/video/(\w+))",
                          [this](const httplib::Request& req, httplib::Response& res) {
                              ++videoRequests;
                              res.set_content(Clip(req.matches[1].str()), "video/mp4");
                          });
        server.server.Get("/trickle", [this](const httplib::Request&, httplib::Response& res) {
            // A first part larger than a file buffer, then a trickle.
            res.set_chunked_content_provider(
                "video/mp4", [this](size_t offset, httplib::DataSink& sink) {
                    if (offset == 0) {
                        const std::string first(64 * 1024, 'v');
                        sink.write(first.data(), first.size());
                        return true;
                    }
                    for (int i = 0; i < 20 && !stopping; ++i)
                        std::this_thread::sleep_for(std::chrono::milliseconds(10));
                    sink.write("part", 4);
                    return !stopping.load();
                });
        });
        ASSERT_TRUE(server.Start());
        SetValue("1-" + server.Url("/video/one") + "-https://games.example/one-First;2-" +
                 server.Url("/video/two") + "-https://games.example/two-Second");
        // This test's settings come before the game's.
        settingsRoot = dir / "settings";
        fs::create_directories(settingsRoot / "Settings");
        std::ofstream(settingsRoot / "Settings" / "services.json")
            << R"({"storePageUrl": "", "privacyPolicyUrl": "", "remoteConfigUrl": ")"
            << server.Url("/config") << R"("})";
        engine::ResourcePaths::PrependRoot(settingsRoot.string());
        downloads = game_events::crossAdsDownloaded.Connect(
            [this](const game_events::CrossAdsDownloaded& e) {
                if (e.error.empty()) ++downloaded;
            });
        reveals = game_events::crossAdsRevealed.Connect(
            [this](const game_events::CrossAdsRevealed&) { ++revealed; });
    }
    void TearDown() override {
        stopping = true;
        AppTest::TearDown();
        server.Stop();
    }

    static std::string ReadAll(const fs::path& file) {
        std::ifstream in(file, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    /// The game's house videos stand for the promoted games' ("one", "two").
    static std::string Clip(const std::string& name) {
        const fs::path videos = fs::path(INKWAY_BUILD_RESOURCES) / "Videos";
        return ReadAll(videos / (name == "one" ? "house_bounce.mp4" : "house_logo.mp4"));
    }
    /// Runs frames until `done` holds or `seconds` of real time pass (the
    /// server answers in real time, whatever the virtual clock says).
    template <typename Done>
    bool RunForReal(Done done, double seconds = 5.0) {
        return testhttp::WaitFor(
            [&] {
                app->Frame();
                return done();
            },
            seconds);
    }
    /// The container the one panel is in.
    const engine::Transform* PanelPlace() const {
        CrossAdsManager* manager = CrossAdsManager::instance.get();
        return manager && manager->crossAdsPanel ? manager->crossAdsPanel->transform().parent()
                                                 : nullptr;
    }
    static const engine::Transform* PlaceOf(const engine::Ref<CrossAds>& slot) {
        return slot ? &slot->transform() : nullptr;
    }

    /// The remote list the server answers, read on the server's thread.
    void SetValue(std::string next) {
        std::lock_guard<std::mutex> lock(valueMutex);
        value = std::move(next);
    }
    std::string Value() {
        std::lock_guard<std::mutex> lock(valueMutex);
        return value;
    }

    std::mutex valueMutex;
    std::string value;
    fs::path settingsRoot;
    std::atomic<int> videoRequests{0};
    std::atomic<bool> stopping{false};
    int downloaded = 0;
    int revealed = 0;
    engine::ScopedConnection downloads, reveals;
    // Last, so it stops (its handlers end) before the state they read goes.
    testhttp::LocalServer server;
};

TEST_F(CrossAdsAppTest, TheNextRunDownloadsNothingAndShowsTheCacheOnTheMenuThenTheWinScreen) {
    Start();
    ASSERT_TRUE(RunForReal([&] { return downloaded == 2; }));
    const fs::path data = options.dataDir;
    EXPECT_EQ(CrossAdsManager::CrossAdsTotal(), 2);
    EXPECT_EQ(ReadAll(data / "cache1.mp4"), Clip("one"));
    EXPECT_EQ(ReadAll(data / "cache2.mp4"), Clip("two"));
    app.reset();

    videoRequests = 0;
    revealed = 0;
    Start();
    // The second start keeps the main menu, which shows the panel 0.5 s in.
    ASSERT_TRUE(RunForReal([&] { return revealed == 1; }));
    ASSERT_TRUE(Shown(mainMenu()));
    EXPECT_EQ(PanelPlace(), PlaceOf(mainMenu()->crossAds));
    EXPECT_TRUE(CrossAdsManager::instance->videoPlayer->isPlaying());
    const std::string name = CrossAdsManager::instance->textGameName->text();
    EXPECT_TRUE(name == "First" || name == "Second") << name;

    // The fetched list is the one cached: nothing is downloaded again.
    ASSERT_TRUE(
        RunForReal([&] { return CrossAdsManager::instance->listCrossAdsInfo.size() == 2; }));
    for (int i = 0; i < 30; ++i) app->Frame();
    EXPECT_EQ(videoRequests, 0);
    EXPECT_EQ(downloaded, 2);

    mainMenu()->OnClose();
    win()->OnOpen();
    EXPECT_EQ(PanelPlace(), PlaceOf(win()->crossAds));
    ASSERT_TRUE(RunUntil([&] { return revealed == 2; }, 2.0f));
    EXPECT_TRUE(CrossAdsManager::instance->crossAdsPanel->gameObject()->activeInHierarchy());
}

TEST_F(CrossAdsAppTest, AStartThatLeavesTheMenuAtOnceDoesNotPutThePanelInIt) {
    struct Case {
        const char* what;
        bool firstOpen;
        bool passedAll;
        bool onEndless;
    };
    for (const Case& c : {Case{"first start: into level 1", true, false, false},
                          Case{"every level passed: the endless screen", false, true, true}}) {
        SCOPED_TRACE(c.what);
        app.reset();
        fs::remove_all(options.dataDir);
        {
            // What an earlier run left: one cached entry and the progress.
            engine::Context earlier;
            auto store = engine::PreferenceStore::Open(options.dataDir);
            engine::prefs::Install(store.get());
            ServicesEnvironment::Current().dataDir = options.dataDir;
            const CrossAdsInfo entry{1, server.Url("/video/one"), "https://games.example/one",
                                     "First"};
            CrossAdsManager::SaveCrossAdsInfo(entry, 0);
            CrossAdsManager::SetCrossAdsTotal(1);
            LocalStorage::SetFirstOpen(c.firstOpen);
            LocalStorage::SetIsPassedAllLevel(c.passedAll);
            if (c.passedAll) LocalStorage::SetCurrentLevelID(LocalStorage::TotalLevel());
            std::ofstream(CrossAdsManager::GetCachePath(entry), std::ios::binary) << Clip("one");
            engine::prefs::Install(nullptr);
        }
        revealed = 0;
        Start();
        RunUntil([] { return false; }, 1.5f);
        EXPECT_FALSE(Shown(mainMenu()));
        EXPECT_NE(PanelPlace(), PlaceOf(mainMenu()->crossAds));
        const auto* endless = dynamic_cast<Endless*>(UIController::instance->endless.get());
        ASSERT_NE(endless, nullptr);
        EXPECT_EQ(PanelPlace() == PlaceOf(endless->crossAds), c.onEndless)
            << (PanelPlace() ? PanelPlace()->gameObject()->name() : "none");
        EXPECT_EQ(revealed, c.onEndless ? 1 : 0);
    }
}

TEST_F(CrossAdsAppTest, AGameKilledInTheMiddleOfADownloadLeavesNoCacheFile) {
    SetValue("1-" + server.Url("/trickle") + "-https://games.example/one-First");
    const fs::path data = options.dataDir;
    fs::create_directories(data);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        setenv("INKWAY_RESOURCES", settingsRoot.c_str(), 1);
        const std::string dataArg = data.string();
        execl(INKWAY_GAME_BINARY, INKWAY_GAME_BINARY, "--headless", "--log-level", "off",
              "--data-dir", dataArg.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    auto partial = [&] {
        for (const auto& entry : fs::directory_iterator(data))
            if (entry.path().filename().string().starts_with("cache1.mp4.") &&
                fs::file_size(entry.path()) > 0)
                return true;
        return false;
    };
    const bool downloading = testhttp::WaitFor(partial, 10.0);
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(downloading) << "the game never started the download";
    EXPECT_FALSE(fs::exists(data / "cache1.mp4"));

    // The next start clears what the killed one left and fetches it whole.
    SetValue("1-" + server.Url("/video/one") + "-https://games.example/one-First");
    Start();
    ASSERT_TRUE(RunForReal([&] { return downloaded == 1; }));
    std::vector<std::string> cacheFiles;
    for (const auto& entry : fs::directory_iterator(data))
        if (entry.path().filename().string().starts_with("cache"))
            cacheFiles.push_back(entry.path().filename().string());
    EXPECT_EQ(cacheFiles, std::vector<std::string>{"cache1.mp4"});
    EXPECT_EQ(ReadAll(data / "cache1.mp4"), Clip("one"));
}

}  // namespace
}  // namespace apptest
