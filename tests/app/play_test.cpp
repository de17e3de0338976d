// The game end to end: scripted play, the trace of wins, loses and errors,
// and the level verifier.
#include <algorithm>
#include <limits>
#include <sstream>

#include "app/level_verifier.h"
#include "engine/core/game_object.h"
#include "engine/prefs/preference_store.h"
#include "engine/render/line_renderer.h"
#include "engine/resources/resources.h"
#include "engine/ui/button.h"
#include "engine/ui/ui_image.h"
#include "game/level_play/hint.h"
#include "game/progress/local_storage.h"
#include "game/progress/wallet.h"
#include "game/ui/base_popup.h"
#include "game/ui/game_play.h"
#include "game/ui/ui_controller.h"
#include "tests/app/app_fixture.h"
#include "tests/support/hidden_levels.h"

namespace apptest {
namespace {

// Runs the app frame by frame with drawn strokes, button clicks and wallet calls, then checks both
// the live game state and the events written to the trace. A test sets its options first, calls
// Start, and runs frames through Frame or RunUntil before it reads a result. Conditions ask
// level() again each time, since it is null while no level is up, as on the main menu. The shipped
// levels go through LevelVerifier instead, split by skin and first level number into separate
// parameterized tests. The last tests cover how the verifier handles a missing level, a stop
// request and ranges past the last level.
bool FadeShown() {
    UIController* ui = UIController::instance.get();
    return ui && ui->fadeScreenImage && ui->fadeScreenImage->gameObject()->activeInHierarchy();
}

TEST_F(AppTest, FirstStartPlaysLevelOneByItsHintAndMovesOnToLevelTwo) {
    Start(R"({"events": [{"t": 1.0, "action": "draw_hint"}]})");
    ASSERT_TRUE(TakeNextOnWinScreen(20.0f));
    ASSERT_TRUE(RunUntil([&] { return app->watch().levelNumber() == 2; }, 10.0f));

    const auto loaded = Events("level_loaded");
    ASSERT_EQ(loaded.size(), 2u);
    EXPECT_EQ(loaded[0]["level"], 1);
    EXPECT_EQ(loaded[0]["bonus"], false);
    EXPECT_EQ(loaded[1]["level"], 2);
    const auto released = Events("path_released");
    ASSERT_EQ(released.size(), 1u);
    EXPECT_GT(released[0]["points"].get<int>(), 10);
    // The stroke may use up its ink exactly, so equality passes.
    EXPECT_LE(released[0]["length"].get<float>(), released[0]["ink"].get<float>());
    const auto outcomes = Events("outcome");
    ASSERT_EQ(outcomes.size(), 1u);
    EXPECT_EQ(outcomes[0]["kind"], "win");
    EXPECT_EQ(outcomes[0]["level"], 1);
    // The strict comparison proves that the win came from the run after the stroke, not in the
    // same instant.
    EXPECT_GT(outcomes[0]["time"].get<double>(), released[0]["time"].get<double>());
    EXPECT_TRUE(Events("log_error").empty()) << Events("log_error").front().dump();

    // Progress and the coins of the win are stored; a later start shows the
    // main menu, whose Play goes on at level 2.
    app.reset();
    // The app is gone by now, so this reads what was left on disk and not values held in memory.
    auto store = engine::PreferenceStore::Open(options.dataDir);
    EXPECT_EQ(store->GetInt("CurrentLevelKey", 0), 2);
    EXPECT_EQ(store->GetInt("NumberOfCoinKey", 0), 50);
    // The handle is given up before the next Start opens the same data folder.
    store.reset();
    // The second start has to run without the scripted hint, so that only the click on Play can
    // bring up level 2.
    options.script.clear();
    Start();
    app->Frame();
    ASSERT_TRUE(Shown(mainMenu()));
    EXPECT_EQ(level(), nullptr);
    mainMenu()->OnClickPlay();
    ASSERT_TRUE(RunUntil([&] { return app->watch().levelNumber() == 2; }, 5.0f));
}

// A stroke that ends in one particular trap: the level to load, the points handed to Draw, and the
// loseType text that the outcome line must carry.
struct LoseCase {
    int level;
    std::vector<engine::Vec2> stroke;
    const char* loseType;
};

TEST_F(AppTest, TraceNamesTheTrapThatLost) {
    const LoseCase cases[] = {
        {5, {{-3.5f, 5.0f}, {-1.2f, 5.6f}, {0.0f, 3.0f}}, "Normal"},  // onto the spiked pillar
        {7, {{-3.5f, 5.0f}, {-2.4f, -1.3f}, {0.0f, -2.4f}}, "Boom"},  // into the mine
        {8, {{3.5f, 5.0f}, {0.45f, 2.0f}}, "Electrocution"},          // into the fence
    };
    Start();
    for (const LoseCase& c : cases) {
        SCOPED_TRACE(c.level);
        Load(c.level);
        Draw(c.stroke);
        // The level is checked for null before isLose is read, because the condition runs again
        // after every frame.
        ASSERT_TRUE(RunUntil([&] { return level() && level()->isLose; }, 10.0f));
        app->Frame();
        // One app plays all the cases, so the trace keeps the outcomes of earlier ones; the last
        // entry is the one this stroke caused.
        const auto outcomes = Events("outcome");
        ASSERT_FALSE(outcomes.empty());
        EXPECT_EQ(outcomes.back()["kind"], "lose");
        EXPECT_EQ(outcomes.back()["level"], c.level);
        EXPECT_EQ(outcomes.back()["loseType"], c.loseType);
    }
}

// Makes several changes with no frame between them, then runs one frame. A trace that only
// compared totals once per frame would show a single +30 for the coins and nothing at all for the
// hints, which end where they began.
TEST_F(AppTest, EveryChangeWithinOneFrameIsTracedInOrder) {
    Start();
    app->Frame();
    const int coins = LocalStorage::NumberOfCoin();
    const int hints = LocalStorage::NumberOfHint();
    Wallet::AddCoins(50);
    Wallet::AddCoins(-20);
    Wallet::AddCoins(0);  // no change, no line
    Wallet::AddHints(-1);
    Wallet::AddHints(1);
    app->Frame();
    const auto coinEvents = Events("coins_changed");
    const auto hintEvents = Events("hints_changed");
    ASSERT_EQ(coinEvents.size(), 2u);
    EXPECT_EQ(coinEvents[0]["coins"], coins + 50);
    EXPECT_EQ(coinEvents[0]["delta"], 50);
    // The running total after both changes: 50 added and 20 taken leaves 30 above the start, while
    // the delta holds only the last step.
    EXPECT_EQ(coinEvents[1]["coins"], coins + 30);
    EXPECT_EQ(coinEvents[1]["delta"], -20);
    ASSERT_EQ(hintEvents.size(), 2u);
    EXPECT_EQ(hintEvents[0]["hints"], hints - 1);
    EXPECT_EQ(hintEvents[0]["delta"], -1);
    EXPECT_EQ(hintEvents[1]["hints"], hints);
}

TEST_F(AppTest, AnyScreenOrPopupIsTracedByNameOncePerChange) {
    Start();
    app->Frame();
    // A popup and a screen the app knows nothing of.
    engine::GameObject* popupObject = engine().scene().CreateObject("Quiz");
    auto* popup = popupObject->AddComponent<BasePopup>();
    engine::GameObject* screenObject = engine().scene().CreateObject("Shop");
    engine::GameObject* content =
        engine().scene().CreateObject("Content", &screenObject->transform());
    // The content starts hidden, so the first OnOpen is a real change from closed to open.
    content->SetActive(false);
    auto* screen = screenObject->AddComponent<BaseUI>();
    screen->container = content;

    popup->OnOpen();
    popup->OnOpen();  // already open: no second line
    screen->OnOpen();
    screen->OnOpen();
    app->Frame();
    popup->OnClose();
    screen->OnClose();
    // The popup stays active for a while after OnClose. That is why its closing line is expected
    // after the screen's, although it was asked to close first.
    RunUntil([&] { return !popup->isActive; }, 1.0f);

    std::vector<std::string> lines;
    for (const auto& e : Trace()) {
        const std::string event = e["event"];
        // The trace also holds events of the game's own screens, so only the two names made here
        // count. The contains check must come first: e is const, and reading a missing key of a
        // const nlohmann object is undefined.
        if (e.contains("popup") && e["popup"] == "Quiz") lines.push_back(event);
        if (e.contains("screen") && e["screen"] == "Shop") lines.push_back(event);
    }
    EXPECT_EQ(lines, (std::vector<std::string>{"popup_opened", "screen_opened", "screen_closed",
                                               "popup_closed"}));
}

TEST_F(AppTest, MissingLevelIsLoggedAndTheGameStaysPlayable) {
    Start();
    app->Frame();
    engine::testing::HideLevels({99}, dir / "hidden");
    Load(99);
    app->Frame();
    const auto errors = Events("log_error");
    ASSERT_FALSE(errors.empty());
    EXPECT_NE(errors.front()["message"].get<std::string>().find("Level 99 does not exist"),
              std::string::npos);
    // The nearest level below it plays instead of an empty stage (the last
    // level made, or the top of a block made before the blocks under it).
    const int nearest = NearestLevelAtOrBelow(98);
    ASSERT_NE(level(), nullptr);
    EXPECT_GE(nearest, LastLevelNumber());
    EXPECT_EQ(app->watch().levelNumber(), nearest);

    UIController& ui = *UIController::instance;
    ASSERT_TRUE(ui.gamePlay);
    EXPECT_EQ(ui.currentUI.get(), static_cast<BaseUI*>(ui.gamePlay.get()));
    // Skip still leads on: the game loads the next number under the fade.
    ui.gamePlay->OnClickSkip();
    Load(3);
    ASSERT_NE(level(), nullptr);
    EXPECT_EQ(app->watch().levelNumber(), 3);
}

// Searches the buttons under the gameplay screen and returns the first whose action matches, or
// null if none does. The UI controller and its gameplay screen must already exist; callers check
// the result before they click.
engine::Button* FindButton(const std::string& action) {
    for (engine::Button* b :
         UIController::instance->gamePlay->gameObject()->GetComponentsInChildren<engine::Button>(
             true))
        if (b->action() == action) return b;
    return nullptr;
}

TEST_F(AppTest, GamePlayButtonsReachTheirHandlers) {
    Start();
    app->Frame();
    Load(3);
    RunUntil([] { return !FadeShown(); }, 3.0f);
    ASSERT_TRUE(level() && level()->hint);
    auto* hintLine = level()->hint->gameObject()->GetComponent<engine::LineRenderer>();
    ASSERT_FALSE(hintLine->enabled());  // hidden until asked for
    ASSERT_NE(FindButton("Hint"), nullptr);
    // Click is called on the button itself rather than by a press on the display, so this checks
    // the way from the action to its handler and not the hit test.
    FindButton("Hint")->Click();
    app->Frame();
    EXPECT_TRUE(hintLine->enabled());

    ASSERT_NE(FindButton("Skip"), nullptr);
    FindButton("Skip")->Click();
    EXPECT_TRUE(RunUntil([&] { return app->watch().levelNumber() == 4; }, 5.0f));
}

// Both carriers hang the character the same way, so every level plays with
// either: a test per skin and ten levels, so that they run side by side.
void VerifyShippedLevels(GameApp& app, const char* skin, int from, int to) {
    VerifySettings settings;
    std::string error;
    ASSERT_TRUE(LoadVerifySettings(settings, error)) << error;
    settings.from = from;
    settings.to = std::min(to, LastLevelNumber());
    // The carrier is swapped before the verifier runs, so that the levels it loads are played with
    // the skin under test.
    GameController::instance->currentSwingObject = engine::Resources::Load(skin, error);
    ASSERT_TRUE(GameController::instance->currentSwingObject) << error;
    LevelVerifier verifier(app.engine(), app.watch(), app.strokes());
    const auto reports = verifier.Run(settings);
    std::ostringstream table;
    // The table is written before the pass checks, so each failure among them can show the whole
    // run and not just one level.
    PrintVerifyReport(verifier.lastRun(), settings, table);
    // Both ends count: 11 to 20 must give 10 reports. If the last level were 45, the shard from 41
    // would give 5.
    ASSERT_EQ(reports.size(), static_cast<size_t>(settings.to - from + 1));
    for (const LevelReport& r : reports) EXPECT_TRUE(r.passed) << table.str();
    EXPECT_TRUE(verifier.lastRun().Passed()) << table.str();
}

constexpr int kLevelsPerShard = 10;
// A fixed ceiling for the shard list: 150 / 10 gives 15 shards per skin, 30 tests in all. Levels
// above it would get no test until it is raised.
constexpr int kMostLevels = 150;

struct ShippedLevels {
    const char* skin;
    int from;
};
// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// ShippedLevels. Without it, a failing parameter would be printed as raw bytes.
void PrintTo(const ShippedLevels& p, std::ostream* os) { *os << p.skin << " from " << p.from; }

// Start numbers run 1, 11, 21 up to 141 for each skin. The list is built when the tests are
// registered, before any app has started, so it cannot depend on how many levels exist; the test
// body skips the surplus.
std::vector<ShippedLevels> ShippedLevelShards() {
    std::vector<ShippedLevels> shards;
    for (const char* skin : {"Skins/Swing_Balloon", "Skins/Swing_Propeller"})
        for (int from = 1; from <= kMostLevels; from += kLevelsPerShard)
            shards.push_back({skin, from});
    return shards;
}

class ShippedLevelsTest : public AppTest, public ::testing::WithParamInterface<ShippedLevels> {};

TEST_P(ShippedLevelsTest, PassTheVerifier) {
    const int from = GetParam().from;
#ifdef INKWAY_SANITIZED_BUILD
    // The first levels and one shard further on: every code path the levels
    // reach, at a sanitizer's pace.
    if (from != 1 && from != 41) GTEST_SKIP() << "the release suite plays these levels";
#endif
    options.verifyLevels = true;  // in-memory progress
    Start();
    app->Frame();
    // This has to follow Start, which sets up the resources the level count is read from.
    if (from > LastLevelNumber()) GTEST_SKIP() << "no level " << from << " yet";
    VerifyShippedLevels(*app, GetParam().skin, from, from + kLevelsPerShard - 1);
}

INSTANTIATE_TEST_SUITE_P(BySkinAndShard, ShippedLevelsTest,
                         ::testing::ValuesIn(ShippedLevelShards()),
                         [](const ::testing::TestParamInfo<ShippedLevels>& info) {
                             // Drops the 12 characters of "Skins/Swing_", so the shard from 11 is
                             // named "Balloon_from_11". GoogleTest allows no slash in a test name,
                             // and a new skin path needs the same prefix for this offset to fit.
                             return std::string(info.param.skin + 12) + "_from_" +
                                    std::to_string(info.param.from);
                         });

// The whole run a player makes: each level's hint, win after win, 1 to 10.
TEST_F(AppTest, TheTenLevelsPlayOneAfterAnother) {
    Start();
    for (int n = 1; n <= 10; ++n) {
        SCOPED_TRACE(n);
        // The fade covers the display (and takes the press) until the new level is shown.
        ASSERT_TRUE(
            RunUntil([&] { return app->watch().levelNumber() == n && !FadeShown(); }, 10.0f));
        Draw(app->watch().hintRoute());
        ASSERT_TRUE(RunUntil([&] { return level() && level()->isWin; }, 20.0f));
        ASSERT_TRUE(TakeNextOnWinScreen());
    }
    // The win on level 10 must lead on to 11, which shows that the last Next was taken too.
    ASSERT_TRUE(RunUntil([&] { return GameController::instance->currentLevelID == 11; }, 10.0f));
    // Exactly ten outcomes means that no level was lost and retried on the way.
    EXPECT_EQ(Events("outcome").size(), 10u);
    for (const auto& e : Events("outcome")) EXPECT_EQ(e["kind"], "win");
}

TEST_F(AppTest, VerifierReportsAMissingLevel) {
    options.verifyLevels = true;
    Start();
    app->Frame();
    // Hiding the level keeps the test valid even if a level 99 is shipped.
    engine::testing::HideLevels({99}, dir / "hidden");
    VerifySettings settings;
    settings.from = settings.to = 99;
    const auto reports = LevelVerifier(engine(), app->watch(), app->strokes()).Run(settings);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_FALSE(reports[0].passed);
    EXPECT_NE(reports[0].result.find("Levels/Level_99"), std::string::npos);
}

TEST_F(AppTest, VerifierStopsWhenAskedAndRefusesLevelsThatDoNotExist) {
    options.verifyLevels = true;
    Start();
    app->Frame();
    VerifySettings settings;
    settings.to = 3;
    int polls = 0;
    // The stop comes while level 2 is being checked: level 1's report stays.
    LevelVerifier verifier(engine(), app->watch(), app->strokes());
    // Polls count only once the verifier has run a frame, and the 2001st counted poll asks for the
    // stop. The lambda refers to both verifier and polls, so they must outlive the run.
    settings.stopRequested = [&] { return verifier.timing().frames > 0 && ++polls > 2000; };
    const auto reports = verifier.Run(settings);
    EXPECT_TRUE(verifier.stopped());
    EXPECT_LT(reports.size(), 3u);

    app.reset();
    // The largest int makes sure the range is refused up front, before anything tries to step
    // through it.
    options.verifyTo = std::numeric_limits<int>::max();
    ::testing::internal::CaptureStderr();
    const int code = GameApp(options).Run();
    const std::string errors = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(code, 0);
    EXPECT_NE(errors.find("--to 2147483647 is beyond the last level (" +
                          std::to_string(LastLevelNumber()) + ")"),
              std::string::npos)
        << errors;

    // A range that starts after the last level checks nothing: refused too.
    options.verifyTo = 0;
    options.verifyFrom = LastLevelNumber() + 1;
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(GameApp(options).Run(), 1);
    const std::string late = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(
        late.find("--from " + std::to_string(LastLevelNumber() + 1) + " is beyond the last level"),
        std::string::npos)
        << late;
}

}  // namespace
}  // namespace apptest
