// The analytics and attribution events the Bridge takes from the game's
// signals: numbered levels and asked-for hints are sent, bonus levels are not.
#include "game/services/game_analytics.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "game/events/game_events.h"
#include "game/game_types.h"
#include "game/level_play/level.h"
#include "game/services/attribution.h"
#include "game/services/bridge.h"
#include "tests/game/services/local_ads.h"
#include "tests/support/test_support.h"

namespace {

class ReadyAnalytics : public AnalyticsService {
public:
    bool IsReady() const override { return true; }
    void LogEvent(std::string_view name) override { events.emplace_back(name); }
    std::vector<std::string> events;
};

class GameAnalyticsTest : public engine::testing::EngineTest {
protected:
    void SetUp() override {
        RegisterGameTypes();
        bridge = Bridge::Instance();
        ASSERT_NE(bridge, nullptr);
        bridge->analytics = &analytics;
        bridge->attribution = &attribution;
        level = Make("Level")->AddComponent<Level>();
    }
    void TearDown() override {
        bridge->analytics = nullptr;
        bridge->attribution = nullptr;
    }

    Bridge* bridge = nullptr;
    Level* level = nullptr;
    ReadyAnalytics analytics;
    adstest::RecordingAttribution attribution;
};

TEST_F(GameAnalyticsTest, NumberedLevelsAndAskedHintsAreSentAndBonusLevelsAreNot) {
    struct Case {
        const char* what;
        int number;
        bool bonus;
        bool hint;  // a hint request instead of a load
        std::vector<std::string> analytics;
        std::vector<std::string> attribution;
    };
    const std::string token10(AttributionService::MilestoneToken(10));
    const Case cases[] = {
        {"numbered level", 7, false, false, {"LevelLoaded_07"}, {}},
        {"milestone level", 10, false, false, {"LevelLoaded_10"}, {token10}},
        // A bonus level stands before a numbered one and carries its number:
        // sending it would count that level loaded twice.
        {"bonus level", 10, true, false, {}, {}},
        {"hint asked for", 3, false, true, {"Hint_03"}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        analytics.events.clear();
        attribution.events.clear();
        if (c.hint) {
            game_events::hintRequested.Emit({c.number});
        } else {
            game_events::levelLoaded.Emit({*level, c.number, c.bonus});
        }
        engine.RunFrames(2);
        EXPECT_EQ(analytics.events, c.analytics);
        EXPECT_EQ(attribution.events, c.attribution);
    }
}

TEST_F(GameAnalyticsTest, AHintShownWithoutBeingAskedForIsNotSent) {
    // The first levels show their hint by themselves.
    game_events::hintShown.Emit({*level});
    engine.RunFrames(2);
    EXPECT_TRUE(analytics.events.empty());
}

}  // namespace
