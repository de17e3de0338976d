// The endless screen in the real main scene: every way in after the last
// level reaches it (and no empty stage), a scripted run, the best score
// across a restart, taps on its buttons, its camera, leaving and coming back.
#include "game/endless/endless.h"

#include "engine/platform/input.h"
#include "engine/prefs/preference_store.h"
#include "engine/render/camera.h"
#include "engine/ui/text.h"
#include "game/endless/despawn.h"
#include "game/endless/dino_game_controller.h"
#include "game/endless/player.h"
#include "game/endless/spawners.h"
#include "game/progress/local_storage.h"
#include "tests/app/app_fixture.h"

namespace apptest {
namespace {

class EndlessTest : public AppTest {
protected:
    /// Stores progress before the game starts.
    void StoreProgress(int level, bool passedAll) {
        auto store = engine::PreferenceStore::Open(options.dataDir);
        store->SetInt("FirstOpenKey", 0);
        store->SetInt("CurrentLevelKey", level);
        store->SetInt("PassAllLevelKey", passedAll ? 1 : 0);
    }
    Endless* endless() { return engine::RefCast<Endless>(UIController::instance->endless).get(); }
    DinoGameController* runner() { return DinoGameController::Instance.get(); }
    bool OnEndless() { return Shown(endless()) && runner() && level() == nullptr; }
    /// A press and release on the display at screen pixel `at`.
    void Tap(engine::Vec2 at = {270, 700}) {
        engine::Input& input = engine::Input::Of(engine());
        input.QueuePress(at);
        app->Frame();
        input.QueueRelease(at);
        app->Frame();
    }
    /// Plays like a player: jumps when a ground obstacle or a low bird comes
    /// near, waits under high ones. Runs `seconds` or until the run is over.
    void Play(float seconds) {
        const double end = engine().time().time + seconds;
        while (engine().time().time < end && runner()->GameSpeed() > 0) {
            const float x = runner()->player->transform().position().x;
            const float lead = 0.75f + runner()->GameSpeed() * 0.12f;
            bool jump = false, highNear = false;
            for (Obstacle* o : runner()->gameObject()->GetComponentsInChildren<Obstacle>()) {
                const engine::Vec3 p = o->transform().position();
                const bool low = p.y - runner()->player->transform().position().y < 1.2f;
                if (low && p.x > x && p.x - x < lead + 0.6f) jump = true;
                if (!low && p.x > x - 1.0f && p.x - x < lead + 3.0f) highNear = true;
            }
            jump = jump && !highNear;
            if (jump) {
                Tap();
            } else {
                app->Frame();
            }
        }
    }
    /// Runs until the run is over (no taps), at most `seconds`.
    bool RunUntilOver(float seconds) {
        return RunUntil([&] { return runner()->GameSpeed() == 0.0f; }, seconds);
    }
};

TEST_F(EndlessTest, EveryWayInAfterTheLastLevelOpensTheRunnerAndNoEmptyStage) {
    enum class Way { Start, Play, Win, Skip };
    for (Way way : {Way::Start, Way::Play, Way::Win, Way::Skip}) {
        SCOPED_TRACE(static_cast<int>(way));
        app.reset();
        std::filesystem::remove_all(options.dataDir);
        StoreProgress(150, way == Way::Start || way == Way::Play);
        if (way == Way::Play) {
            // A start with the flag but another level current shows the menu:
            // the waking rule clears the flag then, so set it while running.
            StoreProgress(149, false);
        }
        Start();
        app->Frame();
        switch (way) {
            case Way::Start:
                break;
            case Way::Play:
                LocalStorage::SetCurrentLevelID(150);
                LocalStorage::SetIsPassedAllLevel(true);
                ASSERT_TRUE(Shown(mainMenu()));
                mainMenu()->OnClickPlay();
                break;
            case Way::Win:
            case Way::Skip:
                // Level 1 stands in for level 150, which has no template.
                Load(1);
                game().currentLevelID = 150;
                game().isPlayBeforeLastLevel = false;
                game().isPlayNewLevel = true;
                if (way == Way::Skip) {
                    game().SkipLevel();
                } else {
                    game().attempt().DOWin(false);
                    ASSERT_TRUE(TakeNextOnWinScreen());
                }
                break;
        }
        ASSERT_TRUE(RunUntil([&] { return OnEndless(); }, 10.0f));
        EXPECT_TRUE(LocalStorage::IsPassedAllLevel());
        EXPECT_FALSE(runner()->isStarted);  // waiting for its first tap
        RunUntil([] { return false; }, 1.0f);
        EXPECT_EQ(level(), nullptr);
        EXPECT_TRUE(Events("log_error").empty()) << Events("log_error").front().dump();
    }
}

TEST_F(EndlessTest, AFreshRunnerShowsZerosAndAScriptedRunSurvivesThenLosesKeepingItsBest) {
    StoreProgress(150, true);
    Start();
    ASSERT_TRUE(RunUntil([&] { return OnEndless(); }, 2.0f));
    EXPECT_EQ(endless()->scoreText->text(), "0000");
    EXPECT_EQ(endless()->hiScoreText->text(), "0000");
    EXPECT_TRUE(endless()->tapToStart->activeSelf());

    // Repeatable obstacles for the scripted player.
    runner()->spawnerObstacle->Seed(3);
    runner()->spawnerBird->Seed(4);
    runner()->spawnerCloud->Seed(5);
    RunUntil([] { return false; }, 0.5f);
    Tap();
    ASSERT_TRUE(runner()->isStarted);
    EXPECT_FALSE(endless()->tapToStart->activeSelf());
    Play(15.0f);
    ASSERT_GT(runner()->GameSpeed(), 0.0f) << "lost at " << runner()->score;
    EXPECT_FALSE(Events("runner_jumped").empty());
    // Without taps the next obstacle ends the run.
    ASSERT_TRUE(RunUntilOver(10.0f));
    const float best = runner()->score;
    EXPECT_GT(best, 75.0f);
    EXPECT_EQ(endless()->hiScoreText->text(), DinoGameController::FormatScore(best));
    EXPECT_TRUE(endless()->panelLose->activeSelf());
    ASSERT_EQ(Events("run_over").size(), 1u);
    EXPECT_EQ(Events("best_score_changed").size(), 1u);

    // The best survives a restart.
    app.reset();
    Start();
    ASSERT_TRUE(RunUntil([&] { return OnEndless(); }, 2.0f));
    EXPECT_EQ(endless()->hiScoreText->text(), DinoGameController::FormatScore(best));
    EXPECT_EQ(endless()->scoreText->text(), "0000");
}

TEST_F(EndlessTest, ButtonsNeverJumpOrStartAndComingBackMakesANewWaitingRunner) {
    StoreProgress(150, true);
    Start();
    ASSERT_TRUE(RunUntil([&] { return OnEndless(); }, 2.0f));
    RunUntil([] { return false; }, 0.5f);
    engine::Ref<DinoGameController> first(runner());
    // The Back button sits in the top-left corner (55, 55 on the 540 x 960 display).
    Tap({55, 55});
    EXPECT_FALSE(first->isStarted);
    EXPECT_TRUE(Events("runner_jumped").empty());
    // Back led to level select under the fade, its Back to the main menu; Play comes back.
    ASSERT_TRUE(RunUntil([&] { return Shown(selectLevel()); }, 3.0f));
    EXPECT_EQ(runner(), nullptr);
    LeaveLevelSelect();
    mainMenu()->OnClickPlay();
    ASSERT_TRUE(RunUntil([&] { return OnEndless(); }, 3.0f));
    EXPECT_FALSE(first);  // the old runner is gone, this one is new
    EXPECT_FALSE(runner()->isStarted);

    // Replay after a game over runs at once from zero.
    RunUntil([] { return false; }, 0.5f);
    Tap();
    ASSERT_TRUE(RunUntilOver(10.0f));
    endless()->OnClickReplay();
    EXPECT_TRUE(runner()->isStarted);
    EXPECT_EQ(runner()->GameSpeed(), 5.0f);
    EXPECT_FALSE(endless()->panelLose->activeSelf());
    app->Frame();
    EXPECT_GT(runner()->score, 0.0f);
}

TEST_F(EndlessTest, LeavingInTheMiddleOfARunOrAfterItsEndLeavesNothingBehind) {
    StoreProgress(150, true);
    Start();
    for (float runFor : {1.2f, 6.0f}) {  // running, then after the game over
        SCOPED_TRACE(runFor);
        ASSERT_TRUE(RunUntil([&] { return OnEndless(); }, 3.0f));
        // The camera frames the runner closer than a level: 6 units above and
        // below, its left edge just behind the runner.
        engine::Camera* camera = engine::Camera::main();
        ASSERT_NE(camera, nullptr);
        EXPECT_FLOAT_EQ(camera->orthographicSize(), 6.0f);
        EXPECT_NEAR(camera->transform().position().x - 6.0f * camera->aspect(),
                    runner()->player->transform().position().x - 0.7f, 1e-3f);
        RunUntil([] { return false; }, 0.5f);
        Tap();
        RunUntil([] { return false; }, runFor);
        engine::Ref<DinoGameController> left(runner());
        endless()->OnClickBack();
        ASSERT_TRUE(RunUntil([&] { return Shown(selectLevel()); }, 3.0f));
        EXPECT_FALSE(left);
        EXPECT_FALSE(Shown(endless()));
        // Levels get their own view back: 9.6 units above and below the origin.
        EXPECT_FLOAT_EQ(camera->orthographicSize(), 9.6f);
        EXPECT_FLOAT_EQ(camera->transform().position().x, 0.0f);
        EXPECT_FLOAT_EQ(camera->transform().position().y, 0.0f);
        LeaveLevelSelect();
        EXPECT_TRUE(UIController::instance->coinGroup->activeSelf());
        mainMenu()->OnClickPlay();
    }
    EXPECT_TRUE(Events("log_error").empty()) << Events("log_error").front().dump();
}

}  // namespace
}  // namespace apptest
