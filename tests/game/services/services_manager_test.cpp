// ServicesManager and the game's event table: what each level and hint
// event logs and puts in the outbox, events sent before the dependency
// check ends, and a data folder where the outbox cannot open.
#include "game/services/services_manager.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/resources/resource_paths.h"
#include "game/game_types.h"
#include "game/services/bridge.h"
#include "game/services/event_outbox.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;
using engine::log::Level;

// Runs the services against the game's own settings, with no local server. Results are read from
// the captured log and from the outbox's records.
class ServicesManagerTest : public engine::testing::EngineTest {
protected:
    void SetUp() override {
        RegisterGameTypes();
        engine::ResourcePaths::AddRoot(INKWAY_SOURCE_RESOURCES);
    }

    /// Starts the services and runs frames until the outbox took the events.
    ServicesManager* StartServices() {
        // The three frames run whether or not the services come up, so a test of a failed start
        // can use this as well and must check IsServicesInitialized itself.
        ServicesManager* services = ServicesManager::Instance();
        Bridge::Instance();
        for (int i = 0; i < 3; ++i) engine.Frame();
        return services;
    }
    /// The names of the outbox's records of `kind`, oldest first.
    std::vector<std::string> Sent(ServicesManager* services, std::string_view kind) {
        std::vector<std::string> names;
        // There may be no outbox, which reads as nothing sent.
        if (!services->outbox()) return names;
        services->outbox()->Flush();
        // The limit of 100 counts records of every kind, before the filter by `kind`. A test that
        // sends more than that sees the oldest ones only.
        for (const auto& r : services->outbox()->queue().Front(100))
            if (r.kind == kind) names.push_back(r.payload);
        return names;
    }

    engine::log::Capture log;
};

TEST_F(ServicesManagerTest, LevelAndHintEventsFollowTheTable) {
    // The two lists hold what the case adds to the outbox, in the order sent, and not the outbox's
    // whole content.
    struct Case {
        std::vector<int> levels;  ///< Loaded in order.
        int hintLevel;            ///< 0: no hint shown.
        std::string logLine;
        std::vector<std::string> analytics;
        std::vector<std::string> attribution;
    };
    // Asked of the table rather than spelled out, so a changed token needs no change here.
    const std::string token10(AttributionService::MilestoneToken(10));
    // Numbers are padded to two digits, so 7 gives 07 and 150 stays as it is. Loading level 10
    // twice sends its milestone twice, as repeats are not filtered, and a hint sends nothing to
    // attribution.
    const Case cases[] = {
        {{7}, 0, "Load Level 07", {"LevelLoaded_07"}, {}},
        {{10, 10}, 0, "Load Level 10", {"LevelLoaded_10", "LevelLoaded_10"}, {token10, token10}},
        {{150}, 0, "Load Level 150", {"LevelLoaded_150"}, {}},
        {{}, 3, "Hint Level 03", {"Hint_03"}, {}},
    };
    ServicesManager* services = StartServices();
    ASSERT_TRUE(services->IsServicesInitialized());
    // Each case looks only at what it added to the outbox.
    auto since = [](std::vector<std::string> all, size_t from) {
        // With 3 records before a case and 5 after it, the last 2 are returned. This relies on
        // records only being added in between: if some were removed, `from` could lie past the
        // end.
        return std::vector<std::string>(all.begin() + static_cast<long>(from), all.end());
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.logLine);
        // Counted before the case sends its events, which leaves out AppActivated and the records
        // of earlier cases.
        const size_t analyticsBefore = Sent(services, EventOutbox::kAnalytics).size();
        const size_t attributionBefore = Sent(services, EventOutbox::kAttribution).size();
        // Without this, a line logged by an earlier case could satisfy the check below.
        log.Clear();
        for (int level : c.levels) Bridge::instance->SendEventLoadLevel(level);
        if (c.hintLevel) Bridge::instance->SendEventShowHint(c.hintLevel);
        // Events reach the outbox in a frame, so one has to run before the records are compared.
        engine.Frame();
        EXPECT_TRUE(log.Contains(Level::Info, c.logLine));
        EXPECT_EQ(since(Sent(services, EventOutbox::kAnalytics), analyticsBefore), c.analytics);
        EXPECT_EQ(since(Sent(services, EventOutbox::kAttribution), attributionBefore),
                  c.attribution);
    }
}

TEST_F(ServicesManagerTest, OnlyTheFiveMilestoneLevelsSendAnAttributionEvent) {
    ServicesManager* services = StartServices();
    // Going up through the levels makes the milestones come out in rising order, which the
    // comparison with `expected` checks too. Level 50, the last of them, falls well within the 100
    // oldest records that Sent reads.
    for (int level = 1; level <= 150; ++level) Bridge::instance->SendEventLoadLevel(level);
    engine.Frame();
    const std::vector<std::string> sent = Sent(services, EventOutbox::kAttribution);
    std::vector<std::string> expected;
    for (int level : {10, 15, 20, 30, 50})
        expected.emplace_back(AttributionService::MilestoneToken(level));
    EXPECT_EQ(sent, expected);
    EXPECT_EQ(std::set<std::string>(sent.begin(), sent.end()).size(), 5u) << "five tokens";
}

TEST_F(ServicesManagerTest, MilestoneTokensAreSixDistinctLowerCaseCharacters) {
    std::vector<std::string_view> seen;
    for (const auto& m : AttributionService::kLevelMilestones) {
        EXPECT_EQ(m.token.size(), 6u);
        // Digits pass as well as lower-case letters.
        for (char ch : m.token) EXPECT_TRUE((ch >= 'a' && ch <= 'z') || (ch >= '0' && ch <= '9'));
        // Each token is compared with those before it, so every pair is checked once.
        for (std::string_view other : seen) EXPECT_NE(other, m.token);
        seen.push_back(m.token);
    }
    EXPECT_EQ(seen.size(), 5u);
    // Level 25 lies between the milestones 20 and 30. It must give an empty token, not that of a
    // neighbour.
    EXPECT_TRUE(AttributionService::MilestoneToken(25).empty());
}

TEST_F(ServicesManagerTest, ALevelLoadedBeforeTheCheckEndsIsSentFirstOnceServicesStart) {
    ServicesManager* services = ServicesManager::Instance();
    Bridge* bridge = Bridge::Instance();
    // No frame has run yet, so the services are not initialized and this event has to wait.
    bridge->SendEventLoadLevel(1);
    EXPECT_FALSE(services->IsServicesInitialized());
    engine.Frame();  // the check ends here
    EXPECT_TRUE(services->IsServicesInitialized());
    bridge->SendEventLoadLevel(2);
    engine.Frame();
    engine.Frame();
    // The waiting level 1 goes out ahead of level 2, which was sent after the check. AppActivated
    // still leads both.
    EXPECT_EQ(Sent(services, EventOutbox::kAnalytics),
              (std::vector<std::string>{"AppActivated", "LevelLoaded_01", "LevelLoaded_02"}));
}

TEST_F(ServicesManagerTest, WithNoAddressesTheFetchAndSubscriptionEndWithTheirFailureLines) {
    StartServices();
    for (const char* line :
         {"RemoteConfig configured and ready!", "Fetching data...", "Fetch encountered an error.",
          "Fetch failed for unknown reason", "SubscribeAsync encounted an error."})
        EXPECT_TRUE(log.Contains(Level::Info, line)) << line;
    // Having no address to ask is reported at Info level, so it must leave no line at Error level.
    EXPECT_EQ(log.Count(Level::Error), 0u);
}

TEST_F(ServicesManagerTest, ADamagedOutboxIsKeptAsideAndANewOneStarted) {
    const fs::path dir = engine::testing::ScratchPath("damaged_outbox");
    struct Case {
        const char* what;
        std::string bytes;
    };
    // The first file fails as soon as its header is looked at. The second begins with the 16 bytes
    // that open every SQLite file, so the damage shows only in what follows. The explicit length
    // keeps the closing NUL, at which a plain C string would end after 15 characters.
    const Case cases[] = {
        {"not a database", std::string(4096, 'x')},
        {"a database header over garbage",
         std::string("SQLite format 3\0", 16) + std::string(8192, '\x5a')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(dir);
        fs::create_directories(dir);
        std::ofstream(dir / "events.sqlite3", std::ios::binary) << c.bytes;
        // Set before the services are created, so that they open their outbox in this folder.
        ServicesEnvironment::Current().dataDir = dir;
        log.Clear();
        {
            // Each case gets an engine of its own, as the services have to start afresh on the
            // damaged file.
            engine::Engine run;
            ServicesManager* services = ServicesManager::Instance();
            Bridge::Instance();
            run.Frame();
            ASSERT_TRUE(services->IsServicesInitialized()) << "analytics and the rest stay on";
            Bridge::instance->SendEventLoadLevel(3);
            run.Frame();
            // The new queue works within the same run and holds just the two events of that run.
            EXPECT_EQ(Sent(services, EventOutbox::kAnalytics),
                      (std::vector<std::string>{"AppActivated", "LevelLoaded_03"}));
            // Ends the services of this run before the folder is listed and the files in it are
            // read.
            run.scene().DestroyAll();
        }
        std::vector<std::string> aside;
        for (const auto& e : fs::directory_iterator(dir))
            if (e.path().filename().string().starts_with("events.sqlite3.corrupt-"))
                aside.push_back(e.path().filename().string());
        // Exactly one file is set aside for each damaged one. The assertion also guards the use of
        // aside[0] below.
        ASSERT_EQ(aside.size(), 1u);
        std::ifstream kept(dir / aside[0], std::ios::binary);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), c.bytes)
            << "kept as found";
        EXPECT_TRUE(log.ContainsFragment(Level::Error, "started a new queue"));
    }
    fs::remove_all(dir);
}

TEST_F(ServicesManagerTest, AnUnwritableDataFolderLeavesAnalyticsQueuedInTheBridge) {
    // The process id in the name keeps test processes that run at the same time out of each
    // other's folder.
    const fs::path dir =
        fs::temp_directory_path() / ("inkway_services_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    std::ofstream(dir / "file") << "not a folder";
    // The data folder is a path already taken by a regular file, so nothing can be created under
    // it. Unlike removed write permissions, this also stops a user with administrator rights.
    ServicesEnvironment::Current().dataDir = dir / "file";
    ServicesManager* services = StartServices();
    Bridge::instance->SendEventLoadLevel(4);
    engine.Frame();
    EXPECT_FALSE(services->IsServicesInitialized());
    EXPECT_EQ(services->dependencyStatus, DependencyStatus::UnavailablePermission);
    EXPECT_TRUE(log.ContainsFragment(Level::Error, "UnavailablePermission"));
    EXPECT_TRUE(log.ContainsFragment(Level::Error, "events.sqlite3"));
    // The events are neither dropped nor sent when the outbox cannot open. They stay in the
    // Bridge's queue, the one from starting up and the one sent above.
    EXPECT_EQ(Bridge::instance->LogEventAnalyticsOnMainThread.size(), 2u)
        << "AppActivated and LevelLoaded_04 wait";
    fs::remove_all(dir);
}

}  // namespace
