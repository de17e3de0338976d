// When tweens and delayed calls move: creation point, delays, time scale,
// loops and the carry-over of leftover time.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/scene.h"
#include "tests/engine/tween/tween_fixture.h"

namespace engine {
namespace {

using testing::Recorder;
using testing::TweenTest;
using Journal = std::vector<std::string>;

// Pins down the frame in which tweens and delayed calls act, with frames of 1/60 s, so that 0.25 s
// falls on frame 15. Tests tend to stop at chosen points of the run, such as halfway or one frame
// before the end, to tell exact timing from nearly right. Tweens advance in their own phase of the
// frame, between Update and LateUpdate, and something created inside that phase waits for the next
// one. Scaled time drives them unless SetUnscaled is used.
TEST_F(TweenTest, LinearTweenReachesHalfwayAndEndOnTime) {
    int completed = 0;
    Tween t = FloatTo(1.0f, 1.0f).OnComplete([&] { ++completed; });
    engine.RunFrames(30);
    EXPECT_NEAR(value, 0.5f, 1e-4f);
    engine.RunFrames(29);
    EXPECT_EQ(completed, 0);
    EXPECT_TRUE(t.IsActive());
    engine.Frame();
    EXPECT_EQ(value, 1.0f);
    EXPECT_EQ(completed, 1);
    EXPECT_FALSE(t.IsActive());
    engine.RunFrames(5);
    EXPECT_EQ(completed, 1);
}

TEST_F(TweenTest, EaseShapesTheValueBetweenExactEnds) {
    value = 2.0f;
    FloatTo(4.0f, 1.0f).SetEase(Ease::InQuad);
    engine.RunFrames(30);
    EXPECT_NEAR(value, 2.0f + 2.0f * 0.25f, 1e-4f);
    engine.RunFrames(30);
    EXPECT_EQ(value, 4.0f);
}

TEST_F(TweenTest, DefaultEaseIsOutQuadAndCustomCurvesApply) {
    // Calls To directly, because FloatTo sets a linear ease. OutQuad at 0.5 gives 0.75.
    tweens.To<float>([this] { return value; }, [this](float v) { value = v; }, 1.0f, 1.0f);
    engine.RunFrames(30);
    EXPECT_NEAR(value, 0.75f, 1e-4f);

    float other = 0.0f;
    tweens.To<float>([&] { return other; }, [&](float v) { other = v; }, 10.0f, 1.0f)
        .SetEase([](float t) { return t < 0.5f ? 0.0f : 1.0f; });
    // Frame 29 is at 29/60, just under the step at 0.5. Frame 30 must reach exactly 0.5, so the
    // summed time may not fall short of it.
    engine.RunFrames(29);
    EXPECT_EQ(other, 0.0f);
    engine.Frame();
    EXPECT_EQ(other, 10.0f);
}

TEST_F(TweenTest, DelayHoldsTheStartAndReadsTheStartValueWhenItEnds) {
    FloatTo(1.0f, 1.0f).SetDelay(0.5f);
    engine.RunFrames(15);
    value = 0.5f;  // changed during the delay: the tween starts from here
    engine.RunFrames(15);
    EXPECT_EQ(value, 0.5f);
    engine.RunFrames(30);
    // Halfway from 0.5 to 1. A start value read at creation would give 0.5 here.
    EXPECT_NEAR(value, 0.75f, 1e-4f);
    engine.RunFrames(30);
    EXPECT_EQ(value, 1.0f);
}

TEST_F(TweenTest, RelativeEndIsAnOffsetFromTheStart) {
    value = 3.0f;
    // Adds -1 to the start, so 3 goes to 2; taken as an absolute end it would go to -1.
    FloatTo(-1.0f, 0.5f).SetRelative();
    engine.RunFrames(30);
    EXPECT_EQ(value, 2.0f);
}

// Frame in which a delayed call created before the first frame fires.
struct DelayCase {
    float delay;
    int64_t expectedFrame;
};

TEST_F(TweenTest, DelayedCallFiresInFirstFrameWhoseGameTimeReachesIt) {
    // 0.26 s is 15.6 frames, so the call waits for frame 16. A delay of 0 still needs a frame to
    // fire in.
    const DelayCase cases[] = {{0.0f, 1},   {1.0f / 60.0f, 1}, {0.25f, 15},
                               {0.26f, 16}, {1.0f, 60},        {2.5f, 150}};
    // -1 marks a call that has not fired. The index is captured by value in the loop below, since
    // the loop variable is gone when the calls run.
    std::vector<int64_t> fired(std::size(cases), -1);
    for (size_t i = 0; i < std::size(cases); ++i)
        tweens.DelayedCall(cases[i].delay, [&, i] { fired[i] = engine.time().frameCount; });
    engine.RunFrames(200);
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(fired[i], cases[i].expectedFrame) << "delay " << cases[i].delay;
}

TEST_F(TweenTest, DelayIsMeasuredFromCreationNotFromTheFirstFrame) {
    engine.RunFrames(10);
    int64_t fired = -1;
    tweens.DelayedCall(0.25f, [&] { fired = engine.time().frameCount; });
    engine.RunFrames(30);
    // Created at frame 10 and due 15 frames later.
    EXPECT_EQ(fired, 25);
}

TEST_F(TweenTest, DelayedCallFromUpdateRunsInThatFramesTweenPhase) {
    Journal journal;
    auto* rec = Make("R")->AddComponent<Recorder>(&journal, "R");
    rec->onUpdate = [&](Recorder&) {
        // Creates the call in the middle of frame 2, after that frame's Update has begun but
        // before its tween phase.
        if (engine.time().frameCount == 2)
            tweens.DelayedCall(0.0f, [&] { journal.push_back("delayed"); });
    };
    engine.RunFrames(2);
    EXPECT_EQ(journal, (Journal{"R.Awake", "R.OnEnable", "R.Start", "R.Update", "R.LateUpdate",
                                "R.Update", "delayed", "R.LateUpdate"}));
    scene().DestroyImmediate(rec->gameObject());  // its last hooks log while `journal` lives
}

TEST_F(TweenTest, DelayedCallFromATweenCallbackWaitsForTheNextTweenPhase) {
    std::vector<int64_t> frames;
    tweens.DelayedCall(0.0f, [&] {
        frames.push_back(engine.time().frameCount);
        tweens.DelayedCall(0.0f, [&] { frames.push_back(engine.time().frameCount); });
    });
    engine.RunFrames(3);
    // The inner call is created during the tween phase of frame 1. If that phase also ran new
    // entries, both would report frame 1.
    EXPECT_EQ(frames, (std::vector<int64_t>{1, 2}));
}

TEST_F(TweenTest, DelayedCallsCountScaledGameTime) {
    int64_t half = -1, paused = -1, unscaled = -1;
    engine.time().timeScale = 0.5f;
    tweens.DelayedCall(1.0f, [&] { half = engine.time().frameCount; });
    engine.RunFrames(200);
    // One second of game time at half speed takes 2 s, or 120 frames.
    EXPECT_EQ(half, 120);

    engine.time().timeScale = 0.0f;
    tweens.DelayedCall(0.1f, [&] { paused = engine.time().frameCount; });
    tweens.DelayedCall(1.0f, [&] { unscaled = engine.time().frameCount; }).SetUnscaled();
    engine.RunFrames(300);
    EXPECT_EQ(paused, -1) << "time scale 0 freezes game-time delays";
    EXPECT_EQ(unscaled, 200 + 60);
    engine.time().timeScale = 1.0f;
    engine.RunFrames(6);
    // None of the 300 frozen frames counted toward the delay. The whole 0.1 s, 6 frames, is still
    // to run from frame 500.
    EXPECT_EQ(paused, 506);
}

TEST_F(TweenTest, UnscaledTweenMovesWhileGameTimeIsPaused) {
    engine.time().timeScale = 0.0f;
    FloatTo(1.0f, 1.0f).SetUnscaled();
    engine.RunFrames(30);
    EXPECT_NEAR(value, 0.5f, 1e-4f);
}

TEST_F(TweenTest, YoyoPlaysBackwardsOnOddLoops) {
    FloatTo(1.0f, 1.0f).SetLoops(-1, LoopType::Yoyo);
    engine.RunFrames(75);  // 1.25 loops: on the way back
    EXPECT_NEAR(value, 0.75f, 1e-4f);
    engine.RunFrames(15);  // 1.5 loops
    EXPECT_NEAR(value, 0.5f, 1e-4f);
    engine.RunFrames(30);  // 2 loops: back at the start
    EXPECT_NEAR(value, 0.0f, 1e-4f);
    engine.RunFrames(30);
    // Frame 150 is 2.5 loops, and the third loop runs forwards again.
    EXPECT_NEAR(value, 0.5f, 1e-4f);
}

TEST_F(TweenTest, YoyoMirrorsTheEaseInTime) {
    FloatTo(1.0f, 1.0f).SetEase(Ease::InQuad).SetLoops(2, LoopType::Yoyo);
    engine.RunFrames(75);  // backwards at loop fraction 0.25: InQuad(0.75)
    // The way back retraces the same curve, 0.75^2 = 0.5625. Easing the return afresh would give 1
    // - 0.25^2 = 0.9375.
    EXPECT_NEAR(value, 0.5625f, 1e-4f);
    engine.RunFrames(45);
    EXPECT_EQ(value, 0.0f) << "an even yoyo count ends at the start value";
}

TEST_F(TweenTest, LoopCountRunsStepCompleteEachLoopAndCompleteOnce) {
    int steps = 0, completed = 0;
    std::vector<float> valuesAtStep;
    Tween t = FloatTo(1.0f, 0.5f).SetLoops(3).OnStepComplete([&] {
        ++steps;
        valuesAtStep.push_back(value);
    });
    t.OnComplete([&] { ++completed; });
    engine.RunFrames(45);  // 1.5 loops
    EXPECT_EQ(steps, 1);
    EXPECT_EQ(t.CompletedLoops(), 1);
    EXPECT_NEAR(value, 0.5f, 1e-4f) << "a restart loop begins again from the start";
    engine.RunFrames(60);
    EXPECT_EQ(steps, 3);
    EXPECT_EQ(completed, 1);
    // The callback sees the end value of each loop, before the next loop sets the value back to
    // the start.
    EXPECT_EQ(valuesAtStep, (std::vector<float>{1.0f, 1.0f, 1.0f}));
    EXPECT_FALSE(t.IsActive());
}

TEST_F(TweenTest, LeftoverTimeCarriesIntoTheNextLoops) {
    int steps = 0;
    FloatTo(1.0f, 0.1f).SetLoops(-1).OnStepComplete([&] { ++steps; });
    engine.Frame(0.25f);  // two and a half loops in one long frame
    EXPECT_EQ(steps, 2);
    // The half loop left over after two steps is already applied to the third.
    EXPECT_NEAR(value, 0.5f, 1e-4f);
    // Many short frames do not drift: 600 loops of 0.1 s in 60 s of frames.
    engine.RunFrames(3600 - 15);
    // The long first frame stood for 15 short ones. Together with the other 3585 it makes 60 s,
    // and losing the leftover at each loop end would give fewer steps.
    EXPECT_EQ(steps, 600);
}

TEST_F(TweenTest, ZeroDurationLandsOnTheEndInTheNextPhase) {
    FloatTo(5.0f, 0.0f);
    // Even with no duration, creating the tween writes nothing; the value changes in the next
    // tween phase.
    EXPECT_EQ(value, 0.0f);
    engine.Frame();
    EXPECT_EQ(value, 5.0f);
}

TEST_F(TweenTest, SpeedBasedDurationIsDistanceOverSpeed) {
    value = 1.0f;
    Tween t = FloatTo(-3.0f, 2.0f).SetSpeedBased();  // 4 units at 2 units/s
    engine.RunFrames(60);
    // The distance counts without its sign: from 1 to -3 is 4 units, of which one second covers 2.
    EXPECT_NEAR(value, -1.0f, 1e-4f);
    engine.RunFrames(60);
    EXPECT_EQ(value, -3.0f);
    EXPECT_FALSE(t.IsActive());
}

}  // namespace
}  // namespace engine
