// The trap family on the game clock: when each lethal part is shown, which
// animation plays, and which traps stop once the attempt is decided.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/anim/skeleton_component.h"
#include "engine/core/signal.h"
#include "game/events/game_events.h"
#include "game/hazards/attempt_traps.h"
#include "game/hazards/timed_traps.h"
#include "tests/game/hazards/hazards_fixture.h"

namespace hazardstest {
namespace {

// The jet starts inactive, so when a test finds it active, the trap itself switched it on. Two
// tests below share this template, and both find the children by the names "Anim" and "Jet".
constexpr const char* kFire119 = R"({"name": "Fire", "components": [
  {"type": "TrapFire119", "anim": {"ref": "Anim", "index": 0}, "boxFire": {"ref": "Jet"}}],
 "children": [
  {"name": "Anim", "components": [{"type": "SkeletonAnimation",
    "skeletonData": "Levels/Skeletons/trap_burner"}]},
  {"name": "Jet", "active": false, "tag": "Trap",
   "components": [{"type": "BoxCollider2D", "size": [0.6, 2.5], "isTrigger": true}]}]})";

// Builds an arc trap whose only differences between calls are the name and the start delay. The
// name is spliced in unescaped, so it must not contain quotes or backslashes. The delay goes
// through std::to_string, so 3.0f becomes 3.000000, still a valid JSON number.
std::string Electric(const std::string& name, float delayStart) {
    return R"({"name": ")" + name + R"(", "components": [
      {"type": "TrapElectric", "anim": {"ref": "Anim", "index": 0},
       "boxElectric": {"ref": "Arc"}, "delayStart": )" +
           std::to_string(delayStart) + R"(}],
     "children": [
      {"name": "Anim", "components": [{"type": "SkeletonAnimation",
        "skeletonData": "Levels/Skeletons/trap_electric"}]},
      {"name": "Arc", "active": false, "tag": "Trap",
       "components": [{"type": "BoxCollider2D", "size": [3, 0.3], "isTrigger": true}]}]})";
}

TEST_F(HazardsTest, Fire119JetIsLethalInTheFirstThreeSecondsOfEverySeven) {
    // Declared before the connection whose handler writes to it, so it is destroyed after that
    // connection.
    std::vector<bool> changes;
    // Connected before the trap is placed, so the first switch-on is recorded too. The handler
    // takes events from any hazard, so the exact list checked at the end also requires that
    // nothing else on stage reports a change.
    engine::ScopedConnection watch(game_events::hazardChanged.Connect(
        [&](const game_events::HazardChanged& e) { changes.push_back(e.lethal); }));
    engine::GameObject* trap = Place(kFire119, "Fire");
    engine::GameObject* jet = trap->transform().Find("Jet")->gameObject();
    engine::GameObject* anim = trap->transform().Find("Anim")->gameObject();
    engine.Frame();  // starts: the first cycle begins now
    const double start = Now();
    struct Sample {
        double at;
        bool lethal;
        const char* animation;
    };
    // Each switch up to 10 s is sampled 0.05 s before and after it: off at 3 s, on at 7 s, off at
    // 10 s. The last sample catches the third cycle, which begins at 14 s.
    const Sample samples[] = {{0.05, true, "fire-on"},    {2.95, true, "fire-on"},
                              {3.05, false, "fire-off"},  {6.95, false, "fire-off"},
                              {7.05, true, "fire-on"},    {9.95, true, "fire-on"},
                              {10.05, false, "fire-off"}, {14.05, true, "fire-on"}};
    for (const Sample& s : samples) {
        // RunFor can overshoot by part of a frame, so each wait is worked out from the common
        // start. From 0.05 to 2.95 it is 2.9 s less the overshoot so far, and errors don't add up.
        RunFor(static_cast<float>(start + s.at - Now()));
        SCOPED_TRACE(s.at);
        EXPECT_EQ(jet->activeSelf(), s.lethal);
        EXPECT_EQ(Playing(anim), s.animation);
    }
    // One event per switch, at 0, 3, 7, 10 and 14 s. A repeated report of an unchanged state would
    // lengthen the list and fail here, which the samples alone would not show.
    EXPECT_EQ(changes, (std::vector<bool>{true, false, true, false, true}));
}

TEST_F(HazardsTest, ElectricArcsWithDelaysZeroAndThreeTakeTurns) {
    engine::GameObject* a = Place(Electric("ArcA", 0.0f), "ArcA");
    // An arc is on for 3 s and off for 3 s, so a 3 s delay puts B half a period behind A: A is
    // lethal in 0-3 and 6-9, B in 3-6 and 9-12.
    engine::GameObject* b = Place(Electric("ArcB", 3.0f), "ArcB");
    engine::GameObject* arcA = a->transform().Find("Arc")->gameObject();
    engine::GameObject* arcB = b->transform().Find("Arc")->gameObject();
    engine.Frame();
    const double start = Now();
    int framesOneLethal = 0, frames = 0;
    // 24 s covers four full 6 s periods, so a drift between the two arcs has time to show up.
    while (Now() - start < 24.0) {
        engine.Frame();
        ++frames;
        // Fatal, so the test stops at the first overlap instead of failing on each later frame. It
        // also means that a frame left out of framesOneLethal is one with both arcs dark, and two
        // of those are tolerated.
        ASSERT_FALSE(arcA->activeSelf() && arcB->activeSelf())
            << "both lethal at " << Now() - start;
        if (arcA->activeSelf() != arcB->activeSelf()) ++framesOneLethal;
    }
    // Before 3 s only A runs its cycle; from then on one of them is always lethal.
    EXPECT_GE(framesOneLethal, frames - 2);
    // B's fourth arc runs from 21 s to 24 s, so the loop ends just as it goes out.
    EXPECT_EQ(Playing(b->transform().Find("Anim")->gameObject()), "empty");
}

TEST_F(HazardsTest, ContactFireIsNotRestartedWhileItShows) {
    engine::GameObject* trap = Place(R"({"name": "Burst", "components": [
      {"type": "BoxCollider2D", "size": [1, 3], "isTrigger": true},
      {"type": "TrapFire75", "anim": {"ref": "Anim", "index": 0}}],
     "children": [{"name": "Anim", "components": [{"type": "SkeletonAnimation",
       "skeletonData": "Levels/Skeletons/trap_fire75"}]}]})",
                                     "Burst");
    engine.Frame();
    auto* fire = trap->GetComponent<TrapFire75>();
    engine::GameObject* anim = trap->transform().Find("Anim")->gameObject();
    auto* state = &anim->GetComponent<engine::SkeletonAnimation>()->state();
    engine::Collider2D* body =
        rig()->transform().Find("Body")->gameObject()->GetComponent<engine::Collider2D>();
    ASSERT_NE(body, nullptr);
    // The trap's own collider stands in for something that is not the character.
    engine::Collider2D* notPlayer = trap->GetComponent<engine::Collider2D>();

    // The handler is called directly, so the test does not depend on physics producing an overlap.
    fire->OnTriggerEnter2D(*notPlayer);
    EXPECT_FALSE(fire->isShowing());
    fire->OnTriggerEnter2D(*body);
    EXPECT_TRUE(fire->isShowing());
    // Kept to compare identity later: a restart would play the same animation name, and only a
    // different track entry would reveal it.
    auto jet = state->GetCurrent(0);
    ASSERT_TRUE(jet);
    EXPECT_EQ(jet->animationName(), "fire-on");
    RunFor(0.5f);
    fire->OnTriggerEnter2D(*body);  // still showing: ignored
    EXPECT_EQ(state->GetCurrent(0), jet);
    // Half a second has already played, so only the rest of the jet is waited out, plus two frames
    // for its completion to be handled. A 2 s jet would need 1.5 s and two frames.
    RunFor(jet->duration() - 0.5f + 2 * kFrame);
    EXPECT_FALSE(fire->isShowing());
    EXPECT_EQ(Playing(anim), "fire-off");
    fire->OnTriggerEnter2D(*body);  // ready again
    EXPECT_TRUE(fire->isShowing());
    EXPECT_EQ(Playing(anim), "fire-on");
}

TEST_F(HazardsTest, FireAndDragonHandOverToALoopingFireOff) {
    struct Case {
        const char* type;
        const char* skeleton;
    };
    for (const Case& c : {Case{"TrapFire", "trap_fire"}, Case{"TrapDragon", "trap_dragon"}}) {
        SCOPED_TRACE(c.type);
        const std::string json = std::string(R"({"name": "T", "components": [{"type": ")") +
                                 c.type + R"(", "anim": {"ref": "Anim", "index": 0}}],
          "children": [{"name": "Anim", "components": [{"type": "SkeletonAnimation",
            "skeletonData": "Levels/Skeletons/)" +
                                 c.skeleton + R"("}]}]})";
        engine::GameObject* trap = Place(json, "T");
        engine::GameObject* anim = trap->transform().Find("Anim")->gameObject();
        engine.Frame();
        const double start = Now();
        EXPECT_EQ(Playing(anim), "fire-on");
        // Late enough for "fire-on" to have finished, and well before the next cycle at 7.2 s.
        RunFor(4.0f);
        EXPECT_EQ(Playing(anim), "fire-off");
        EXPECT_TRUE(anim->GetComponent<engine::SkeletonAnimation>()->state().GetCurrent(0)->loop());
        RunFor(static_cast<float>(start + 7.2 + 0.05 - Now()));  // the next cycle, 7.2 s on
        EXPECT_EQ(Playing(anim), "fire-on");
        scene().DestroyImmediate(trap);
    }
}

TEST_F(HazardsTest, WaterBurstShowsItsObjectUntilTheBurstCompletes) {
    engine::GameObject* trap = Place(R"({"name": "W", "components": [
      {"type": "TrapWater88", "anim": {"ref": "Anim", "index": 0}}],
     "children": [{"name": "Anim", "active": false, "components": [{"type": "SkeletonAnimation",
       "skeletonData": "Levels/Skeletons/trap_water"}]}]})",
                                     "W");
    engine::GameObject* anim = trap->transform().Find("Anim")->gameObject();
    engine.Frame();
    const double start = Now();
    EXPECT_TRUE(anim->activeSelf());
    EXPECT_EQ(Playing(anim), "water-1");
    // Read from the playing entry, so the wait follows the skeleton data instead of a fixed
    // figure. It has to be read now, while the burst is still on the track.
    const float burst =
        anim->GetComponent<engine::SkeletonAnimation>()->state().GetCurrent(0)->duration();
    RunFor(burst + 2 * kFrame);
    EXPECT_FALSE(anim->activeSelf());
    RunFor(static_cast<float>(start + 7.3 + 0.05 - Now()));  // the next burst, 7.3 s on
    EXPECT_TRUE(anim->activeSelf());
}

TEST_F(HazardsTest, IceAndDoorStopAtTheCycleAfterTheDecisionOthersKeepGoing) {
    engine::GameObject* ice = Place(R"({"name": "IceTrap", "transform": {"position": [3, 6]},
      "components": [{"type": "TrapIce135", "ice": {"ref": "Ice"}}],
      "children": [{"name": "Ice", "active": false, "tag": "Trap", "components": [
        {"type": "Rigidbody2D", "bodyType": "Kinematic"},
        {"type": "BoxCollider2D", "size": [0.4, 0.8]}]}]})",
                                    "IceTrap");
    engine::GameObject* door = Place(R"({"name": "Door", "components": [
      {"type": "TrapDoorSpecialLevel1", "doorClose": {"ref": "Closed"}, "doorOpen": {"ref": "Open"}}],
      "children": [{"name": "Closed"}, {"name": "Open"}]})",
                                     "Door");
    engine::GameObject* fire = Place(kFire119, "Fire");
    engine.Frame();
    const double start = Now();
    engine::GameObject* block = ice->transform().Find("Ice")->gameObject();
    auto* doorTrap = door->GetComponent<TrapDoorSpecialLevel1>();
    EXPECT_FALSE(doorTrap->isOpen());
    EXPECT_TRUE(door->transform().Find("Closed")->gameObject()->activeSelf());
    // The template marks neither door child inactive, so it is the trap that hides the open one.
    EXPECT_FALSE(door->transform().Find("Open")->gameObject()->activeSelf());

    // The ice is released 2 s into its 4 s cycle, so it has been falling for about 0.1 s here.
    RunFor(2.1f);  // the ice falls, the door opens
    EXPECT_TRUE(block->activeSelf());
    EXPECT_EQ(block->GetComponent<engine::Rigidbody2D>()->bodyType(), engine::BodyType2D::Dynamic);
    EXPECT_LT(block->transform().localPosition().y, 0.0f);
    EXPECT_TRUE(doorTrap->isOpen());

    // Deciding at 3 s lands in the middle of the first cycle, after the release and before the end
    // at 4 s, so finishing a cycle and starting a new one can be told apart.
    RunFor(static_cast<float>(start + 3.0 - Now()));
    // Decided as GameController decides it, without its reload, which would
    // replace the level and every hazard on it.
    level()->isLose = true;
    RunFor(static_cast<float>(start + 4.1 - Now()));
    // The cycles already under way finish...
    EXPECT_FALSE(block->activeSelf());
    // The body is back to the type it had in the template, no longer falling while hidden.
    EXPECT_EQ(block->GetComponent<engine::Rigidbody2D>()->bodyType(),
              engine::BodyType2D::Kinematic);
    EXPECT_FALSE(doorTrap->isOpen());
    // ...and no new one begins.
    EXPECT_FALSE(ice->GetComponent<TrapIce135>()->cycling());
    EXPECT_FALSE(doorTrap->cycling());
    // Runs to about 8.1 s, the length of one more ice cycle.
    RunFor(4.0f);
    EXPECT_FALSE(block->activeSelf());
    EXPECT_FALSE(doorTrap->isOpen());
    // The jet keeps its rhythm: lethal at 7.05 s.
    RunFor(static_cast<float>(start + 7.05 - Now()));
    // The jet's second lethal window lasts from 7 s to 10 s, so it is still on even though the
    // attempt was decided at 3 s.
    EXPECT_TRUE(fire->transform().Find("Jet")->gameObject()->activeSelf());
}

}  // namespace
}  // namespace hazardstest
