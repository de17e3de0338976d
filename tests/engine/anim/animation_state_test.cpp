// AnimationState: timing of new entries, loops and completion, events (also
// across loop boundaries and in one large step), handlers that change the
// listener list or the state while they run, cross-fades, queues with
// delays, empty animations, layered tracks and refused calls.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "tests/engine/anim/anim_test_support.h"

namespace animtest {
namespace {

using ::testing::ElementsAre;

// Plays animations from a small rig through one AnimationState and checks entry times,
// notifications and the arm's angle. A test sets or queues entries, steps the state with Update,
// then reads the journal, which lists notifications in the order they arrive, or poses the
// skeleton. Setting an entry changes the pose at once, but its notifications wait for the next
// Update. An entry also does not move in its first Update, so most tests spend that one on a step
// of 0 before they measure time.
class AnimationStateTest : public ::testing::Test {
protected:
    AnimationStateTest() : data(Rig()), skeleton(data), state(data) {}

    // Resets the skeleton to its setup pose, where the arm is at 90, and applies the state without
    // advancing it, so reading the angle moves no time forward.
    float ArmRotation() { return Rotation(state, skeleton, "arm"); }

    // Declared first because members are built in this order, and both the skeleton and the state
    // are constructed from it.
    std::shared_ptr<SkeletonData> data;
    Skeleton skeleton;
    AnimationState state;
    Journal journal;
};

TEST_F(AnimationStateTest, AnEntryStartsMovingAfterTheFrameItWasSetIn) {
    TrackEntryPtr entry = state.SetAnimation(0, "swing", false);
    ASSERT_NE(entry, nullptr);
    EXPECT_FLOAT_EQ(ArmRotation(), 90.0f);  // shown at its first frame at once
    // This half second is not counted: it is the entry's first Update. Only the next one moves it
    // to 0.5, where swing has turned the arm by 45 from 90.
    state.Update(0.5f);
    EXPECT_FLOAT_EQ(entry->trackTime(), 0.0f);
    state.Update(0.5f);
    EXPECT_FLOAT_EQ(entry->trackTime(), 0.5f);
    EXPECT_NEAR(ArmRotation(), 135.0f, 1e-4f);
}

TEST_F(AnimationStateTest, LoopingCompletesOncePerLoop) {
    journal.Listen(state);
    TrackEntryPtr entry = state.SetAnimation(0, "pulse", true);
    int own = 0;
    entry->onComplete = [&own](TrackEntry&) { ++own; };
    state.Update(0.0f);
    // 210 steps of 1/60 s cover three full loops of the 1 s animation and half of a fourth, which
    // has not completed yet.
    Advance(state, 3.5f);
    EXPECT_EQ(journal.Only("complete").size(), 3u);
    EXPECT_EQ(own, 3);
    EXPECT_EQ(entry->completedLoops(), 3);
    EXPECT_NEAR(entry->animationTime(), 0.5f, 1e-3f);
}

TEST_F(AnimationStateTest, OnlyALoopWithNothingAheadIsAmbient) {
    EXPECT_FALSE(state.IsAmbient());  // nothing plays
    state.SetAnimation(0, "pulse", true);
    state.Update(0.0f);
    EXPECT_TRUE(state.IsAmbient());

    // Something queued after the loop will change the picture.
    state.AddAnimation(0, "swing", false, 1.0f);
    EXPECT_FALSE(state.IsAmbient());
    // A cross-fade in progress, then a non-looping entry.
    state.SetAnimation(0, "swing", false)->SetMixDuration(0.5f);
    state.Update(0.1f);
    EXPECT_FALSE(state.IsAmbient());
    // The 0.5 s mix is over by now, so what keeps the state from being ambient is that swing does
    // not loop.
    Advance(state, 1.0f);
    EXPECT_FALSE(state.IsAmbient());
    EXPECT_TRUE(state.IsAnimating());
    // A fade to the empty animation ends with nothing playing.
    state.SetAnimation(0, "pulse", true);
    state.SetEmptyAnimation(0, 0.5f);
    state.Update(0.1f);
    EXPECT_FALSE(state.IsAmbient());
}

TEST_F(AnimationStateTest, NonLoopingCompletesOnceAndHoldsItsLastFrame) {
    journal.Listen(state);
    state.SetAnimation(0, "swing", false);
    state.Update(0.0f);
    Advance(state, 3.0f);
    // There is no "end swing": a finished entry stays current and keeps posing the arm at 90 + 90
    // until something replaces it.
    EXPECT_THAT(journal.lines, ElementsAre("start swing", "complete swing"));
    EXPECT_NEAR(ArmRotation(), 180.0f, 1e-4f);
}

TEST_F(AnimationStateTest, EventsArriveAtTheirTimeWithTheirPayload) {
    TrackEntryPtr entry = state.SetAnimation(0, "pulse", false);
    std::vector<float> arrivals;
    entry->onEvent = [&arrivals](TrackEntry& e, const engine::AnimationEvent&) {
        // Stores the entry's time when the handler runs, which belongs to the frame, not the time
        // written in the key.
        arrivals.push_back(e.trackTime());
    };
    journal.Listen(state);
    state.Update(0.0f);
    Advance(state, 2.0f);
    // The hit key sets no values and takes the event's 7, 0.5 and "pow". The mark key overrides
    // only the int with 3, so its float is 0 and its empty string leaves a trailing space.
    EXPECT_THAT(journal.Only("event"),
                ElementsAre("event hit@0.25 7 0.5 pow", "event mark@1 3 0 "));
    ASSERT_EQ(arrivals.size(), 2u);
    // In the first frame at or past each key (frame steps of 1/60 s).
    EXPECT_NEAR(arrivals[0], 0.25f, 1e-4f);
    // Key 0.25 falls on the 15th step and key 1.0 on the 60th. The tolerance absorbs the rounding
    // from adding up the steps.
    EXPECT_NEAR(arrivals[1], 1.0f, 1e-4f);
}

TEST_F(AnimationStateTest, OneLargeStepReportsEveryLoopInOrder) {
    state.SetAnimation(0, "pulse", true);
    journal.Listen(state);
    state.Update(0.0f);
    // The step passes 1 s and 2 s and stops halfway through the third loop, so two loops report in
    // full and the third only its hit. At each boundary the event comes before the completion.
    state.Update(2.5f);
    EXPECT_THAT(journal.lines,
                ElementsAre("start pulse", "event hit@0.25 7 0.5 pow", "event mark@1 3 0 ",
                            "complete pulse", "event hit@0.25 7 0.5 pow", "event mark@1 3 0 ",
                            "complete pulse", "event hit@0.25 7 0.5 pow"));
}

TEST_F(AnimationStateTest, AnEventOnTheLoopBoundaryFiresOncePerLoop) {
    state.SetAnimation(0, "pulse", true);
    journal.Listen(state);
    state.Update(0.0f);
    // 0.25 is exact in binary, so the sum reaches the boundaries without rounding and really tests
    // a step that ends on a key.
    for (int i = 0; i < 8; ++i) state.Update(0.25f);  // lands exactly on 1 s and 2 s
    EXPECT_EQ(journal.Only("event mark").size(), 2u);
    EXPECT_EQ(journal.Only("complete").size(), 2u);
    // At 2.25 s the third loop reaches its hit. The mark that fired at 2 s must not fire again
    // because the next step starts there.
    state.Update(0.25f);
    EXPECT_EQ(journal.Only("event mark").size(), 2u);
    EXPECT_EQ(journal.Only("event hit").size(), 3u);
}

// --- Handlers changing things while they run ---

TEST_F(AnimationStateTest, AListenerThatRemovesItselfIsNotCalledAgain) {
    int calls = 0;
    // Captured by reference, since the id is known only after AddCompleteListener has returned.
    AnimationState::ListenerId id = 0;
    id = state.AddCompleteListener([&](TrackEntry&) {
        ++calls;
        state.RemoveListener(id);
    });
    state.SetAnimation(0, "pulse", true);
    state.Update(0.0f);
    state.Update(3.5f);  // three completes in one dispatch
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(state.listenerCount(), 0u);
}

TEST_F(AnimationStateTest, AListenerAddedDuringDispatchHearsTheNextNotification) {
    int later = 0;
    bool added = false;
    state.AddCompleteListener([&](TrackEntry&) {
        // Without this guard the second completion would add another listener.
        if (added) return;
        added = true;
        state.AddCompleteListener([&later](TrackEntry&) { ++later; });
    });
    state.SetAnimation(0, "pulse", true);
    state.Update(0.0f);
    // The new listener is added while this completion is being delivered and is left out of that
    // delivery. It first hears the completion at 2 s.
    state.Update(1.0f);
    EXPECT_EQ(later, 0);
    state.Update(1.0f);
    EXPECT_EQ(later, 1);
}

TEST_F(AnimationStateTest, AListenerRemovedByAnEarlierOneIsSkipped) {
    int second = 0;
    AnimationState::ListenerId secondId = 0;
    // Runs first because it was added first. By the time a completion arrives, `secondId` holds
    // the id assigned below.
    state.AddCompleteListener([&](TrackEntry&) { state.RemoveListener(secondId); });
    secondId = state.AddCompleteListener([&second](TrackEntry&) { ++second; });
    state.SetAnimation(0, "pulse", true);
    state.Update(0.0f);
    state.Update(1.0f);
    EXPECT_EQ(second, 0);
}

TEST_F(AnimationStateTest, AnEntryHandlerMayClearItself) {
    TrackEntryPtr entry = state.SetAnimation(0, "pulse", true);
    int calls = 0;
    entry->onComplete = [&calls](TrackEntry& e) {
        ++calls;
        e.onComplete = nullptr;  // destroys the running handler's function object
    };
    state.Update(0.0f);
    // Three loops complete in this step, and the second and third find no handler on the entry.
    state.Update(3.0f);
    EXPECT_EQ(calls, 1);
}

TEST_F(AnimationStateTest, ACompletionHandlerMayPlayTheNextAnimation) {
    // The cannon's pattern: once the attack completes, idle loops.
    journal.Listen(state);
    AnimationState::ListenerId id = 0;
    id = state.AddCompleteListener([&](TrackEntry& e) {
        // State-wide listeners hear every entry's completion, so the name has to be checked.
        if (e.animationName() != "swing") return;
        // Replacing the entry from inside the handler adds "end swing" and "start left" to the
        // notifications, and they are still delivered within the same Update, after the
        // completion.
        state.SetAnimation(0, "left", true);
        state.RemoveListener(id);
    });
    state.SetAnimation(0, "swing", false);
    state.Update(0.0f);
    state.Update(1.5f);
    EXPECT_THAT(journal.lines,
                ElementsAre("start swing", "complete swing", "end swing", "start left"));
    EXPECT_EQ(state.GetCurrent(0)->animationName(), "left");
    // The half second left over from the 1.5 s step is not passed on: an entry set from a handler
    // starts at 0, unlike a queued one.
    EXPECT_FLOAT_EQ(state.GetCurrent(0)->trackTime(), 0.0f);
}

TEST_F(AnimationStateTest, NotificationsWaitForUpdateSoHandlersCanBeSetAfterwards) {
    TrackEntryPtr first = state.SetAnimation(0, "left", true);
    std::vector<std::string> seen;
    // Both handlers are attached after SetAnimation has returned and still hear their
    // notification, because nothing is sent before Update.
    first->onEnd = [&seen](TrackEntry&) { seen.push_back("end left"); };
    TrackEntryPtr second = state.SetAnimation(0, "right", true);
    second->onStart = [&seen](TrackEntry&) { seen.push_back("start right"); };
    EXPECT_TRUE(seen.empty());
    state.Update(0.0f);
    // The replaced entry's end comes before its successor's start.
    EXPECT_THAT(seen, ElementsAre("end left", "start right"));
}

TEST_F(AnimationStateTest, AListenerOwnedByADestroyedObjectIsDropped) {
    auto owner = std::make_unique<engine::Object>();
    int calls = 0;
    // The second argument ties the listener to `owner`, so it needs no explicit removal once that
    // object is gone.
    state.AddCompleteListener([&calls](TrackEntry&) { ++calls; },
                              engine::Ref<engine::Object>(owner.get()));
    state.SetAnimation(0, "pulse", true);
    state.Update(0.0f);
    state.Update(1.0f);
    EXPECT_EQ(calls, 1);
    owner.reset();
    state.Update(1.0f);
    EXPECT_EQ(calls, 1);
    // The dead listener has been taken off the list, not merely skipped.
    EXPECT_EQ(state.listenerCount(), 0u);
}

// --- Cross-fades ---

TEST_F(AnimationStateTest, CrossFadeIsHalfwayAtTheMiddleOfTheMix) {
    // Left holds the arm at its setup 90 and right at 90 + 40 = 130, so an angle in between shows
    // the weight of the mix: 110 is half.
    state.SetMix("left", "right", 0.5f);
    state.SetAnimation(0, "left", true);
    state.Update(0.0f);
    state.Update(0.3f);
    TrackEntryPtr right = state.SetAnimation(0, "right", true);
    EXPECT_FLOAT_EQ(right->mixDuration(), 0.5f);
    state.Update(0.0f);
    EXPECT_NEAR(ArmRotation(), 90.0f, 1e-4f);  // all "left" when the mix starts
    state.Update(0.25f);
    EXPECT_NEAR(ArmRotation(), 110.0f, 1e-4f);  // 90 + (130 - 90) / 2
    state.Update(0.25f);
    EXPECT_NEAR(ArmRotation(), 130.0f, 1e-4f);
}

TEST_F(AnimationStateTest, InterruptingACrossFadeDoesNotJump) {
    state.SetDefaultMix(0.5f);
    state.SetAnimation(0, "left", true);
    state.Update(0.0f);
    state.SetAnimation(0, "right", true);
    state.Update(0.0f);
    state.Update(0.25f);
    ASSERT_NEAR(ArmRotation(), 110.0f, 1e-4f);
    state.SetAnimation(0, "left", true);  // back, halfway through the fade
    // The new fade starts from the interrupted one, which is still at 110, and has no weight of
    // its own yet. Fading from right alone would jump to 130.
    EXPECT_NEAR(ArmRotation(), 110.0f, 1e-4f);
    state.Update(0.0f);
    state.Update(0.25f);
    EXPECT_NEAR(ArmRotation(), 110.0f,
                1e-4f);  // half of left's 90, half of the finished fade's 130
    // The second fade has now run its full 0.5 s, so nothing of the first remains.
    state.Update(0.25f);
    EXPECT_NEAR(ArmRotation(), 90.0f, 1e-4f);
}

TEST_F(AnimationStateTest, AnEntryReplacedBeforeItWasShownIsNotFadedFrom) {
    state.SetDefaultMix(0.5f);
    state.SetAnimation(0, "right", true);
    state.Update(0.0f);
    state.Update(0.1f);
    state.SetAnimation(0, "left", true);  // replaced in the same frame
    state.SetAnimation(0, "fade", true);  // keys no bone: what shows is what it fades from
    // The mix is at its start, so right's 130 shows in full. A reading of 90 would mean the fade
    // came from left, which was never posed.
    EXPECT_NEAR(ArmRotation(), 130.0f, 1e-4f);
}

TEST_F(AnimationStateTest, MixDurationComesFromTheStateThenTheData) {
    auto mixed = ParseOk(R"({"bones": [{"name": "a"}], "animations": {"x": {}, "y": {}},
      "mix": {"default": 0.2, "pairs": [{"from": "x", "to": "y", "duration": 0.4}]}})");
    AnimationState s(mixed);
    EXPECT_FLOAT_EQ(s.GetMix("x", "y"), 0.4f);
    // Pairs have a direction: x to y says nothing about y to x, which falls back to the default.
    EXPECT_FLOAT_EQ(s.GetMix("y", "x"), 0.2f);
    s.SetDefaultMix(0.1f);
    EXPECT_FLOAT_EQ(s.GetMix("y", "x"), 0.1f);
    EXPECT_FLOAT_EQ(s.GetMix("x", "y"), 0.4f);  // a pair beats any default
    s.SetMix("x", "y", 0.0f);
    // A pair set to 0 counts as set and does not fall back to the default of 0.1.
    EXPECT_FLOAT_EQ(s.GetMix("x", "y"), 0.0f);
}

TEST_F(AnimationStateTest, AZeroMixSetOnTheEntryCutsAtOnce) {
    state.SetDefaultMix(1.0f);
    state.SetAnimation(0, "left", true);
    state.Update(0.0f);
    state.Update(0.1f);
    // The entry's own duration overrides the default of 1 s, with which left's 90 would still show
    // here.
    state.SetAnimation(0, "right", true)->SetMixDuration(0.0f);
    EXPECT_NEAR(ArmRotation(), 130.0f, 1e-4f);
}

TEST_F(AnimationStateTest, EmptyAnimationFadesTheTrackOut) {
    journal.Listen(state);
    state.SetAnimation(0, "right", true);
    state.Update(0.0f);
    state.Update(0.1f);
    TrackEntryPtr empty = state.SetEmptyAnimation(0, 0.5f);
    ASSERT_NE(empty, nullptr);
    EXPECT_TRUE(empty->isEmptyAnimation());
    state.Update(0.0f);
    state.Update(0.25f);
    // An empty animation keys nothing, so the fade leads to the setup pose: halfway from 130 to
    // 90.
    EXPECT_NEAR(ArmRotation(), 110.0f, 1e-4f);
    state.Update(0.25f);
    EXPECT_NEAR(ArmRotation(), 90.0f, 1e-4f);  // back to the setup pose
    EXPECT_THAT(journal.lines,
                ElementsAre("start right", "end right", "start <empty>", "complete <empty>"));
}

TEST_F(AnimationStateTest, EmptyAnimationWithoutMixClearsThePoseAtOnce) {
    state.SetAnimation(0, "right", true);
    state.Update(0.0f);
    state.Update(0.1f);
    state.SetEmptyAnimation(0, 0.0f);
    // Read without an Update in between, so with a mix of 0 the pose is already back at setup.
    EXPECT_NEAR(ArmRotation(), 90.0f, 1e-4f);
}

// --- Queues ---

TEST_F(AnimationStateTest, AddAnimationStartsAfterTheEndPlusItsDelay) {
    journal.Listen(state);
    state.SetAnimation(0, "swing", false);
    // Swing lasts 1 s, so with the delay this entry is due at 1.5 s.
    TrackEntryPtr queued = state.AddAnimation(0, "left", true, 0.5f);
    ASSERT_NE(queued, nullptr);
    state.Update(0.0f);
    for (int i = 0; i < 5; ++i) state.Update(0.25f);  // 1.25 s: swing holds its end
    EXPECT_EQ(state.GetCurrent(0)->animationName(), "swing");
    state.Update(0.25f);  // 1.5 s
    EXPECT_EQ(state.GetCurrent(0), queued);
    // The steps add up to exactly 1.5 s, so no time is left over to carry into the entry.
    EXPECT_FLOAT_EQ(queued->trackTime(), 0.0f);
    // Swing completes at 1 s but ends only at 1.5 s, when the queued entry takes its place.
    EXPECT_THAT(journal.lines,
                ElementsAre("start swing", "complete swing", "end swing", "start left"));
}

TEST_F(AnimationStateTest, LeftoverTimeCarriesIntoTheQueuedEntry) {
    state.SetAnimation(0, "swing", false);
    TrackEntryPtr queued = state.AddAnimation(0, "pulse", false, 0.0f);
    state.Update(0.0f);
    for (int i = 0; i < 3; ++i) state.Update(0.4f);  // 1.2 s
    EXPECT_EQ(state.GetCurrent(0), queued);
    // Swing ran out at 1.0 s and the steps reached 1.2 s, so the queued entry begins 0.2 s in.
    // Dropping that remainder would make chained animations fall behind.
    EXPECT_NEAR(queued->trackTime(), 0.2f, 1e-5f);
}

TEST_F(AnimationStateTest, QueuedAfterALoopItWaitsForTheLoopInProgress) {
    state.SetAnimation(0, "pulse", true);
    state.Update(0.0f);
    Advance(state, 1.3f, 0.1f);
    // Added at 1.3 s, inside the second loop. The loop end at 1 s has passed, so with no delay the
    // switch is due at 2 s.
    TrackEntryPtr queued = state.AddAnimation(0, "left", true, 0.0f);
    Advance(state, 0.6f, 0.1f);  // 1.9 s
    EXPECT_NE(state.GetCurrent(0), queued);
    state.Update(0.1f);  // 2.0 s: the second loop ends
    EXPECT_EQ(state.GetCurrent(0), queued);
}

TEST_F(AnimationStateTest, AddAnimationOnAnEmptyTrackWaitsItsDelay) {
    TrackEntryPtr entry = state.AddAnimation(0, "right", true, 0.5f);
    // With nothing to wait for, the entry becomes current at once, even though its delay is still
    // running and it does not pose the arm yet.
    ASSERT_EQ(state.GetCurrent(0), entry);
    state.Update(0.0f);
    state.Update(0.25f);
    EXPECT_NEAR(ArmRotation(), 90.0f, 1e-4f);  // still waiting: not applied
    state.Update(0.25f);
    EXPECT_NEAR(ArmRotation(), 130.0f, 1e-4f);
}

TEST_F(AnimationStateTest, SetAnimationDropsTheQueue) {
    state.SetAnimation(0, "swing", false);
    state.AddAnimation(0, "pulse", false, 0.0f);
    state.Update(0.0f);
    TrackEntryPtr now = state.SetAnimation(0, "left", true);
    state.Update(3.0f);
    EXPECT_EQ(state.GetCurrent(0), now);
}

// --- Tracks and time scales ---

TEST_F(AnimationStateTest, HigherTracksLayerByTheirAlpha) {
    state.SetAnimation(0, "swing", false);
    state.SetAnimation(1, "right", true)->SetAlpha(0.5f);
    EXPECT_NEAR(ArmRotation(), 110.0f, 1e-4f);  // swing's 90, half way to right's 130
    state.Update(0.0f);
    state.Update(1.0f);
    // Swing has reached 180, and half the way to right's 130 is 155. Right's 130 is measured from
    // the setup pose, not added to swing's angle.
    EXPECT_NEAR(ArmRotation(), 155.0f, 1e-4f);
    // The setup x of 1 plus swing's 2. A track leaves alone what its animation does not key.
    EXPECT_FLOAT_EQ(skeleton.FindBone("arm")->local.x, 3.0f);  // track 1 keys no translation
}

TEST_F(AnimationStateTest, ClearTrackEndsTheEntryAndFreesThePose) {
    journal.Listen(state);
    state.SetAnimation(0, "right", true);
    state.Update(0.0f);
    state.ClearTrack(0);
    // The track and the pose are free at once, while the "end right" line waits for the next
    // Update.
    EXPECT_EQ(state.GetCurrent(0), nullptr);
    EXPECT_NEAR(ArmRotation(), 90.0f, 1e-4f);
    state.Update(0.1f);
    EXPECT_THAT(journal.lines, ElementsAre("start right", "end right"));
}

TEST_F(AnimationStateTest, TimeScalesMultiply) {
    state.SetTimeScale(2.0f);
    TrackEntryPtr entry = state.SetAnimation(0, "swing", false);
    entry->SetTimeScale(0.25f);
    state.Update(0.0f);
    state.Update(1.0f);
    // 1 s times the state's 2 times the entry's 0.25.
    EXPECT_FLOAT_EQ(entry->trackTime(), 0.5f);
    // A scale of 0 on the state stops its entries whatever their own scale is.
    state.SetTimeScale(0.0f);
    state.Update(1.0f);
    EXPECT_FLOAT_EQ(entry->trackTime(), 0.5f);
}

// --- Refused calls ---

TEST_F(AnimationStateTest, UnknownNamesAreLoggedAndChangeNothing) {
    engine::log::Capture log;
    TrackEntryPtr current = state.SetAnimation(0, "left", true);
    state.AddAnimation(0, "pulse", false, 0.0f);
    EXPECT_EQ(state.SetAnimation(0, "dance", true), nullptr);
    // The message lists the animations alphabetically, not in the rig's order, and names the
    // skeleton without the ".json".
    EXPECT_TRUE(log.Contains(
        engine::log::Level::Error,
        "Skeleton \"rig\" has no animation \"dance\" (animations: fade, flash, left, pulse, right, "
        "swing); track 0 is unchanged"));
    EXPECT_EQ(state.AddAnimation(0, "dance", false, 0.0f), nullptr);
    EXPECT_EQ(state.GetCurrent(0), current);
    // The queue survived: pulse still follows left.
    state.Update(0.0f);
    // Left's first loop ends here, and with no delay the queued pulse takes over at that moment.
    state.Update(1.0f);
    EXPECT_EQ(state.GetCurrent(0)->animationName(), "pulse");
}

TEST_F(AnimationStateTest, TracksOutOfRangeAreRefused) {
    engine::log::Capture log;
    EXPECT_EQ(state.SetAnimation(-1, "left", true), nullptr);
    // Track numbers start at 0, so `kMaxTracks` itself is the first one past the end.
    EXPECT_EQ(state.SetEmptyAnimation(AnimationState::kMaxTracks, 0.0f), nullptr);
    EXPECT_TRUE(log.ContainsFragment(engine::log::Level::Error,
                                     "Skeleton \"rig\": SetAnimation on track -1 refused"));
    EXPECT_EQ(log.Count(engine::log::Level::Error), 2u);
    state.ClearTrack(7);  // nothing there: nothing happens
    EXPECT_EQ(state.GetCurrent(0), nullptr);
}

TEST_F(AnimationStateTest, ShutdownFromAHandlerStopsTheDispatch) {
    journal.Listen(state);
    // Added after the journal's listeners, so the journal writes down the event before the state
    // shuts down.
    state.AddEventListener(
        [this](TrackEntry&, const engine::AnimationEvent&) { state.Shutdown(); });
    state.SetAnimation(0, "pulse", true);
    state.Update(0.0f);
    // Long enough for three loops, of which only the first event gets through.
    state.Update(3.0f);
    // The first event ran the journal, then the shutdown: nothing after it.
    EXPECT_THAT(journal.lines, ElementsAre("start pulse", "event hit@0.25 7 0.5 pow"));
    // A state that has been shut down plays nothing more, even for a valid name and track.
    EXPECT_EQ(state.SetAnimation(0, "left", true), nullptr);
}

}  // namespace
}  // namespace animtest
