// The event outbox against a real collector on 127.0.0.1: delivery in
// batches, a collector that is down then recovers (nothing lost, each id
// once), events of an earlier run delivered by the next, and a data folder
// that cannot hold the outbox.
#include "game/services/event_outbox.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "game/services/service_clock.h"
#include "tests/support/local_http_server.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;

/// A collector that keeps every event it receives once per id (counting
/// repeats) and answers with `failStatus` while it is not 0, as if the
/// events had arrived but the answer had been lost.
class Collector {
public:
    Collector() {
        server.server.Post("/events", [this](const httplib::Request& req, httplib::Response& res) {
            std::lock_guard<std::mutex> lock(mutex);
            ++posts;
            const nlohmann::json body = nlohmann::json::parse(req.body);
            for (const auto& e : body.at("events")) {
                const std::string id = e.at("id");
                ++timesSeen[id];
                if (timesSeen[id] == 1)
                    names.push_back(e.at("kind").get<std::string>() + ":" +
                                    e.at("name").get<std::string>());
            }
            res.status = failStatus != 0 ? failStatus : 200;
            posted.Add();
        });
    }
    /// Blocks until the collector has been posted `n` batches.
    void WaitForPosts(int n) { posted.WaitFor(n); }
    std::vector<std::string> Names() {
        std::lock_guard<std::mutex> lock(mutex);
        return names;
    }
    int Posts() {
        std::lock_guard<std::mutex> lock(mutex);
        return posts;
    }

    std::mutex mutex;
    int failStatus = 0;
    int posts = 0;
    std::map<std::string, int> timesSeen;
    std::vector<std::string> names;
    testhttp::Tally posted;
    // Last, so it stops (its handlers end) before the state they read goes.
    testhttp::LocalServer server;
};

class EventOutboxTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = engine::testing::ScratchPath("outbox");
        fs::remove_all(dir);
    }
    void TearDown() override { fs::remove_all(dir); }

    EventOutbox::Options To(const std::string& url) {
        EventOutbox::Options options;
        options.collectorUrl = url;
        options.retryDelay = std::chrono::milliseconds(20);
        options.timeoutMs = 1000;
        options.clock = clock;
        return options;
    }
    /// Waits for the outbox to have removed every event it posted: the
    /// removal follows the collector's answer at once.
    static void WaitUntilEmpty(const EventOutbox& outbox) {
        while (outbox.queue().Count() != 0) std::this_thread::yield();
    }

    std::shared_ptr<ServiceClock> clock = ServiceClock::Driven();

    fs::path dir;
    std::string error;
};

TEST_F(EventOutboxTest, EventsReachTheCollectorInOrderAndLeaveTheOutbox) {
    Collector collector;
    ASSERT_TRUE(collector.server.Start());
    EventOutbox outbox;
    ASSERT_TRUE(outbox.Open(dir, To(collector.server.Url("/events")), error)) << error;
    outbox.LogEvent("LevelLoaded_07");
    outbox.TrackEvent("k3v9qa");
    outbox.LogEvent("Hint_03");
    while (collector.Names().size() < 3) collector.WaitForPosts(collector.posted.count() + 1);
    EXPECT_EQ(collector.Names(),
              (std::vector<std::string>{"analytics:LevelLoaded_07", "attribution:k3v9qa",
                                        "analytics:Hint_03"}));
    WaitUntilEmpty(outbox);
}

TEST_F(EventOutboxTest, ACollectorDownThenFailingLosesNothingAndResendsTheSameIds) {
    Collector collector;
    ASSERT_TRUE(collector.server.Start());
    const int port = collector.server.port();
    collector.server.Stop();  // refused from here on
    {
        EventOutbox outbox;
        ASSERT_TRUE(
            outbox.Open(dir, To("http://127.0.0.1:" + std::to_string(port) + "/events"), error));
        for (int i = 0; i < 5; ++i) outbox.LogEvent("E" + std::to_string(i));
        outbox.Flush();
        EXPECT_EQ(outbox.queue().Count(), 5);
    }
    // Back up, but failing with 500 for a while: the batch is sent again.
    Collector back;
    back.failStatus = 500;
    ASSERT_TRUE(back.server.Start(port));
    EventOutbox outbox;
    ASSERT_TRUE(outbox.Open(dir, To(back.server.Url("/events")), error));
    for (int i = 5; i < 8; ++i) outbox.LogEvent("E" + std::to_string(i));
    back.WaitForPosts(1);
    while (back.Posts() < 2) clock->Advance(0.02);
    EXPECT_EQ(outbox.queue().Count(), 8) << "nothing is removed without a 2xx";
    {
        std::lock_guard<std::mutex> lock(back.mutex);
        back.failStatus = 0;
    }
    while (outbox.queue().Count() != 0) clock->Advance(0.02);
    std::vector<std::string> expected;
    for (int i = 0; i < 8; ++i) expected.push_back("analytics:E" + std::to_string(i));
    EXPECT_EQ(back.Names(), expected) << "each id once, in order";
    std::lock_guard<std::mutex> lock(back.mutex);
    EXPECT_EQ(back.timesSeen.size(), 8u);
    EXPECT_GE(back.timesSeen.begin()->second, 2) << "a failed batch is sent again, same ids";
}

TEST_F(EventOutboxTest, WithoutACollectorEventsWaitForTheNextRun) {
    {
        EventOutbox offline;
        ASSERT_TRUE(offline.Open(dir, To(""), error));
        offline.LogEvent("LevelLoaded_01");
        offline.TrackAdRevenue({"ad_sdk", 0.25, "USD", "house"});
    }  // the game closes with both waiting
    EXPECT_TRUE(fs::exists(dir / EventOutbox::kFileName));
    Collector collector;
    ASSERT_TRUE(collector.server.Start());
    EventOutbox next;
    ASSERT_TRUE(next.Open(dir, To(collector.server.Url("/events")), error));
    collector.WaitForPosts(1);
    ASSERT_EQ(collector.Names().size(), 2u) << "both in the first batch";
    EXPECT_EQ(collector.Names()[0], "analytics:LevelLoaded_01");
    const auto revenue = nlohmann::json::parse(collector.Names()[1].substr(11));
    EXPECT_EQ(revenue.at("currency"), "USD");
    EXPECT_DOUBLE_EQ(revenue.at("revenue").get<double>(), 0.25);
}

TEST_F(EventOutboxTest, OnlyWebCollectorAddressesArePostedTo) {
    EventOutbox outbox;
    ASSERT_TRUE(outbox.Open(dir, To("file:///etc/passwd"), error));
    outbox.LogEvent("LevelLoaded_02");
    outbox.Flush();
    EXPECT_EQ(outbox.queue().Count(), 1);
}

TEST_F(EventOutboxTest, ListingShowsATimeNoDateCanHoldAsItsNumber) {
    {
        engine::DurableQueue queue;
        ASSERT_TRUE(queue.Open(dir / EventOutbox::kFileName, error)) << error;
        ASSERT_TRUE(queue.AppendAll({{0, "a", "analytics", "Early", 1000},
                                     {0, "b", "analytics", "Huge", INT64_MAX},
                                     {0, "c", "analytics", "Before", INT64_MIN}}));
    }
    std::ostringstream out;
    ASSERT_TRUE(EventOutbox::List(dir, out, error)) << error;
    EXPECT_NE(out.str().find("a analytics 1970-01-01 00:00:01 Early"), std::string::npos)
        << out.str();
    EXPECT_NE(out.str().find("b analytics (bad time 9223372036854775807) Huge"), std::string::npos);
    EXPECT_NE(out.str().find("c analytics (bad time -9223372036854775808) Before"),
              std::string::npos);
}

TEST_F(EventOutboxTest, AFolderThatCannotHoldTheOutboxIsNamedInTheError) {
    fs::create_directories(dir);
    std::ofstream(dir / "file") << "not a folder";
    EventOutbox outbox;
    EXPECT_FALSE(outbox.Open(dir / "file", To(""), error));
    EXPECT_NE(error.find("events.sqlite3"), std::string::npos) << error;
    EXPECT_FALSE(outbox.IsReady());
    outbox.LogEvent("LevelLoaded_01");  // dropped, no crash
}

}  // namespace
