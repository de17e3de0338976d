// The runner of the game's template, driven frame by frame: the first tap,
// the speed and score, the jump, game over with the best score, replay.
#include <cmath>
#include <limits>
#include <map>

#include "engine/render/scrolling_sprite_renderer.h"
#include "engine/render/sprite_renderer.h"
#include "engine/ui/text.h"
#include "game/endless/animated_sprite.h"
#include "game/endless/despawn.h"
#include "game/events/game_events.h"
#include "tests/game/endless/runner_fixture.h"

namespace endlesstest {
namespace {

TEST_F(RunnerTest, NothingMovesUntilTheFirstTapWhichStartsTheRunWithoutAJump) {
    DinoGameController& g = StartRunner();
    int jumps = 0, starts = 0;
    engine::ScopedConnection jumped(
        game_events::runnerJumped.Connect([&](const game_events::RunnerJumped&) { ++jumps; }));
    engine::ScopedConnection started(
        game_events::runStarted.Connect([&](const game_events::RunStarted& e) {
            ++starts;
            EXPECT_FALSE(e.replay);
        }));
    const engine::Vec3 before = PlayerPosition();
    Run(1.0f);
    EXPECT_FALSE(g.isStarted);
    EXPECT_EQ(g.score, 0.0f);
    EXPECT_EQ(g.objectPoolManager->createdCount(), 0u);
    EXPECT_FLOAT_EQ(PlayerPosition().y, before.y);

    Tap();
    Run(0.2f);
    EXPECT_TRUE(g.isStarted);
    EXPECT_EQ(starts, 1);
    EXPECT_EQ(jumps, 0);
    EXPECT_NEAR(PlayerPosition().y, before.y, 1e-4f);
    EXPECT_GT(g.score, 0.0f);
}

TEST_F(RunnerTest, SpeedRisesLinearlyAndTheScoreIsTheDistanceRun) {
    DinoGameController& g = StartRunner();
    Tap();
    const double start = engine.time().time - kFrame;  // the press frame counted already
    Run(1.5f);
    const float t = static_cast<float>(engine.time().time - start);
    EXPECT_NEAR(g.GameSpeed(), 5.0f + 0.1f * t, 0.01f);
    EXPECT_NEAR(g.score, 5.0f * t + 0.05f * t * t, 0.1f);
}

TEST_F(RunnerTest, AJumpFromTheGroundRisesAbout1Point63AndLastsAbout0Point82Seconds) {
    DinoGameController& g = StartRunner();
    g.spawnerObstacle->gameObject()->SetActive(false);  // nothing to hit
    g.spawnerBird->gameObject()->SetActive(false);
    Tap();
    const float ground = PlayerPosition().y;
    engine::Input::Of(engine).QueuePress({270, 700});
    float top = ground;
    int airborne = 0;
    for (int i = 0; i < 120; ++i) {
        engine.Frame();
        if (i == 0) engine::Input::Of(engine).QueueRelease({270, 700});
        top = std::max(top, PlayerPosition().y);
        if (PlayerPosition().y > ground + 1e-3f) ++airborne;
    }
    // 8² / (2 · 19.62) = 1.63 in continuous time; stepping at 60 fps (speed
    // applied after each frame's gravity) adds half a frame of the jump speed.
    EXPECT_NEAR(top - ground, 8.0f * 8.0f / (2 * 19.62f) + 8.0f * kFrame / 2, 0.01f);
    EXPECT_NEAR(airborne * kFrame, 0.82f, 3 * kFrame);
    EXPECT_NEAR(PlayerPosition().y, ground, 0.02f);  // landed again
}

TEST_F(RunnerTest, GameOverStoresAHigherBestLeavesAHigherOneAndReplayRunsAtOnce) {
    store->SetFloat(DinoGameController::HiscoreKey, 3.0f);
    DinoGameController& g = StartRunner();
    float overScore = -1, overBest = -1;
    engine::ScopedConnection over(game_events::runOver.Connect([&](const game_events::RunOver& e) {
        overScore = e.score;
        overBest = e.best;
    }));
    Tap();
    // No jumps: the first crate ends the run.
    for (int i = 0; i < 600 && overScore < 0; ++i) engine.Frame();
    ASSERT_GT(overScore, 3.0f);
    EXPECT_FLOAT_EQ(overBest, overScore);
    EXPECT_FLOAT_EQ(store->GetFloat(DinoGameController::HiscoreKey, 0), overScore);
    EXPECT_EQ(g.GameSpeed(), 0.0f);
    EXPECT_FALSE(g.player->gameObject()->activeSelf());
    engine.Frame();
    EXPECT_TRUE(g.gameObject()->GetComponentsInChildren<Obstacle>().empty());

    // Replay: from 0 at the start speed, moving in the very next frame.
    g.NewGame(false);
    EXPECT_TRUE(g.isStarted);
    EXPECT_EQ(g.score, 0.0f);
    EXPECT_EQ(g.GameSpeed(), 5.0f);
    engine.Frame();
    EXPECT_GT(g.score, 0.0f);

    store->SetFloat(DinoGameController::HiscoreKey, 500.0f);
    overScore = -1;
    for (int i = 0; i < 600 && overScore < 0; ++i) engine.Frame();
    ASSERT_GT(overScore, 0.0f);
    EXPECT_FLOAT_EQ(store->GetFloat(DinoGameController::HiscoreKey, 0), 500.0f);
}

// A best score the game could never have stored reads as 0: the screen
// shows "0000" and the next game over stores its own score.
TEST_F(RunnerTest, ADamagedStoredBestReadsAsZeroAndTheNextRunReplacesIt) {
    for (float stored : {1e30f, std::numeric_limits<float>::infinity(),
                         -std::numeric_limits<float>::infinity(), -5.0f, 2e9f}) {
        SCOPED_TRACE(stored);
        store->SetFloat(DinoGameController::HiscoreKey, stored);
        engine::Text* best = Make("Best")->AddComponent<engine::Text>();
        DinoGameController& g = StartRunner();
        g.hiScoreText = engine::Ref<engine::Text>(best);
        g.UpdateHiscore();
        EXPECT_EQ(best->text(), "0000");
        Tap();
        for (int i = 0; i < 600 && g.GameSpeed() > 0.0f; ++i) engine.Frame();
        ASSERT_EQ(g.GameSpeed(), 0.0f) << "the first crate ends the run";
        EXPECT_FLOAT_EQ(store->GetFloat(DinoGameController::HiscoreKey, 0), g.score);
        EXPECT_EQ(best->text(), DinoGameController::FormatScore(g.score));
        scene().DestroyImmediate(runnerObject);
        engine.Frame();
    }
}

TEST_F(RunnerTest, ASecondRunnerDestroysItselfAndTheFirstStaysTheInstance) {
    DinoGameController& first = StartRunner();
    engine::Ref<engine::GameObject> second(
        engine::Resources::Instantiate(*engine::Resources::Load("Endless/DinoGame"), scene()));
    EXPECT_FALSE(second);
    EXPECT_EQ(DinoGameController::Instance.get(), &first);
    scene().DestroyImmediate(first.gameObject());
    EXPECT_FALSE(DinoGameController::Instance);
}

TEST_F(RunnerTest, ScoresShowTheirFloorWithAtLeastFourDigits) {
    const struct {
        float score;
        const char* shown;
    } cases[] = {{0.0f, "0000"}, {57.9f, "0057"}, {999.99f, "0999"}, {12345.2f, "12345"}};
    for (const auto& c : cases) EXPECT_EQ(DinoGameController::FormatScore(c.score), c.shown);
}

TEST_F(RunnerTest, EachSpawnerDrawsItsPeriodAnewOnActivationAndTheFirstObstacleComesAtOnce) {
    DinoGameController& g = StartRunner();
    Tap();
    // The press frame placed the first obstacle already.
    EXPECT_EQ(g.spawnerObstacle->gameObject()->GetComponentsInChildren<Obstacle>().size(), 1u);
    EXPECT_TRUE(g.spawnerBird->gameObject()->GetComponentsInChildren<Obstacle>().empty());
    for (Spawner* s : std::vector<Spawner*>{g.spawnerObstacle.get(), g.spawnerBird.get(),
                                            g.spawnerCloud.get()}) {
        SCOPED_TRACE(s->typeName());
        std::vector<float> periods;
        for (int i = 0; i < 3; ++i) {
            const float p = s->period();
            EXPECT_GE(p, s->minSpawnRate);
            EXPECT_LE(p, s->maxSpawnRate);
            periods.push_back(p);
            s->gameObject()->SetActive(false);
            s->gameObject()->SetActive(true);  // the run is under way: the schedule starts at once
        }
        EXPECT_FALSE(periods[0] == periods[1] && periods[1] == periods[2]);
    }
}

TEST_F(RunnerTest, ObstaclesComeEvenlySpacedAtTheDrawnPeriod) {
    DinoGameController& g = StartRunner();
    g.player->gameObject()->SetActive(false);  // nothing ends the run
    g.StartRun();
    // A spawn is an obstacle that was not on the run last frame, or one the
    // pool handed out again (it jumped back to the right). Counting them
    // catches a spawn in the same frame as a despawn, which a plain count of
    // obstacles would miss.
    std::vector<double> spawnTimes;
    std::map<const Obstacle*, float> lastX;
    for (int i = 0; i < 6 * 60; ++i) {
        engine.Frame();
        std::map<const Obstacle*, float> nowX;
        bool spawned = false;
        for (Obstacle* obstacle :
             g.spawnerObstacle->gameObject()->GetComponentsInChildren<Obstacle>()) {
            const float x = obstacle->transform().position().x;
            const auto before = lastX.find(obstacle);
            if (before == lastX.end() || x > before->second) spawned = true;
            nowX[obstacle] = x;
        }
        if (spawned) spawnTimes.push_back(engine.time().time);
        lastX = std::move(nowX);
    }
    ASSERT_GE(spawnTimes.size(), 2u);
    for (size_t i = 1; i < spawnTimes.size(); ++i)
        EXPECT_NEAR(spawnTimes[i] - spawnTimes[i - 1], g.spawnerObstacle->period(), kFrame * 1.01);
}

// The ground's picture, one texture across the 12-unit strip, moves at the
// game speed: at 5 units per second 5/12 of a texture per second, 1/144 of
// one per frame, the same 5 units per second the crates move.
TEST_F(RunnerTest, TheGroundScrollsAtTheGameSpeed) {
    DinoGameController& g = StartRunner();
    g.player->gameObject()->SetActive(false);  // nothing ends the run
    g.gameSpeedIncrease = 0.0f;
    auto* ground = runnerObject->transform().Find("Ground")->gameObject();
    auto* strip = ground->GetComponent<engine::ScrollingSpriteRenderer>();
    ASSERT_NE(strip, nullptr);
    ASSERT_FLOAT_EQ(ground->transform().localScale().x, 12.0f);
    Run(1.0f);
    EXPECT_EQ(strip->textureOffset(), 0.0f) << "still until the run starts";
    g.StartRun();
    engine.Frame();
    Obstacle* crate = g.spawnerObstacle->gameObject()->GetComponentsInChildren<Obstacle>().at(0);
    for (int i = 0; i < 90; ++i) {
        const float before = strip->textureOffset();
        const float crateBefore = crate->transform().position().x;
        engine.Frame();
        float advance = strip->textureOffset() - before;
        if (advance < 0.0f) advance += 1.0f;  // the offset wraps at 1
        EXPECT_NEAR(advance, 5.0f / 12.0f / 60.0f, 1e-5f) << "frame " << i;
        EXPECT_NEAR(advance * 12.0f, crateBefore - crate->transform().position().x, 1e-4f);
    }
}

TEST_F(RunnerTest, AtSpeed10TheFramesAdvanceEveryTenthOfASecond) {
    DinoGameController& g = StartRunner();
    g.spawnerObstacle->gameObject()->SetActive(false);
    g.spawnerBird->gameObject()->SetActive(false);
    g.gameSpeedIncrease = 0.0f;
    g.SetGameSpeed(10.0f);
    Tap();
    AnimatedSprite* look = g.player->runAnimation.get();
    ASSERT_NE(look, nullptr);
    std::vector<double> changes;
    int last = look->frame;
    for (int i = 0; i < 90; ++i) {
        engine.Frame();
        if (look->frame != last) changes.push_back(engine.time().time);
        last = look->frame;
    }
    ASSERT_GE(changes.size(), 8u);
    for (size_t i = 1; i < changes.size(); ++i)
        EXPECT_NEAR(changes[i] - changes[i - 1], 0.1, kFrame * 1.01);
}

}  // namespace
}  // namespace endlesstest
