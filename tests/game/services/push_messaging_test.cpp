// Push messages from a real long-poll server on 127.0.0.1: subscribing to
// the topic, each message logged field by field, the token made once and
// handed to attribution, and a server that refuses the subscription.
#include "game/services/push_messaging.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>

#include "engine/core/log.h"
#include "engine/resources/resource_paths.h"
#include "game/game_types.h"
#include "game/services/bridge.h"
#include "game/services/event_outbox.h"
#include "game/services/services_manager.h"
#include "tests/support/local_http_server.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;
using engine::log::Level;

// Runs the push client against an in-process HTTP server whose handlers work on other threads, so
// mutex guards the subscription body and status they share with the tests. SetUp writes the
// server's address into a scratch settings file that is found before the source resources. The two
// subscription tests then create the ServicesManager and the Bridge and run frames until an
// expected line is logged. The token test leaves the server alone and calls LoadOrMakeToken
// directly.
class PushMessagingTest : public engine::testing::EngineTest {
protected:
    void SetUp() override {
        RegisterGameTypes();
        root = engine::testing::ScratchPath("push");
        fs::create_directories(root / "Settings");
        engine::ResourcePaths::AddRoot(INKWAY_SOURCE_RESOURCES);
        engine::ResourcePaths::PrependRoot(root.string());
        ServicesEnvironment::Current().pushPollTimeoutMs = 1000;
        ServicesEnvironment::Current().collectorRetryMs = 20;
        server.server.Post("/subscribe",
                           [this](const httplib::Request& req, httplib::Response& res) {
                               std::lock_guard<std::mutex> lock(mutex);
                               subscribeBody = req.body;
                               res.status = subscribeStatus;
                           });
        server.server.Get("/poll", [this](const httplib::Request& req, httplib::Response& res) {
            // Only a poll that has seen nothing yet gets the message; a client that moved on to id
            // 1 asks with another value and falls through to the empty answer. The second array
            // element is a plain string, which the client has to pass over without losing the real
            // message.
            if (req.get_param_value("after") == "0") {
                res.set_content(R"({"messages": [{"id": 1, "from": "/topics/news",
                    "link": "https://inkway.example.com/new",
                    "notification": {"title": "New levels", "body": "Ten more",
                                     "android": {"channel_id": "updates"}},
                    "data": {"level": "41"}}, "not a message"]})",
                                "application/json");
                return;
            }
            // The pause keeps the client from polling in a tight loop, since an empty answer may
            // be followed by the next poll at once.
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            res.status = 204;
        });
        ASSERT_TRUE(server.Start());
        // Written after Start, because the server's address goes into the file, and before any
        // test creates the services that use it.
        std::ofstream(root / "Settings" / "services.json")
            << R"({"storePageUrl": "", "privacyPolicyUrl": "", "pushUrl": ")" << server.Url("")
            << R"("})";
    }
    void TearDown() override {
        EngineTest::TearDown();
        fs::remove_all(root);
    }

    bool RunUntilLogged(std::string_view line) {
        return testhttp::WaitFor([&] {
            // Frames run between the checks because part of the work, such as handing over the
            // token, happens on the main thread.
            engine.Frame();
            return log.Contains(Level::Info, line);
        });
    }

    fs::path root;
    std::mutex mutex;
    std::string subscribeBody;
    int subscribeStatus = 200;
    engine::log::Capture log;
    // Last, so it stops (its handlers end) before the state they read goes.
    testhttp::LocalServer server;
};

TEST_F(PushMessagingTest, SubscribesToTheTopicAndLogsEachMessageFieldByField) {
    ServicesManager* services = ServicesManager::Instance();
    // Set before the first frame runs, so that the subscription carries this topic; the body is
    // checked for it below.
    services->topic = "com.inkway.game";
    Bridge::Instance();
    ASSERT_TRUE(RunUntilLogged(" level: 41"));
    ASSERT_TRUE(RunUntilLogged("SubscribeAsync completed"));
    {
        // The subscribe handler writes the body on the server's thread.
        std::lock_guard<std::mutex> lock(mutex);
        EXPECT_NE(subscribeBody.find("\"topic\":\"com.inkway.game\""), std::string::npos);
    }
    // The message is logged on the push worker, so main-thread lines may fall
    // between its lines: check the message's own lines and their order.
    const std::vector<std::string> expected{"Received a new message",
                                            "title: New levels",
                                            "body: Ten more",
                                            "android channel_id: updates",
                                            "from: /topics/news",
                                            "link: https://inkway.example.com/new",
                                            "data:",
                                            " level: 41"};
    std::vector<std::string> lines;
    for (const auto& e : log.entries())
        if (std::find(expected.begin(), expected.end(), e.message) != expected.end())
            lines.push_back(e.message);
    EXPECT_EQ(lines, expected);
    EXPECT_TRUE(log.Contains(Level::Info, "Received a push registration token"));
    services->outbox()->Flush();
    bool tokenHanded = false;
    // One matching record among the first 100 is enough; other kinds of record may surround it.
    for (const auto& r : services->outbox()->queue().Front(100))
        tokenHanded |= r.kind == EventOutbox::kPushToken && r.payload.size() == 32;
    EXPECT_TRUE(tokenHanded) << "the token reaches attribution on the main thread";
}

TEST_F(PushMessagingTest, ARefusedSubscriptionLogsItsError) {
    {
        // The inner block frees the mutex before the wait below; holding it longer would block the
        // subscribe handler, and the awaited line would not come.
        std::lock_guard<std::mutex> lock(mutex);  // the server's thread reads it
        subscribeStatus = 403;
    }
    ServicesManager::Instance();
    Bridge::Instance();
    ASSERT_TRUE(RunUntilLogged("SubscribeAsync encounted an error."));
    EXPECT_TRUE(log.Contains(Level::Info, "answer 403"));
}

TEST_F(PushMessagingTest, TheTokenIsMadeOnceAndKept) {
    // SetUp creates only Settings under the scratch root, so the first call also has to cope with
    // a data folder that nobody here has made.
    const std::string first = PushMessaging::LoadOrMakeToken(root / "data");
    EXPECT_EQ(first.size(), 32u);
    EXPECT_EQ(PushMessaging::LoadOrMakeToken(root / "data"), first);
    EXPECT_NE(PushMessaging::LoadOrMakeToken({}), first) << "no folder: a token for the run";
}

}  // namespace
