// Controlling tweens: handles, pause and restart, kill and complete (also
// from inside callbacks), stopping by target, and targets that die.
#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

#include "engine/core/scene.h"
#include "tests/engine/tween/tween_fixture.h"

namespace engine {
namespace {

using testing::TweenTest;

// Acts on running tweens through their handles, through the manager and through the life of their
// target, then checks what still moves and which callbacks ran. There are two ways to end a tween:
// a plain kill leaves the value where it is and reports nothing, while completing writes the end
// value and runs OnComplete. A copied handle refers to the same tween, which is how a callback
// acts on the tween that called it. This empty component serves as a target distinct from the
// object that carries it.
struct Marker : Component {};

TEST_F(TweenTest, PauseHoldsAndPlayResumesWhereItStopped) {
    Tween t = FloatTo(1.0f, 1.0f);
    engine.RunFrames(15);
    t.Pause();
    EXPECT_FALSE(t.IsPlaying());
    engine.RunFrames(30);
    // Still 15 of 60 frames: the 30 paused ones do not count.
    EXPECT_NEAR(value, 0.25f, 1e-4f);
    t.TogglePause();
    EXPECT_TRUE(t.IsPlaying());
    engine.RunFrames(15);
    EXPECT_NEAR(value, 0.5f, 1e-4f);
}

TEST_F(TweenTest, RestartReplaysFromTheCapturedStartWithItsDelay) {
    value = 1.0f;
    int completed = 0;
    Tween t = FloatTo(3.0f, 1.0f).SetDelay(0.25f).OnComplete([&] { ++completed; });
    engine.RunFrames(45);
    // 15 frames of delay and then 30 of the 60 frames leave the value halfway between 1 and 3.
    EXPECT_NEAR(value, 2.0f, 1e-4f);
    t.Pause();
    t.Restart();
    // Restart writes the captured start back itself, before another frame runs.
    EXPECT_EQ(value, 1.0f);
    EXPECT_TRUE(t.IsPlaying()) << "restart plays";
    engine.RunFrames(45);
    // The same 45 frames give the same value as the first time, so the delay was served again.
    EXPECT_NEAR(value, 2.0f, 1e-4f);
    engine.RunFrames(30);
    EXPECT_EQ(completed, 1);
}

TEST_F(TweenTest, KillStopsWhereItIsWithoutCallbacks) {
    int updates = 0, completed = 0;
    Tween t = FloatTo(1.0f, 1.0f).OnUpdate([&] { ++updates; }).OnComplete([&] { ++completed; });
    engine.RunFrames(30);
    t.Kill();
    // Read after the kill, so an update that still came through would show as a difference.
    const int updatesAtKill = updates;
    engine.RunFrames(60);
    EXPECT_NEAR(value, 0.5f, 1e-4f);
    EXPECT_EQ(updates, updatesAtKill);
    EXPECT_EQ(completed, 0);
    EXPECT_FALSE(t.IsActive());
    EXPECT_FALSE(tweens.IsBusy());
}

TEST_F(TweenTest, CompleteJumpsToTheFinalValueOnce) {
    int completed = 0;
    Tween t = FloatTo(1.0f, 1.0f).SetLoops(3, LoopType::Yoyo).OnComplete([&] { ++completed; });
    engine.RunFrames(10);
    // Passing true completes instead of just stopping, here 10 frames into a run of 180.
    t.Kill(true);
    EXPECT_EQ(value, 1.0f) << "three yoyo plays end at the end value";
    EXPECT_EQ(completed, 1);
    // The tween has already ended, so completing it again must not run OnComplete a second time.
    t.Complete();
    engine.RunFrames(200);
    EXPECT_EQ(completed, 1);

    // Completing an endless tween, or one still in its delay, lands on its end.
    float other = 2.0f;
    Tween endless = tweens.To<float>([&] { return other; }, [&](float v) { other = v; }, 4.0f, 1.0f)
                        .SetLoops(-1, LoopType::Yoyo)
                        .SetDelay(5.0f);
    // No frame has run, so the delay is still pending, and an endless yoyo has no last play to
    // define its end; the end value 4 is used.
    endless.Complete();
    EXPECT_EQ(other, 4.0f);
}

TEST_F(TweenTest, EndedHandleIsInertEvenWhenItsSlotIsReused) {
    Tween old = FloatTo(1.0f, 1.0f);
    old.Kill();
    engine.Frame();  // the slot is released after the tween phase
    float other = 0.0f;
    // Created after the release so that it can take the old tween's slot. The old handle must then
    // recognise that the slot holds another tween.
    Tween fresh = tweens.To<float>([&] { return other; }, [&](float v) { other = v; }, 1.0f, 1.0f)
                      .SetEase(Ease::Linear);
    old.Pause();
    old.SetLoops(5).SetDelay(3.0f).OnComplete([] { FAIL() << "old handle reached the new tween"; });
    old.Complete();
    EXPECT_FALSE(old.IsActive());
    EXPECT_TRUE(fresh.IsPlaying());
    engine.RunFrames(60);
    // A pause or the 3 s delay leaking over from the old handle would keep this from reaching 1 in
    // 60 frames.
    EXPECT_EQ(other, 1.0f);

    // A default-constructed handle refers to no tween, and calls on it do nothing.
    Tween empty;
    empty.Kill();
    EXPECT_FALSE(empty.IsActive());
}

TEST_F(TweenTest, HandleOutlivingItsEngineIsInert) {
    // Declared outside the block so that it outlives the second engine and the manager in it.
    Tween t;
    {
        Engine other;
        t = TweenManager::Of(other).DelayedCall(1.0f, [] {});
        EXPECT_TRUE(t.IsActive());
    }
    EXPECT_FALSE(t.IsActive());
    t.Kill();
}

TEST_F(TweenTest, KillFromItsOwnUpdateStopsAtOnce) {
    int updates = 0, completed = 0;
    Tween t = FloatTo(1.0f, 1.0f).OnComplete([&] { ++completed; });
    // Set in a separate step because the callback needs the handle of the tween it belongs to.
    t.OnUpdate([&, t]() mutable {
        if (++updates == 10) t.Kill();
    });
    engine.RunFrames(90);
    EXPECT_EQ(updates, 10);
    EXPECT_EQ(completed, 0);
}

TEST_F(TweenTest, CompleteFromItsOwnStepCompleteEndsTheLoops) {
    int steps = 0, completed = 0;
    Tween t = FloatTo(1.0f, 0.25f).SetLoops(-1).OnComplete([&] { ++completed; });
    t.OnStepComplete([&, t]() mutable {
        if (++steps == 2) t.Complete();
    });
    engine.RunFrames(120);
    // Loops of 15 frames would give 8 steps in 120 frames. Completing inside the second step stops
    // the count there and adds no step of its own.
    EXPECT_EQ(steps, 2);
    EXPECT_EQ(completed, 1);
    EXPECT_EQ(value, 1.0f);
}

TEST_F(TweenTest, CallbackMayKillAndCreateOtherTweens) {
    float b = 0.0f;
    // Declared first so that the callback can refer to them. `later` is assigned after the
    // callback is set, which is early enough because the callback first runs inside Frame.
    Tween later, spawned;
    bool created = false;
    FloatTo(1.0f, 1.0f).OnUpdate([&] {
        if (created) return;
        created = true;
        later.Kill();  // later in this walk: must not move any more
        spawned = tweens.DelayedCall(0.0f, [] {});
    });
    // Created after the tween that kills it, so the walk has not reached it when the kill comes.
    later = tweens.To<float>([&] { return b; }, [&](float v) { b = v; }, 1.0f, 1.0f)
                .SetEase(Ease::Linear);
    engine.Frame();
    EXPECT_EQ(b, 0.0f);
    EXPECT_FALSE(later.IsActive());
    EXPECT_TRUE(spawned.IsActive()) << "created during the walk: not advanced in it";
    // The zero delay is due in the first walk that includes the new call, which is this one.
    engine.Frame();
    EXPECT_FALSE(spawned.IsActive());
}

TEST_F(TweenTest, KillTweensOfStopsOnlyThatTarget) {
    GameObject* a = Make("A");
    GameObject* b = Make("B");
    auto* marker = a->AddComponent<Marker>();
    float av = 0.0f, bv = 0.0f, mv = 0.0f;
    int aCompleted = 0;
    FloatTo(1.0f, 1.0f).SetTarget(a).OnComplete([&] { ++aCompleted; });
    tweens.To<float>([&] { return av; }, [&](float v) { av = v; }, 2.0f, 1.0f).SetTarget(a);
    tweens.To<float>([&] { return bv; }, [&](float v) { bv = v; }, 1.0f, 1.0f).SetTarget(b);
    tweens.To<float>([&] { return mv; }, [&](float v) { mv = v; }, 1.0f, 1.0f).SetTarget(marker);
    engine.RunFrames(6);
    EXPECT_EQ(tweens.CountTweensOf(*a), 2);

    // Completes both tweens early and returns how many it ended. The tween on the marker is not
    // among them, although the marker sits on this object.
    EXPECT_EQ(tweens.KillTweensOf(*a, /*complete=*/true), 2);
    EXPECT_EQ(value, 1.0f);
    EXPECT_EQ(av, 2.0f);
    EXPECT_EQ(aCompleted, 1);
    EXPECT_EQ(tweens.CountTweensOf(*a), 0);
    EXPECT_EQ(tweens.CountTweensOf(*b), 1);
    EXPECT_EQ(tweens.CountTweensOf(*marker), 1)
        << "a component's tweens are its own, not its object's";

    EXPECT_EQ(tweens.KillTweensOf(*b), 1);
    const float bAtKill = bv;
    engine.RunFrames(6);
    EXPECT_EQ(bv, bAtKill);
    EXPECT_GT(mv, 0.0f);
}

TEST_F(TweenTest, DestroyedTargetEndsTheTweenSilently) {
    GameObject* object = Make("Mover");
    auto* marker = object->AddComponent<Marker>();
    int objectCallbacks = 0, componentCallbacks = 0;
    // Endless, so it cannot finish by itself and the loss of its target is what ends it.
    Tween onObject = FloatTo(1.0f, 1.0f).SetTarget(object).SetLoops(-1);
    onObject.OnUpdate([&] { ++objectCallbacks; }).OnComplete([&] { ++objectCallbacks; });
    Tween onComponent = tweens.DelayedCall(0.5f, [&] { ++componentCallbacks; }).SetTarget(marker);
    engine.RunFrames(10);
    const int before = objectCallbacks;

    // Destroys the component alone. Its call was due at frame 30, and only 10 frames have passed.
    scene().DestroyImmediate(marker);
    EXPECT_FALSE(onComponent.IsActive());
    scene().Destroy(object);  // at the end of this frame
    engine.Frame();
    const int atDestroy = objectCallbacks;
    EXPECT_EQ(atDestroy, before + 1) << "still alive during the frame of Destroy";
    EXPECT_FALSE(onObject.IsActive());
    engine.RunFrames(120);
    EXPECT_EQ(objectCallbacks, atDestroy);
    EXPECT_EQ(componentCallbacks, 0);
    // OnComplete also adds to objectCallbacks, so the next check shows that completing after the
    // target's death runs nothing.
    onObject.Complete();
    EXPECT_EQ(objectCallbacks, atDestroy);
    EXPECT_FALSE(tweens.IsBusy());
}

TEST_F(TweenTest, TargetDestroyedByACallbackStopsTheRest) {
    GameObject* object = Make("Mover");
    int completed = 0;
    FloatTo(1.0f, 0.25f)
        .SetTarget(object)
        .SetLoops(2)
        .OnStepComplete([&] { scene().DestroyImmediate(object); })
        .OnComplete([&] { ++completed; });
    engine.RunFrames(60);
    EXPECT_EQ(completed, 0);
    // The first loop had already written its end value when its callback destroyed the target; no
    // second loop starts to change it.
    EXPECT_EQ(value, 1.0f);
}

TEST_F(TweenTest, EndlessQuietLoopsAreAmbientAndTheRestBusy) {
    EXPECT_FALSE(tweens.IsBusy());
    EXPECT_FALSE(tweens.IsAmbient());
    // No frame runs in this test. The answers follow from the state of the tweens at once, so it
    // does not matter that several of them share `value`.
    engine::Tween pulse = FloatTo(1.0f, 0.5f).SetLoops(-1, engine::LoopType::Yoyo);
    EXPECT_FALSE(tweens.IsBusy()) << "an endless pulse leads to nothing";
    EXPECT_TRUE(tweens.IsAmbient());

    // A per-loop callback is something the game waits on.
    engine::Tween counted = FloatTo(1.0f, 0.5f).SetLoops(-1).OnStepComplete([] {});
    EXPECT_TRUE(tweens.IsBusy());
    counted.Pause();
    EXPECT_FALSE(tweens.IsBusy()) << "a paused tween moves nothing";
    pulse.Kill();
    EXPECT_FALSE(tweens.IsAmbient());
    // A pulse on a switched-off object (a hidden screen) shows nothing.
    GameObject* hidden = Make("Hidden");
    engine::Tween unseen =
        FloatTo(1.0f, 0.5f).SetTarget(hidden).SetLoops(-1, engine::LoopType::Yoyo);
    // The pulse is dead and `counted` is paused, so this tween alone makes the manager ambient.
    EXPECT_TRUE(tweens.IsAmbient());
    hidden->SetActive(false);
    EXPECT_FALSE(tweens.IsAmbient());
    unseen.Kill();

    // Has no callback, yet counts as busy because its loops come to an end.
    engine::Tween finite = FloatTo(1.0f, 0.5f).SetLoops(3);
    EXPECT_TRUE(tweens.IsBusy());
    finite.Kill();
    counted.Kill();
}

TEST_F(TweenTest, KillAllEndsEverything) {
    int completed = 0;
    for (int i = 0; i < 3; ++i) tweens.DelayedCall(1.0f, [&] { ++completed; });
    EXPECT_EQ(tweens.activeCount(), 3u);
    EXPECT_TRUE(tweens.IsBusy());
    // Completing a delayed call runs it now, so the three calls fire without a frame.
    EXPECT_EQ(tweens.KillAll(true), 3);
    EXPECT_EQ(completed, 3);
    EXPECT_EQ(tweens.activeCount(), 0u);
}

TEST_F(TweenTest, TweensReachesTheCurrentEnginesManager) {
    EXPECT_EQ(Tweens(), &tweens);
    EXPECT_EQ(engine.GetSystem<TweenManager>(), &tweens);
}

}  // namespace
}  // namespace engine
