// The verifier's checks on small levels of the test's own, each made to
// break one rule (or none), in a resource root that comes before the
// shipped one; its pieces (finger pace, clipping, route distance, the
// worker pool); and --verify-levels stopping on a signal in a slow level.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <thread>

#include "app/level_verifier.h"
#include "app/playtest/finger.h"
#include "app/playtest/variety.h"
#include "app/playtest/worker_pool.h"
#include "engine/resources/resource_paths.h"
#include "engine/resources/resources.h"
#include "game/level_play/swing_item.h"
#include "tests/app/app_fixture.h"

namespace apptest {
namespace {

using Json = nlohmann::json;
using engine::Vec2;

Json Points(const std::vector<Vec2>& points) {
    Json out = Json::array();
    for (Vec2 p : points) out.push_back({p.x, p.y});
    return out;
}

/// A box on the Wall layer: the pen stops at it. Without `art` it has no picture.
Json Wall(const std::string& name, Vec2 centre, Vec2 size, bool art) {
    Json wall = {{"name", name},
                 {"layer", "Wall"},
                 {"transform", {{"position", {centre.x, centre.y}}, {"scale", {size.x, size.y}}}},
                 {"components", {{{"type", "BoxCollider2D"}, {"size", {1, 1}}}}}};
    if (art)
        wall["components"].push_back(
            {{"type", "SpriteRenderer"}, {"sprite", "Sprites/tile_wall"}, {"sortingOrder", 1}});
    return wall;
}

Json Picture(const std::string& name, Vec2 centre, Vec2 size) {
    return {{"name", name},
            {"transform", {{"position", {centre.x, centre.y}}, {"scale", {size.x, size.y}}}},
            {"components", {{{"type", "SpriteRenderer"}, {"sprite", "Sprites/tile_wall"}}}}};
}

/// An electric arc standing across the passage at `x`, on for 3 s and off
/// for 3 s after `delay`.
Json Arc(const std::string& name, float x, float delay) {
    Json arc = Json::parse(R"({
      "transform": {"position": [0, -4.5], "rotation": 90},
      "components": [{"type": "TrapElectric", "audioClip": "Audio/Effects/trap_electric"}],
      "children": [
        {"name": "Anim", "components": [
          {"type": "SkeletonAnimation", "skeletonData": "Levels/Skeletons/trap_electric"}]},
        {"name": "Arc", "active": false, "tag": "Trap", "components": [
          {"type": "Trap", "trapType": "Electrocution"},
          {"type": "BoxCollider2D", "size": [2.7, 0.4], "isTrigger": true}],
         "children": [{"name": "Impact", "active": false, "components": [
           {"type": "SkeletonAnimation", "skeletonData": "Levels/Skeletons/impact",
            "animation": "hit", "loop": false}]}]}]})");
    arc["name"] = name;
    arc["transform"]["position"][0] = x;
    Json& electric = arc["components"][0];
    electric["anim"] = {{"ref", name + "/Anim"}};
    electric["boxElectric"] = {{"ref", name + "/Arc"}};
    electric["delayStart"] = delay;
    arc["children"][1]["components"][0]["impactEffect"] = {{"ref", name + "/Arc/Impact"}};
    return arc;
}

/// The character top left, the goal bottom right, and `parts` between.
Json Level(int n, Vec2 start, const std::vector<Vec2>& hint, std::vector<Json> parts) {
    Json children = {{{"name", "Root"},
                      {"transform", {{"position", {start.x, start.y}}}},
                      {"children", {{{"template", "Levels/Props/Character"}, {"name", "Rig"}}}}},
                     {{"template", "Levels/Props/Goal"},
                      {"name", "Goal"},
                      {"transform", {{"position", {3, -6}}}}},
                     {{"template", "Levels/Props/LoseFloor"}, {"name", "LoseFloor"}},
                     {{"name", "Hint"},
                      {"components",
                       {{{"type", "LineRenderer"}, {"positions", Points(hint)}},
                        {{"type", "Hint"}, {"animationDuration", 1.5}}}}}};
    for (Json& p : parts) children.push_back(std::move(p));
    return {{"name", "Level_" + std::to_string(n)},
            {"components",
             {{{"type", "Level"},
               {"rootObject", {{"ref", "Root"}}},
               {"character", {{"ref", "Root/Rig"}}},
               {"focusWin", {{"ref", "Goal"}}},
               {"endingSprite", "Sprites/goal_zone"},
               {"listItemCollect", Json::array()},
               {"poseWin", {{"ref", "Goal/PoseWin"}}}}}},
            {"children", children}};
}

/// A pillar the path must pass under: its collider reaches above the
/// tallest display, its picture stays inside the 9:16 one.
std::vector<Json> Pillar() {
    return {Wall("Pillar", {0, 4.75f}, {0.6f, 15.5f}, false),
            Picture("PillarArt", {0, 3.25f}, {0.6f, 12.5f})};
}
const Vec2 kStart{-3.5f, 4.5f};
const std::vector<Vec2> kUnderThePillar = {kStart, {-1.5f, -3.4f}, {3, -3.4f}};

class VerifierTest : public AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        root = dir / "resources";
        std::filesystem::create_directories(root / "Levels");
        options.verifyLevels = true;  // progress in memory
        Start();
        app->Frame();
        engine::ResourcePaths::PrependRoot(root);
    }
    void Write(int n, const Json& level) {
        std::ofstream(root / "Levels" / ("Level_" + std::to_string(n) + ".json")) << level.dump();
    }
    const LevelReport& Report(const std::vector<LevelReport>& reports, int n) {
        for (const LevelReport& r : reports)
            if (r.level == n) return r;
        static const LevelReport none;
        ADD_FAILURE() << "no report of level " << n;
        return none;
    }
    std::filesystem::path root;
};

// Levels of the same shape, each breaking one rule but the first and the last.
TEST_F(VerifierTest, EachRuleCatchesTheLevelThatBreaksIt) {
    Write(1, Level(1, kStart, kUnderThePillar, Pillar()));
    // The same route as level 1.
    Write(2, Level(2, kStart, kUnderThePillar, Pillar()));
    // An open stage: a straight stroke at the goal wins.
    Write(3, Level(3, kStart, {kStart, {3, -4.6f}}, {}));
    std::vector<Json> lamp = Pillar();
    lamp.push_back(Picture("Lamp", {5.3f, 0}, {0.6f, 0.6f}));
    Write(4, Level(4, kStart, kUnderThePillar, lamp));
    // Two arcs across the passage, on 3 s of every 6, half a second apart in
    // their cycles: the way is open half a second in six.
    std::vector<Json> arcs = Pillar();
    arcs.push_back(Arc("ArcA", 1.2f, 0.0f));
    arcs.push_back(Arc("ArcB", 1.2f, 2.5f));
    Write(5, Level(5, kStart, kUnderThePillar, arcs));
    // A crate that falls by itself makes the level timed, though nothing in it has a clock.
    std::vector<Json> crate = Pillar();
    crate.push_back(Json::parse(R"({"name": "Crate", "transform": {"position": [4.5, 8]},
        "components": [{"type": "Rigidbody2D"}, {"type": "BoxCollider2D", "size": [0.6, 0.6]}]})"));
    Write(6, Level(6, kStart, kUnderThePillar, crate));

    VerifySettings settings;
    settings.from = 1;
    settings.to = 6;
    settings.ranges = {{1, 5, 0.35f, 0.1f, 0.0f}};
    LevelVerifier verifier(engine(), app->watch(), app->strokes());
    const auto reports = verifier.Run(settings);
    std::ostringstream table;
    PrintVerifyReport(verifier.lastRun(), settings, table);
    SCOPED_TRACE(table.str());
    ASSERT_EQ(reports.size(), 6u);

    const LevelReport& fair = Report(reports, 1);
    EXPECT_TRUE(fair.passed) << fair.result;
    EXPECT_FALSE(fair.timed);
    EXPECT_EQ(fair.sweep.wins, fair.sweep.moments) << "nothing timed: every moment wins";
    EXPECT_GE(fair.sweep.moments, 101);
    EXPECT_GE(fair.sweep.firstRelease, 1.0f) << "never in the first frame";
    EXPECT_TRUE(fair.shortcut.winner.empty()) << fair.shortcut.winner;
    EXPECT_GT(fair.shortcut.tried, 100);
    EXPECT_EQ(fair.facts.Placement(), "left-top > right-bottom");
    EXPECT_FALSE(fair.facts.goalLevelOrAbove);
    EXPECT_EQ(fair.copyOf, 0);

    const LevelReport& copy = Report(reports, 2);
    EXPECT_EQ(copy.copyOf, 1);
    EXPECT_EQ(copy.nearestLevel, 1);
    EXPECT_NEAR(copy.nearestDistance, 0.0f, 1e-4f);

    const LevelReport& lazy = Report(reports, 3);
    EXPECT_FALSE(lazy.passed);
    EXPECT_NE(lazy.result.find("a lazy stroke wins: straight at the goal"), std::string::npos)
        << lazy.result;
    EXPECT_GT(lazy.shortcut.winnerInk, 0.5f);

    const LevelReport& lamped = Report(reports, 4);
    EXPECT_FALSE(lamped.passed);
    ASSERT_EQ(lamped.offDisplay.size(), 1u) << "the pillar's collider may reach off the display";
    EXPECT_EQ(lamped.offDisplay.begin()->first, "Lamp");
    EXPECT_NEAR(lamped.offDisplay.begin()->second, 0.2f, 0.01f);

    const LevelReport& timed = Report(reports, 5);
    EXPECT_TRUE(timed.timed);
    EXPECT_GT(timed.sweep.wins, 0) << "the hint wins in the open moments";
    EXPECT_LT(timed.sweep.winShare(), 0.3f);
    EXPECT_FALSE(timed.passed);
    EXPECT_NE(timed.result.find("release windows"), std::string::npos) << timed.result;
    EXPECT_EQ(timed.facts.clockParts, std::vector<std::string>{"TrapElectric"});

    const LevelReport& falling = Report(reports, 6);
    EXPECT_TRUE(falling.timed);
    EXPECT_TRUE(falling.facts.clockParts.empty());
    EXPECT_EQ(falling.movingParts, std::vector<std::string>{"Crate"});
    EXPECT_TRUE(falling.passed) << falling.result;

    // Over the five: one placement for all, no goal up high, and the routes
    // of 2, 4 and 5 copy level 1's.
    ASSERT_EQ(verifier.lastRun().ranges.size(), 1u);
    const playtest::RangeReport& range = verifier.lastRun().ranges[0];
    EXPECT_TRUE(range.whole);
    EXPECT_EQ(range.commonCount, 5);
    EXPECT_EQ(range.copies, 3);
    EXPECT_EQ(range.lazy, 1);
    EXPECT_EQ(range.broken.size(), 3u);
    EXPECT_FALSE(verifier.lastRun().Passed());
    EXPECT_NE(table.str().find("lazy strokes win 1/6 (17%)"), std::string::npos);
}

// At the start the character, its balloon and the goal must clear the
// gameplay screen's title and button bands, which keep their place on the
// display when a level frames the camera its own way.
TEST_F(VerifierTest, TheCharacterAndTheGoalStartClearOfTheScreensBands) {
    struct Case {
        Vec2 start;
        float goalY;
        float cameraZoom;
        const char* under;  // a part expected under a band, or nothing
    };
    const Case cases[] = {
        {kStart, -6.0f, 1.0f, nullptr},
        {{-3.5f, 7.0f}, -6.0f, 1.0f, "Root/"},  // the balloon under the title
        {{-3.5f, 7.0f}, -6.0f, 1.5f, nullptr},  // a wider frame: the title sits higher
        {kStart, -7.4f, 1.0f, "Goal"},          // the goal under the buttons
    };
    VerifySettings settings;
    LevelVerifier verifier(engine(), app->watch(), app->strokes());
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(i);
        const std::vector<Vec2> route = {c.start, {-1.5f, -3.4f}, {3, -3.4f}};
        Json level = Level(1, c.start, route, Pillar());
        level["children"][1]["transform"]["position"] = {3, c.goalY};
        level["components"][0]["cameraZoom"] = c.cameraZoom;
        Write(1, level);
        LevelReport report = verifier.Check(1, settings, false);
        JudgeLevel(report, settings);
        if (!c.under) {
            EXPECT_TRUE(report.underBands.empty()) << report.underBands.begin()->first;
            continue;
        }
        ASSERT_FALSE(report.underBands.empty());
        const std::string& part = report.underBands.begin()->first;
        EXPECT_EQ(part.rfind(c.under, 0), 0u) << part;
        EXPECT_FALSE(report.passed);
        EXPECT_NE(report.result.find("under the screen's title or buttons: " + part),
                  std::string::npos)
            << report.result;
    }
}

// The skins listed are looked at too, not only the one in use: the balloon
// rides higher than the propeller, so a level made with the propeller can
// still put the balloon under the title.
TEST_F(VerifierTest, TheOtherSkinsAreLookedAtAtTheStart) {
    std::string error;
    GameController::instance->currentSwingObject =
        engine::Resources::Load("Skins/Swing_Propeller", error);
    ASSERT_TRUE(GameController::instance->currentSwingObject) << error;
    const Vec2 start{-3.5f, 5.4f};
    Write(1, Level(1, start, {start, {-1.5f, -3.4f}, {3, -3.4f}}, Pillar()));
    LevelVerifier verifier(engine(), app->watch(), app->strokes());
    VerifySettings settings;
    settings.skins = {"Skins/Swing_Propeller"};
    EXPECT_TRUE(verifier.Check(1, settings, false).underBands.empty());
    settings.skins = {"Skins/Swing_Balloon", "Skins/Swing_Propeller"};
    const LevelReport report = verifier.Check(1, settings, false);
    ASSERT_EQ(report.underBands.size(), 1u);
    EXPECT_EQ(report.underBands.begin()->first, "Root/Swing_Balloon");
    EXPECT_EQ(GameController::instance->currentLevel->currentSwingItem->gameObject()->name(),
              "Swing_Propeller")
        << "the playtests ran with the skin in use";
}

// A level waiting for its remake is shown with what it breaks but does not
// fail the run; the same level, no longer listed, does.
TEST_F(VerifierTest, PendingLevelsAreReportedNotFailed) {
    Write(1, Level(1, kStart, {kStart, {3, -4.6f}}, {}));
    VerifySettings settings;
    settings.from = settings.to = 1;
    settings.pendingRemake = {1};
    LevelVerifier verifier(engine(), app->watch(), app->strokes());
    auto reports = verifier.Run(settings);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_TRUE(reports[0].passed) << reports[0].result;
    EXPECT_EQ(reports[0].result, "ok (pending remake)");
    ASSERT_FALSE(reports[0].broken.empty());
    EXPECT_NE(reports[0].broken[0].find("a lazy stroke wins"), std::string::npos);

    settings.ignorePending = true;
    reports = verifier.Run(settings);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_FALSE(reports[0].passed);
}

TEST(FingerTest, AFingerKeepsItsPaceAndPassesThroughEveryCorner) {
    const std::vector<Vec2> route = {{0, 0}, {4, 0}, {4, 3}};
    const auto finger = playtest::FingerPositions(route, 8.0f, 1.0f / 60.0f);
    ASSERT_GE(finger.size(), 3u);
    EXPECT_EQ(finger.front().x, 0.0f);
    // 7 units at 8 per second: 0.875 s, give or take a frame a corner.
    EXPECT_NEAR(finger.size() / 60.0, 0.875, 0.04);
    bool corner = false;
    for (size_t i = 1; i < finger.size(); ++i) {
        EXPECT_LE(Vec2::Distance(finger[i - 1], finger[i]), 8.0f / 60.0f + 1e-4f);
        // Far enough apart that the game keeps each one.
        EXPECT_GT(Vec2::Distance(finger[i - 1], finger[i]), 0.095f);
        corner = corner || Vec2::Distance(finger[i], {4, 0}) < 1e-5f;
    }
    EXPECT_TRUE(corner);
    EXPECT_LT(Vec2::Distance(finger.back(), {4, 3}), 1e-5f);
    EXPECT_TRUE(playtest::FingerPositions({{1, 1}}, 8.0f, 1.0f / 60.0f).empty());
}

TEST(FingerTest, StrokesStopWhereTheFingerLeavesTheDisplay) {
    const playtest::ViewRect tall = playtest::DisplayView({0, 0}, 9.6f, 9.0f / 16.0f, 9 / 19.5f);
    const playtest::ViewRect wide = playtest::DisplayView({0, 0}, 9.6f, 9.0f / 16.0f, 3 / 4.0f);
    EXPECT_NEAR(tall.max.x, 5.4f, 1e-4f);
    EXPECT_NEAR(tall.max.y, 11.7f, 1e-3f);
    EXPECT_NEAR(wide.max.x, 7.2f, 1e-4f);
    EXPECT_NEAR(wide.max.y, 9.6f, 1e-4f);
    struct Case {
        float degrees, length;
        Vec2 end;
    };
    const Case cases[] = {
        {0, 3, {3, 5}},      // inside: as long as asked
        {0, 14, {5.4f, 5}},  // the right edge
        {90, 14, {0, 11.7f}}, {180, 14, {-5.4f, 5}}, {45, 14, {5.4f, 10.4f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.degrees);
        const Vec2 end = playtest::ClippedStrokeEnd({0, 5}, c.degrees, c.length, tall);
        EXPECT_NEAR(end.x, c.end.x, 1e-3f);
        EXPECT_NEAR(end.y, c.end.y, 1e-3f);
    }
}

TEST(RouteTest, DistancesCountMirroredRoutesAndIgnoreHowTheyAreSampled) {
    const std::vector<Vec2> a = {{-3, 5}, {-3, 0}, {3, 0}};
    const std::vector<Vec2> denser = {{-3, 5}, {-3, 2.5f}, {-3, 0}, {0, 0}, {3, 0}};
    const std::vector<Vec2> mirrored = {{3, 5}, {3, 0}, {-3, 0}};
    const std::vector<Vec2> shifted = {{-3, 4}, {-3, -1}, {3, -1}};
    EXPECT_NEAR(playtest::RouteDistance(a, denser, 64, false), 0.0f, 1e-4f);
    EXPECT_GT(playtest::RouteDistance(a, mirrored, 64, false), 2.0f);
    EXPECT_NEAR(playtest::RouteDistance(a, mirrored, 64, true), 0.0f, 1e-4f);
    EXPECT_NEAR(playtest::RouteDistance(a, shifted, 64, false), 1.0f, 1e-4f);
}

TEST(WorkerPoolTest, AnswersComeBackInOrderAndADeadWorkerCostsOnlyItsTask) {
    std::vector<Json> tasks;
    for (int i = 0; i < 7; ++i) tasks.push_back({{"n", i}});
    playtest::PoolWork work;
    work.run = [](const Json& task) {
        if (task["n"] == 3) std::abort();
        return Json{{"square", task["n"].get<int>() * task["n"].get<int>()}};
    };
    const playtest::PoolResult result = playtest::RunInWorkers(tasks, 3, work);
    EXPECT_FALSE(result.stopped);
    for (int i = 0; i < 7; ++i) {
        SCOPED_TRACE(i);
        if (i == 3) {
            EXPECT_TRUE(result.answers[3].is_null());
            EXPECT_NE(result.failures[3].find("killed by signal"), std::string::npos);
            continue;
        }
        EXPECT_EQ(result.answers[i].value("square", -1), i * i);
        EXPECT_TRUE(result.failures[i].empty());
    }
    // A set-up that fails leaves every task with the reason.
    work.setUp = [] { return false; };
    const playtest::PoolResult none = playtest::RunInWorkers(tasks, 2, work);
    for (const std::string& f : none.failures) EXPECT_FALSE(f.empty());
}

// A task marked "alone" has a worker to itself: none before it, none after.
TEST(WorkerPoolTest, ATaskThatRunsAloneHasAWorkerOfItsOwn) {
    std::vector<Json> tasks;
    for (int i = 0; i < 9; ++i) tasks.push_back({{"n", i}, {"alone", i % 3 == 1}});
    playtest::PoolWork work;
    work.run = [](const Json&) { return Json{{"pid", static_cast<int>(getpid())}}; };
    const playtest::PoolResult result = playtest::RunInWorkers(tasks, 2, work);
    std::map<int, int> tasksOfWorker;
    for (const Json& a : result.answers) ++tasksOfWorker[a.value("pid", 0)];
    EXPECT_EQ(tasksOfWorker.count(0), 0u) << "every task answered";
    for (int i = 1; i < 9; i += 3) EXPECT_EQ(tasksOfWorker[result.answers[i]["pid"]], 1) << i;
}

TEST(WorkerPoolTest, AStopRequestEndsTheRunWhileAWorkerIsStuck) {
    const std::vector<Json> tasks = {{{"n", 0}}, {{"n", 1}}};
    playtest::PoolWork work;
    work.run = [](const Json& task) {
        // Task 1 is a frame that never ends.
        while (task["n"] == 1) std::this_thread::sleep_for(std::chrono::seconds(1));
        return Json{{"done", true}};
    };
    int polls = 0;
    work.stopRequested = [&] { return ++polls > 5; };
    const playtest::PoolResult result = playtest::RunInWorkers(tasks, 2, work);
    EXPECT_TRUE(result.stopped);
    EXPECT_TRUE(result.answers[1].is_null());
}

// A level of 65 characters piled on one spot (about as many bodies as a
// level may hold) makes slow frames and a run of many seconds: a SIGTERM in
// the middle of it still ends --verify-levels with the table, code 130.
TEST_F(VerifierTest, ASignalEndsTheRunDuringASlowFrame) {
    std::vector<Json> crowd = Pillar();
    for (int i = 0; i < 65; ++i)
        crowd.push_back(
            {{"template", "Levels/Props/Character"}, {"name", "C" + std::to_string(i)}});
    Write(1, Level(1, kStart, kUnderThePillar, crowd));
    const std::string out = (dir / "out.txt").string();
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        setenv("INKWAY_RESOURCES", root.c_str(), 1);
        if (!freopen(out.c_str(), "w", stdout)) _exit(126);
        execl(INKWAY_GAME_BINARY, INKWAY_GAME_BINARY, "--verify-levels", "--from", "1", "--to", "1",
              "--jobs", "1", "--log-level", "off", static_cast<char*>(nullptr));
        _exit(127);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    kill(child, SIGTERM);
    // A run that ignores the signal would go on for minutes.
    int status = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (waitpid(child, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            kill(child, SIGKILL);
            waitpid(child, &status, 0);
            FAIL() << "--verify-levels went on after SIGTERM";
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 130);
    std::ifstream in(out);
    const std::string printed((std::istreambuf_iterator<char>(in)), {});
    EXPECT_NE(printed.find("level  result"), std::string::npos) << printed;
    EXPECT_NE(printed.find("stopped"), std::string::npos) << printed;
}

}  // namespace
}  // namespace apptest
