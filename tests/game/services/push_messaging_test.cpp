// Push messages from a real long-poll server on 127.0.0.1: subscribing to
// the topic, each message logged field by field and once per id, the token
// made once and handed to attribution on the main thread, the gaps between
// polls on the services' clock, and hostile answers and token files.
#include "game/services/push_messaging.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <string>
#include <thread>

#include "engine/core/log.h"
#include "engine/resources/resource_paths.h"
#include "game/game_types.h"
#include "game/services/attribution.h"
#include "game/services/bridge.h"
#include "game/services/event_outbox.h"
#include "game/services/service_clock.h"
#include "game/services/services_manager.h"
#include "tests/support/local_http_server.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;
using engine::log::Level;

// The bare string after the object is a well-formed JSON value of the wrong type. It has to be
// skipped without losing the object before it.
constexpr const char* kFullMessage = R"({"messages": [{"id": 1, "from": "/topics/news",
    "link": "https://inkway.example.com/new",
    "notification": {"title": "New levels", "body": "Ten more",
                     "android": {"channel_id": "updates"}},
    "data": {"level": "41"}}, "not a message"]})";

// The test's thread and the server's handlers share the fixture's state: subscribeBody,
// pollQueries, answers and subscribeStatus are read and written under `mutex`, while the gate
// pointer is atomic.
class PushMessagingTest : public engine::testing::EngineTest {
protected:
    void SetUp() override {
        RegisterGameTypes();
        root = engine::testing::ScratchPath("push");
        fs::remove_all(root);
        // std::ofstream creates no folders, so Settings has to exist before services.json is
        // written below.
        fs::create_directories(root / "Settings");
        engine::ResourcePaths::AddRoot(INKWAY_SOURCE_RESOURCES);
        // Prepended, so this test's services.json is found ahead of the one in the game's
        // resources.
        engine::ResourcePaths::PrependRoot(root.string());
        // Short waits keep the tests quick. A test that measures the retry pause sets its own
        // value before it starts the services.
        ServicesEnvironment::Current().pushPollTimeoutMs = 1000;
        ServicesEnvironment::Current().collectorRetryMs = 20;
        server.server.Post("/subscribe",
                           [this](const httplib::Request& req, httplib::Response& res) {
                               // The gate is passed before the mutex is taken. A subscription held
                               // here would otherwise keep the lock, and the poll handler and
                               // Answer() would block with it.
                               if (testhttp::Gate* gate = subscribeGate.load()) gate->Pass();
                               std::lock_guard<std::mutex> lock(mutex);
                               subscribeBody = req.body;
                               res.status = subscribeStatus;
                           });
        server.server.Get("/poll", [this](const httplib::Request& req, httplib::Response& res) {
            std::string body;
            {
                std::lock_guard<std::mutex> lock(mutex);
                pollQueries.push_back(req.get_param_value("token"));
                if (!answers.empty()) {
                    body = answers.front();
                    // With answers {A, B} the first poll gets A, and the second and later ones get
                    // B, because the last entry is never erased. An empty list leaves `body`
                    // empty, which becomes a 204.
                    if (answers.size() > 1) answers.erase(answers.begin());
                }
            }
            if (body.empty()) {
                res.status = 204;
            } else {
                res.set_content(body, "application/json");
            }
            // Counted last, when the query is recorded and the answer chosen. The handler has not
            // returned yet, so a count of n does not mean that the client has read answer n.
            polls.Add();
        });
        ASSERT_TRUE(server.Start());
        std::ofstream(root / "Settings" / "services.json")
            << R"({"storePageUrl": "", "privacyPolicyUrl": "", "pushUrl": ")" << server.Url("")
            << R"("})";
    }
    void TearDown() override {
        EngineTest::TearDown();
        // A test that stops early on a failed assertion may leave a handler waiting at the gate.
        // Opening it lets that handler end, so that stopping the server does not hang on it.
        held.Open();
        fs::remove_all(root);
    }

    /// The poll answers in turn; the last one is repeated (empty: 204).
    void Answer(std::vector<std::string> bodies) {
        std::lock_guard<std::mutex> lock(mutex);
        answers = std::move(bodies);
    }
    // The topic is set before the first frame, in which the services start and the push worker
    // subscribes with it.
    ServicesManager* StartServices(const std::string& topic = "com.inkway.game") {
        ServicesManager* services = ServicesManager::Instance();
        services->topic = topic;
        Bridge::Instance();
        return services;
    }
    /// Runs frames until the server has answered `n` polls. A poll's
    /// messages are logged before the next poll is sent.
    void RunUntilPolls(int n) {
        while (polls.count() < n) engine.Frame();
    }
    // Reads the clock in the services' environment rather than the system's, so that measured gaps
    // are in the same time the services wait in. Only differences between two readings are used.
    double ServicesSeconds() const {
        return std::chrono::duration<double>(
                   ServicesEnvironment::Current().clock->Now().time_since_epoch())
            .count();
    }

    fs::path root;
    std::mutex mutex;
    std::string subscribeBody;
    std::vector<std::string> pollQueries;
    std::vector<std::string> answers;
    int subscribeStatus = 200;
    // Null lets a subscription through at once. A test points it at a gate before starting the
    // services.
    std::atomic<testhttp::Gate*> subscribeGate{nullptr};
    testhttp::Tally polls;
    testhttp::Gate held;
    engine::log::Capture log;
    // Last, so it stops (its handlers end) before the state they read goes.
    testhttp::LocalServer server;
};

TEST_F(PushMessagingTest, SubscribesToTheTopicAndLogsEachMessageFieldByField) {
    // The message comes with the first poll, and every later poll gets a 204, so each expected
    // line can occur once.
    Answer({kFullMessage, ""});
    ServicesManager* services = StartServices();
    // The second poll shows that the first answer has been handled: its messages are logged before
    // the next poll goes out.
    RunUntilPolls(2);
    engine.Frame();
    EXPECT_TRUE(log.Contains(Level::Info, "SubscribeAsync completed"));
    {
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
    // Keeps the log's own order and any repeats, so a missing, doubled or misplaced line makes the
    // comparison fail.
    std::vector<std::string> lines;
    for (const auto& e : log.entries())
        if (std::find(expected.begin(), expected.end(), e.message) != expected.end())
            lines.push_back(e.message);
    EXPECT_EQ(lines, expected);
    EXPECT_TRUE(log.Contains(Level::Info, "Received a push registration token"));
    // Flushed first, so that records still on their way are in the queue when it is read.
    services->outbox()->Flush();
    bool tokenHanded = false;
    for (const auto& r : services->outbox()->queue().Front(100))
        tokenHanded |= r.kind == EventOutbox::kPushToken && r.payload.size() == 32;
    EXPECT_TRUE(tokenHanded) << "the token reaches attribution";
}

TEST_F(PushMessagingTest, TheTokenReachesAttributionOnTheMainThread) {
    // Stands in for the real attribution and notes each token with the thread that set it. The
    // vectors have no lock, since the call is expected on the test's own thread.
    class ThreadOfToken : public AttributionService {
    public:
        void TrackEvent(std::string_view) override {}
        void TrackAdRevenue(const AdRevenueRecord&) override {}
        void SetPushToken(std::string_view token) override {
            tokens.emplace_back(token);
            threads.push_back(std::this_thread::get_id());
        }
        std::vector<std::string> tokens;
        std::vector<std::thread::id> threads;
    } attribution;
    testhttp::Gate& subscribing = held;
    // Set before the services start, so the first subscription request already finds the gate.
    subscribeGate = &subscribing;
    StartServices();
    engine.Frame();  // the services start; the push worker waits at the gate
    // Once the request has arrived, the worker is stuck waiting for its answer. That leaves time
    // to swap the attribution before the token is handed over.
    subscribing.WaitForArrivals(1);
    Bridge::instance->attribution = &attribution;  // in place of the outbox
    subscribing.Open();
    // Waits without running frames, unlike RunUntilPolls. A frame here would deliver the token,
    // and the check that nothing has been set yet could not hold.
    polls.WaitFor(1);  // the token was handed over before this poll
    EXPECT_TRUE(attribution.tokens.empty()) << "handed over, not set from the worker";
    engine.Frame();
    ASSERT_EQ(attribution.tokens.size(), 1u);
    EXPECT_TRUE(PushMessaging::IsToken(attribution.tokens[0]));
    EXPECT_EQ(attribution.threads[0], std::this_thread::get_id());
    // `attribution` is a local of this test, while the Bridge lives on until TearDown, so the
    // pointer is cleared before the object goes.
    Bridge::instance->attribution = nullptr;
}

TEST_F(PushMessagingTest, PollsKeepTheirDistanceHoweverFastTheServerAnswers) {
    Answer({""});  // 204 at once, every time
    StartServices();
    RunUntilPolls(1);
    // Read after poll 1 has been seen. Polls 2, 3 and 4 then add three gaps, at least 6 seconds in
    // all.
    const double first = ServicesSeconds();
    RunUntilPolls(4);
    EXPECT_GE(ServicesSeconds() - first, 3 * 2.0) << "three gaps of two seconds";
    // One poll more than the four waited for is allowed, as another may be answered before the
    // count is read.
    EXPECT_LE(polls.count(), 5);
}

TEST_F(PushMessagingTest, AFailingServerIsAskedLessAndLessOften) {
    Answer({"not json"});
    // A base of one second makes the growth measurable: the pause doubles with each failure, so
    // the gaps are at least 1, 2 and 4 seconds.
    ServicesEnvironment::Current().collectorRetryMs = 1000;
    StartServices();
    RunUntilPolls(1);
    double last = ServicesSeconds();
    std::vector<double> gaps;
    for (int n = 2; n <= 4; ++n) {
        // Polls 2, 3 and 4 fill gaps[0], gaps[1] and gaps[2], each measured from the moment the
        // previous poll was seen.
        RunUntilPolls(n);
        gaps.push_back(ServicesSeconds() - last);
        last = ServicesSeconds();
    }
    EXPECT_GE(gaps[0], 1.0);
    EXPECT_GE(gaps[1], 2.0);
    EXPECT_GE(gaps[2], 4.0);
}

TEST_F(PushMessagingTest, EachMessageIdIsDeliveredOnceAndHostileAnswersAreSurvived) {
    // The brackets balance, so the text is well-formed JSON and its depth is the one reason to
    // refuse it. A parser that recurses without a limit could run out of stack here.
    const std::string deep = R"({"messages": [{"id": 2, "data": {"x": )" +
                             std::string(100000, '[') + std::string(100000, ']') + "}}]}";
    // Poll 1 gets the deep answer, poll 2 brings id 5, and polls from the third on repeat id 5
    // beside id 6 and the unusable ids: negative, absent, and 2^64 - 1, which does not fit a
    // signed 64-bit integer.
    Answer({deep, R"({"messages": [{"id": 5, "notification": {"title": "once"}}]})",
            R"({"messages": [{"id": 5, "notification": {"title": "once"}},
                             {"id": -1, "notification": {"title": "no id"}},
                             {"notification": {"title": "no id"}},
                             {"id": 18446744073709551615, "notification": {"title": "no id"}},
                             {"id": 6, "notification": {"title": "next"}}]})"});
    StartServices();
    // By the fifth poll the third answer has been handled at least twice, for polls 3 and 4. Id 6
    // was therefore offered again too, and its count of one also shows that repeats are dropped.
    RunUntilPolls(5);
    size_t once = 0, next = 0;
    for (const auto& e : log.entries()) {
        once += e.message == "title: once";
        next += e.message == "title: next";
    }
    EXPECT_EQ(once, 1u) << "a repeated id is delivered once";
    EXPECT_EQ(next, 1u);
    EXPECT_FALSE(log.Contains(Level::Info, "title: no id"));
    EXPECT_FALSE(log.ContainsFragment(Level::Info, " x: ")) << "the deep answer is refused";
}

TEST_F(PushMessagingTest, ARefusedSubscriptionLogsItsError) {
    {
        std::lock_guard<std::mutex> lock(mutex);  // the server's thread reads it
        subscribeStatus = 403;
    }
    StartServices();
    // This returns only if the worker goes on to poll after the 403, so a refused subscription
    // must not end the polling.
    RunUntilPolls(1);
    engine.Frame();
    EXPECT_TRUE(log.Contains(Level::Info, "SubscribeAsync encounted an error."));
    EXPECT_TRUE(log.Contains(Level::Info, "answer 403"));
}

TEST_F(PushMessagingTest, AStoredTokenThatIsNotOneTheGameWritesIsReplaced) {
    const fs::path data = root / "data";
    ServicesEnvironment::Current().dataDir = data;
    fs::create_directories(data);
    // The length is right and the characters are wrong, so checking the size alone would accept
    // this token.
    std::ofstream(data / "push_token", std::ios::binary) << std::string(32, '\xff') << "\n";
    // The byte 0xff is not valid UTF-8. The subscription must still be built and sent with such a
    // topic.
    StartServices("com.inkway.game\xff");
    RunUntilPolls(1);
    std::ifstream in(data / "push_token");
    const std::string stored((std::istreambuf_iterator<char>(in)), {});
    // 32 characters of token and the newline after it.
    ASSERT_EQ(stored.size(), 33u);
    EXPECT_TRUE(PushMessaging::IsToken(stored.substr(0, 32)));
    // The worker keeps polling while these checks run, so the handlers may still be writing. The
    // same new token must be in the file, the subscription and the first poll.
    std::lock_guard<std::mutex> lock(mutex);
    EXPECT_NE(subscribeBody.find(stored.substr(0, 32)), std::string::npos);
    EXPECT_EQ(pollQueries.at(0), stored.substr(0, 32));
}

TEST_F(PushMessagingTest, TheTokenIsMadeOnceAndKeptWhenItIsTheGamesOwn) {
    const fs::path data = root / "data";
    // `data` does not exist yet. The second call can return the same token only if the first one
    // created the folder and stored it there.
    const std::string first = PushMessaging::LoadOrMakeToken(data);
    EXPECT_TRUE(PushMessaging::IsToken(first));
    EXPECT_EQ(PushMessaging::LoadOrMakeToken(data), first);
    EXPECT_NE(PushMessaging::LoadOrMakeToken({}), first) << "no folder: a token for the run";
    // In order: 31 characters instead of 32, upper-case digits, a final g that is not a hex digit,
    // 32 NUL bytes, and characters that have a meaning of their own in a URL.
    for (const std::string stored : {std::string("0123456789abcdef0123456789abcde"),
                                     std::string("0123456789ABCDEF0123456789ABCDEF"),
                                     std::string("0123456789abcdef0123456789abcdeg"),
                                     std::string(32, '\0'), std::string("a&b=c/d e")}) {
        SCOPED_TRACE(stored);
        std::ofstream(data / "push_token", std::ios::binary) << stored << "\n";
        const std::string made = PushMessaging::LoadOrMakeToken(data);
        EXPECT_TRUE(PushMessaging::IsToken(made));
        // The replacement must be written over the bad file. If it were only returned, this second
        // call would make another one.
        EXPECT_EQ(PushMessaging::LoadOrMakeToken(data), made);
    }
}

}  // namespace
