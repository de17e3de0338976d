// Hazard timing in the trace: the lines a shipped level's timed trap writes
// while it cycles, and a cannon's shot.
#include <filesystem>
#include <fstream>
#include <string>

#include "game/events/game_events.h"
#include "game/hazards/cannon.h"
#include "tests/app/app_fixture.h"

namespace apptest {
namespace {

// The first shipped level (from level 1 up) whose template holds `type`; 0 when none does.
int FirstLevelWith(const std::string& type) {
    const std::filesystem::path levels = std::filesystem::path(INKWAY_SOURCE_RESOURCES) / "Levels";
    for (int n = 1; std::filesystem::exists(levels / ("Level_" + std::to_string(n) + ".json"));
         ++n) {
        std::ifstream in(levels / ("Level_" + std::to_string(n) + ".json"));
        const std::string text{std::istreambuf_iterator<char>(in), {}};
        if (text.find("\"" + type + "\"") != std::string::npos) return n;
    }
    return 0;
}

TEST_F(AppTest, TimedTrapsWriteWhenTheirLethalPartSwitches) {
    const int level = FirstLevelWith("TrapFire119") ? FirstLevelWith("TrapFire119")
                                                    : FirstLevelWith("TrapElectric");
    if (level == 0) GTEST_SKIP() << "no shipped level has a timed trap with a lethal part";
    options.level = level;
    Start();
    // Two cycles of either trap (7 s and 6 s), whatever its start offset.
    RunUntil([] { return false; }, 16.0f);
    const auto changes = Events("hazard_changed");
    ASSERT_GE(changes.size(), 2u);
    bool on = false, off = false;
    for (const auto& e : changes) {
        EXPECT_EQ(e.value("level", 0), level);
        EXPECT_FALSE(e.value("hazard", "").empty());
        EXPECT_FALSE(e.value("kind", "").empty());
        ASSERT_TRUE(e.contains("lethal") && e.contains("time"));
        (e["lethal"].get<bool>() ? on : off) = true;
    }
    EXPECT_TRUE(on && off);
}

TEST_F(AppTest, ACannonShotIsTracedWithItsForce) {
    Start();
    app->Frame();
    engine::GameObject* object = engine().scene().CreateObject("Cannon_3");
    Cannon* cannon = object->AddComponent<Cannon>();
    game_events::cannonFired.Emit({*cannon, -14142.0f, 21213.0f});
    const auto shots = Events("cannon_fired");
    ASSERT_EQ(shots.size(), 1u);
    EXPECT_EQ(shots[0].value("cannon", ""), "Cannon_3");
    EXPECT_EQ(shots[0]["force"], nlohmann::json({-14142.0, 21213.0}));
    EXPECT_EQ(shots[0].value("level", -1), 1);  // a first start plays level 1
}

}  // namespace
}  // namespace apptest
