// The remote configuration fetched by ServicesManager from a real server on
// 127.0.0.1: what each real outcome logs, the keys of a good answer, and the
// defaults that hold before and without a fetch.
#include "game/services/remote_config.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>

#include "engine/core/log.h"
#include "engine/resources/resource_paths.h"
#include "game/game_types.h"
#include "game/services/bridge.h"
#include "game/services/services_manager.h"
#include "tests/support/local_http_server.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;
using engine::log::Level;

class RemoteConfigTest : public engine::testing::EngineTest {
protected:
    void SetUp() override {
        RegisterGameTypes();
        root = engine::testing::ScratchPath("remote");
        fs::create_directories(root / "Settings");
        engine::ResourcePaths::AddRoot(INKWAY_SOURCE_RESOURCES);
        // This test's settings come before the game's.
        engine::ResourcePaths::PrependRoot(root.string());
        ServicesEnvironment::Current().fetchTimeoutMs = 400;
        server.server.Get("/config", [this](const httplib::Request&, httplib::Response& res) {
            const Answer answer = CurrentAnswer();
            if (answer.held) slowAnswers.Pass();
            res.status = answer.status;
            for (const auto& [name, value] : answer.headers) res.set_header(name, value);
            res.set_content(answer.body, "application/json");
        });
        ASSERT_TRUE(server.Start());
    }
    void TearDown() override {
        EngineTest::TearDown();
        slowAnswers.Open();
        fs::remove_all(root);
    }

    void UseAddress(const std::string& url) {
        std::ofstream(root / "Settings" / "services.json")
            << R"({"storePageUrl": "", "privacyPolicyUrl": "", "remoteConfigUrl": ")" << url
            << R"("})";
    }
    /// Starts the services in `run`, lets the fetch end and runs the frames
    /// that hand its outcome to the main thread and activate it.
    static ServicesManager* FetchIn(engine::Engine& run) {
        ServicesManager* services = ServicesManager::Instance();
        Bridge::Instance();
        run.Frame();  // the dependency check passes and the fetch starts
        services->remoteConfig().WaitForFetch();
        run.Frame();  // the outcome is logged
        run.Frame();  // the fetched values are activated
        return services;
    }

    /// What the server answers; a slow answer of an earlier case may still
    /// be read on the server's thread while the next case sets its own.
    struct Answer {
        int status = 200;
        bool held = false;  ///< Answered only once the test is over.
        std::string body;
        std::vector<std::pair<std::string, std::string>> headers;
    };
    void SetAnswer(Answer next) {
        std::lock_guard<std::mutex> lock(answerMutex);
        answer = std::move(next);
    }
    Answer CurrentAnswer() {
        std::lock_guard<std::mutex> lock(answerMutex);
        return answer;
    }

    fs::path root;
    std::mutex answerMutex;
    Answer answer;
    testhttp::Gate slowAnswers;
    std::atomic<bool> answered{false};
    engine::log::Capture log;
    // Last, so it stops (its handlers end) before the state they read goes.
    testhttp::LocalServer server;
};

TEST_F(RemoteConfigTest, AGoodAnswerIsActivatedAndEveryKeyLoggedInTheServersOrder) {
    SetAnswer({.body = R"({"zeta": "last?", "ad_inhouse": "1-A-B-First;2-C-D-Second", "n": 3})"});
    UseAddress(server.Url("/config"));
    FetchIn(engine);
    EXPECT_TRUE(
        log.ContainsFragment(Level::Info, "Remote data loaded and ready (last fetch time "));
    EXPECT_TRUE(log.Contains(Level::Info, "Fetch completed successfully!"));
    EXPECT_TRUE(log.Contains(Level::Info, "key: zeta - last?"));
    EXPECT_TRUE(log.Contains(Level::Info, "key: ad_inhouse - 1-A-B-First;2-C-D-Second"));
    EXPECT_TRUE(log.Contains(Level::Info, "key: n - 3"));
    EXPECT_EQ(ServicesManager::instance->crossAdsValue, "1-A-B-First;2-C-D-Second");
    EXPECT_EQ(ServicesManager::instance->remoteConfig().Keys(),
              (std::vector<std::string>{"zeta", "ad_inhouse", "n"}));
}

TEST_F(RemoteConfigTest, FailedFetchesLogTheirOutcomeAndKeepTheDefaults) {
    struct Case {
        const char* what;
        int status;
        bool held;
        std::string body;
        std::vector<std::pair<std::string, std::string>> headers;
        bool refused;
        const char* line;
    };
    const Case cases[] = {
        {"429 with Retry-After",
         429,
         false,
         "",
         {{"Retry-After", "120"}},
         false,
         "Fetch throttled until "},
        {"429 with a Retry-After past any date",
         429,
         false,
         "",
         {{"Retry-After", "99999999999999"}},
         false,
         "Fetch throttled until "},
        {"500", 500, false, "{}", {}, false, "Fetch failed for unknown reason"},
        {"404", 404, false, "", {}, false, "Fetch failed for unknown reason"},
        {"no answer within the timeout",
         200,
         true,
         "{}",
         {},
         false,
         "Fetch failed for unknown reason"},
        {"not an object", 200, false, "[1,2]", {}, false, "Fetch failed for unknown reason"},
        {"nested 100,000 deep, under the size cap",
         200,
         false,
         R"({"deep": )" + std::string(100000, '[') + std::string(100000, ']') + "}",
         {},
         false,
         "Fetch failed for unknown reason"},
        {"cut short",
         200,
         false,
         R"({"ad_inhouse": "1-A)",
         {},
         false,
         "Fetch failed for unknown reason"},
        {"huge body",
         200,
         false,
         std::string(2 << 20, ' '),
         {},
         false,
         "Fetch failed for unknown reason"},
        {"redirect elsewhere",
         302,
         false,
         "",
         {{"Location", "file:///etc/passwd"}},
         false,
         "Fetch failed for unknown reason"},
        {"refused", 200, false, "", {}, true, "Fetch failed for unknown reason"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetAnswer({c.status, c.held, c.body, c.headers});
        std::string url = server.Url("/config");
        if (c.refused) {
            slowAnswers.Open();  // the held answer ends before its server stops
            server.Stop();
        }
        UseAddress(url);
        {
            engine::Engine run;  // one run per case: the fetch happens once per run
            log.Clear();
            FetchIn(run);
            EXPECT_TRUE(log.ContainsFragment(Level::Info, c.line));
            EXPECT_TRUE(log.Contains(Level::Info, "Fetch encountered an error."));
            EXPECT_FALSE(log.ContainsFragment(Level::Info, "key: "));
            EXPECT_EQ(ServicesManager::instance->remoteConfig().GetString("ad_inhouse"), "");
            EXPECT_EQ(ServicesManager::instance->crossAdsValue, "");
            run.scene().DestroyAll();
        }
    }
}

TEST_F(RemoteConfigTest, TheDefaultIsRegisteredBeforeTheFetchAndListedWhenTheServerLeavesItOut) {
    testhttp::Gate& gate = slowAnswers;
    server.server.Get("/held", [&](const httplib::Request&, httplib::Response& res) {
        gate.Pass();
        res.set_content(R"({"other": "x"})", "application/json");
    });
    UseAddress(server.Url("/held"));
    ServicesManager* services = ServicesManager::Instance();
    Bridge::Instance();
    engine.Frame();
    gate.WaitForArrivals(1);
    EXPECT_EQ(services->remoteConfig().info().status, RemoteConfig::FetchStatus::Pending);
    EXPECT_EQ(services->remoteConfig().Keys(), (std::vector<std::string>{"ad_inhouse"}))
        << "the default is known while the fetch is pending";
    gate.Open();
    services->remoteConfig().WaitForFetch();
    engine.Frame();
    engine.Frame();
    EXPECT_EQ(services->remoteConfig().Keys(), (std::vector<std::string>{"other", "ad_inhouse"}));
    EXPECT_TRUE(log.Contains(Level::Info, "key: ad_inhouse - "));
    EXPECT_EQ(services->crossAdsValue, "") << "an empty default is not handed on";
}

TEST_F(RemoteConfigTest, QuittingDoesNotWaitForAServerThatNeverAnswers) {
    // The fetch may take ten minutes; the server holds it until the game is gone.
    ServicesEnvironment::Current().fetchTimeoutMs = 600000;
    testhttp::Gate& gate = slowAnswers;
    server.server.Get("/hung", [&](const httplib::Request&, httplib::Response& res) {
        gate.Pass();
        answered = true;
        res.set_content("{}", "application/json");
    });
    UseAddress(server.Url("/hung"));
    ServicesManager::Instance();
    Bridge::Instance();
    engine.Frame();
    gate.WaitForArrivals(1);
    scene().DestroyAll();  // quitting: the fetch's thread is stopped and joined
    EXPECT_FALSE(answered) << "quitting waited for the server";
    gate.Open();
}

}  // namespace
