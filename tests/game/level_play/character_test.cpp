// The character on stage: running into the goal, dropping, hazards, water,
// facing and the swing item.
#include <algorithm>
#include <string>

#include "engine/anim/skeleton_component.h"
#include "engine/physics/physics.h"
#include "engine/render/sprite_renderer.h"
#include "game/level_play/character_collision.h"
#include "game/level_play/swing_item.h"
#include "tests/game/level_play/level_play_fixture.h"

namespace levelplaytest {
namespace {

using engine::log::Level::Error;

// Plays the character through whole attempts: a test loads a level, draws a stroke from the
// character's root, and runs frames until the rig or the level reports a release, a detection, a
// win or a loss. The outcome is then read from flags on the level and the rig, and often from the
// name of the head animation. Waits have a time limit, so an assertion after each one tells the
// expected event from a timeout. Pointers into the level or the rig are taken after Load, because
// loading puts a new level on stage. The trigger tests further down reuse these helpers but hand
// colliders straight to the body's handler.
class CharacterTest : public LevelPlayTest {
protected:
    // Looked up on each call, so a body from a level that has since been replaced is never
    // returned. A level must be on stage.
    engine::Rigidbody2D* Body() {
        return Find("Root/Rig/Body")->GetComponent<engine::Rigidbody2D>();
    }
    // Reads track 0. With nothing playing it returns an empty string, so a comparison fails with a
    // readable message instead of dereferencing a null entry.
    std::string HeadAnimation() {
        auto entry = rig()->headAnim->state().GetCurrent(0);
        return entry ? entry->animationName() : "";
    }
    /// Draws from the character straight to `target` in steps of 0.2.
    void DrawTo(Vec2 target) { Draw(Stroke(RootPosition(), target)); }
    /// Runs frames until `done` holds or `seconds` pass; returns the game time it took.
    float RunUntil(const std::function<bool()>& done, float seconds) {
        // The condition is tested before each frame, so one that already holds costs no frame and
        // returns 0. The result does not say whether the condition or the limit ended the wait;
        // callers check that themselves.
        const double start = engine.time().time;
        while (!done() && engine.time().time - start < seconds) engine.Frame();
        return static_cast<float>(engine.time().time - start);
    }
};

TEST_F(CharacterTest, TravellingIntoTheGoalStopsThereAndWinsAtOnce) {
    Load(3);
    // Ending the root at y -2.4 puts the body at about -3.0.
    DrawTo({2.0f, -2.4f});  // the body hangs 0.6 below the root
    const float t = RunUntil([&] { return level()->isWin; }, 5.0f);
    EXPECT_TRUE(level()->isWin);
    // The win arrives while the character is still attached, which sets this case apart from
    // winning after a drop.
    EXPECT_FALSE(rig()->isDrop);
    EXPECT_LT(t, 3.0f);
    const Vec2 halted = RootPosition();
    engine.RunSeconds(0.5f);
    // Exact comparison is intended: one more step along the path would change the position.
    EXPECT_EQ(RootPosition(), halted);  // the path movement stopped
}

TEST_F(CharacterTest, APathEndingInTheAirDropsTheCharacterWhichWinsRestingInTheGoal) {
    Load(3);
    DrawTo({2.0f, 0.0f});
    RunUntil([&] { return rig()->isDrop; }, 3.0f);
    ASSERT_TRUE(rig()->isDrop);
    EXPECT_FALSE(rig()->fixedLeft);
    EXPECT_FALSE(rig()->fixedRight);
    EXPECT_TRUE(level()->currentSwingItem->isHidden);
    EXPECT_EQ(pen->line->positionCount(), 0);
    // Falls into the goal; the win comes 1 s after entering, once it rests beside the zone.
    RunUntil([&] { return level()->isWin || level()->isLose; }, 4.0f);
    EXPECT_TRUE(level()->isWin);
    EXPECT_TRUE(controller->attempt().StayAtBoxWin());
}

TEST_F(CharacterTest, ADroppedCharacterThatDoesNotRestBesideTheGoalLoses) {
    Load(3);
    rig()->Drop();
    // Away from any goal: the rays find nothing tagged "BoxWin".
    EXPECT_FALSE(controller->attempt().StayAtBoxWin());
    controller->attempt().CheckWin();  // as if it had fallen through a goal
    engine.RunSeconds(LevelAttempt::kDroppedWinCheckDelay - kMargin);
    EXPECT_FALSE(level()->isLose);
    engine.RunSeconds(2.0f * kMargin);
    EXPECT_TRUE(level()->isLose);
}

// Being caught here only schedules a loss, so the character keeps falling and can still reach the
// goal in time.
TEST_F(CharacterTest, ADetectBoxAroundTheGoalLetsTheFallingCharacterWinFirst) {
    Load(4);
    DrawTo({1.6f, 3.0f});
    RunUntil([&] { return rig()->isDetected; }, 3.0f);
    ASSERT_TRUE(rig()->isDetected);
    EXPECT_TRUE(rig()->isDrop);
    EXPECT_FALSE(level()->isLose);
    RunUntil([&] { return level()->isWin || level()->isLose; }, 3.0f);
    EXPECT_TRUE(level()->isWin);
    engine.RunSeconds(1.5f);  // the delayed lose is ignored
    EXPECT_FALSE(level()->isLose);
}

// The same kind of detect box, but no win follows, so the two stages of the delayed loss can be
// seen: first the animation changes, then the level is lost.
TEST_F(CharacterTest, ADetectBoxAroundTheGoalLosesTwoSecondsAfterTheHitWithoutAWin) {
    Load(5);
    DrawTo({1.6f, 3.0f});
    RunUntil([&] { return rig()->isDetected; }, 3.0f);
    ASSERT_TRUE(rig()->isDetected);
    EXPECT_EQ(HeadAnimation(), "idle");
    engine.RunSeconds(CharacterController::kContainWinAnimDelay - kMargin);
    EXPECT_EQ(HeadAnimation(), "idle");
    engine.RunSeconds(2.0f * kMargin);
    // Either animation is accepted, and the one that played is printed on failure.
    EXPECT_TRUE(HeadAnimation() == "lose_dizzy" || HeadAnimation() == "lose_cry")
        << HeadAnimation();
    EXPECT_FALSE(level()->isLose);
    // This wait starts one margin after the animation delay, so it ends later than the lose delay
    // counted from the hit.
    engine.RunSeconds(CharacterController::kContainWinLoseDelay);
    EXPECT_TRUE(level()->isLose);
}

TEST_F(CharacterTest, ADetectBoxCatchesWithSmokeAndLosesAtOnceWithTheNormalAnimation) {
    Load(6);
    DrawTo({1.6f, 3.0f});
    RunUntil([&] { return rig()->isDetected; }, 3.0f);
    ASSERT_TRUE(rig()->isDetected);
    EXPECT_TRUE(rig()->isDrop);
    // No frame runs between the detection and this check, so the loss has to come in the same
    // frame as the catch.
    EXPECT_TRUE(level()->isLose);
    EXPECT_NE(Find("Root/Rig/Body/Smoke"), nullptr);
    // The trap on the detect box shows its impact; the animation stays Normal.
    EXPECT_TRUE(HeadAnimation() == "lose_dizzy" || HeadAnimation() == "lose_cry")
        << HeadAnimation();
    EXPECT_FALSE(Find("Hazard/Before")->activeSelf());
    EXPECT_TRUE(Find("Hazard/After")->activeSelf());
    EXPECT_TRUE(Find("Hazard/Impact")->activeSelf());
}

TEST_F(CharacterTest, ATrapLosesWithItsOwnAnimation) {
    Load(7);
    DrawTo({1.6f, 3.0f});
    RunUntil([&] { return level()->isLose; }, 3.0f);
    ASSERT_TRUE(level()->isLose);
    // The zap animations come from the trap's own type, unlike the dizzy and crying ones of a
    // normal loss.
    EXPECT_TRUE(HeadAnimation() == "zap_shake" || HeadAnimation() == "zap_skeleton")
        << HeadAnimation();
    EXPECT_TRUE(Find("Hazard/Impact")->activeSelf());
}

// Without the component there is no trap type to choose an animation from, so the head stays idle
// while the loss still counts.
TEST_F(CharacterTest, ATrapWithoutTrapComponentIsReportedAndStillLoses) {
    engine::log::Capture log;
    Load(8);
    DrawTo({1.6f, 3.0f});
    RunUntil([&] { return level()->isLose; }, 3.0f);
    EXPECT_TRUE(level()->isLose);
    EXPECT_TRUE(log.Contains(Error, "Please Add Trap(Script)"));
    EXPECT_EQ(HeadAnimation(), "idle");
}

TEST_F(CharacterTest, EachEntryIntoWaterSinksTheBodyFurther) {
    Load(9);
    // Both values are kept before drawing, because the water changes them on the body itself.
    const float gravity = Body()->gravityScale();
    const float mass = Body()->mass();
    const Vec2 s = RootPosition();
    // The path runs 2 units to the right and back again, so the body passes into the water twice.
    std::vector<Vec2> path = Stroke(s, {s.x + 2.0f, s.y});
    for (Vec2 p : Stroke({s.x + 2.0f, s.y}, s)) path.push_back(p);
    Draw(path);
    RunUntil([&] { return rig()->isDrop; }, 3.0f);
    // One entry multiplies the gravity scale by 0.25, so two give 0.25 * 0.25 = 0.0625. The mass
    // ends at a quarter, which is a half for each entry.
    EXPECT_NEAR(Body()->gravityScale(), gravity * 0.0625f, 1e-5f);
    EXPECT_NEAR(Body()->mass(), mass * 0.25f, 1e-5f);
}

TEST_F(CharacterTest, ALoseBoxReleasesTheCharacterAndLoses) {
    Load(3);
    DrawTo({0.0f, -3.8f});  // the body reaches the lose box at the bottom
    RunUntil([&] { return level()->isLose; }, 4.0f);
    EXPECT_TRUE(level()->isLose);
    EXPECT_FALSE(rig()->fixedLeft);
    EXPECT_TRUE(level()->currentSwingItem->isHidden);
}

TEST_F(CharacterTest, TheSwingItemFacesTheNextPointAndMirroredLevelsTurnTheOtherWay) {
    struct Case {
        int level;
        float rightward, leftward;  // expected x scale sign while moving that way
    };
    for (const Case& c : {Case{3, 1.0f, -1.0f}, Case{10, -1.0f, 1.0f}}) {
        SCOPED_TRACE(c.level);
        Load(c.level);
        SwingItem& swing = *level()->currentSwingItem;
        // A slow run: no frame passes, so only the calls below turn the swing item.
        level()->RunCharacter({{0, 3, 0}, {1, 3, 0}, {0, 3, 0}, {0, 2, 0}}, 3.0f, 0.001f);
        level()->CheckDirection(0);
        EXPECT_EQ(swing.transform().localScale().x, c.rightward * swing.defaultX);
        level()->CheckDirection(1);
        EXPECT_EQ(swing.transform().localScale().x, c.leftward * swing.defaultX);
        level()->CheckDirection(2);  // straight down counts as not rightward
        EXPECT_EQ(swing.transform().localScale().x, c.leftward * swing.defaultX);
        const float before = swing.transform().localScale().x;
        level()->CheckDirection(3);  // the last point: nothing
        EXPECT_EQ(swing.transform().localScale().x, before);
    }
}

TEST_F(CharacterTest, HidingTheSwingItemFadesItOnce) {
    Load(3);
    SwingItem& swing = *level()->currentSwingItem;
    auto* sprite = swing.gameObject()->GetComponent<engine::SpriteRenderer>();
    swing.Hide();
    swing.Hide();
    // The second Hide must not start another fade on the same sprite.
    EXPECT_EQ(engine::TweenManager::Of(engine).CountTweensOf(*sprite), 1);
    engine.RunSeconds(0.3f);
    EXPECT_NEAR(sprite->color().a, 0.0f, 1e-4f);
}

TEST_F(CharacterTest, ReloadSwingItemReplacesTheSkinOnlyWhenItChanged) {
    Load(3);
    // Held as a Ref and not a raw pointer, so it can still be asked about after the object is
    // destroyed.
    engine::Ref<SwingItem> first = level()->currentSwingItem;
    level()->ReloadSwingItem();
    EXPECT_TRUE(first.SameAs(level()->currentSwingItem));
    controller->currentSwingObject = engine::Resources::Load("Skins/Swing_Other");
    level()->ReloadSwingItem();
    // Checked before any frame runs: the old skin must be gone as soon as the reload returns.
    EXPECT_FALSE(first);
    ASSERT_TRUE(level()->currentSwingItem);
    EXPECT_EQ(level()->currentSwingItem->gameObject()->name(), "Swing_Other");
    engine.Frame();  // the new skin places the anchors when it starts
    EXPECT_FLOAT_EQ(rig()->fixedLeft->transform().localPosition().x, -0.2f);
}

// The run has to wait for the shrinking: 0.15 s after the stroke the character has not moved, and
// at 0.35 s the suggestion is hidden and the character is on its way down.
TEST_F(CharacterTest, TheSuggestionGrowsAtStartAndShrinksBeforeTheRun) {
    Load(13);
    GameObject* suggestion = Find("Root/Rig/Suggestion");
    EXPECT_FLOAT_EQ(suggestion->transform().localScale().x, 0.0f);
    engine.RunSeconds(1.05f);
    EXPECT_FLOAT_EQ(suggestion->transform().localScale().x, 1.0f);
    const Vec2 start = RootPosition();
    DrawTo({start.x, start.y - 2.0f});
    engine.RunSeconds(0.15f);
    EXPECT_EQ(RootPosition(), start);  // still shrinking the suggestion
    engine.RunSeconds(0.2f);
    EXPECT_FALSE(suggestion->activeSelf());
    EXPECT_LT(RootPosition().y, start.y);
}

}  // namespace
}  // namespace levelplaytest

namespace levelplaytest {
namespace {

// Tests the decision made for each tag without physics: a tagged collider is made and passed to
// the handler as if the body had touched it.
class TriggerTest : public CharacterTest {
protected:
    /// A trigger box tagged `tag` away from the character, as the body would enter it.
    engine::Collider2D* Trigger(const std::string& tag, bool withTrap) {
        // Made a child of the level so that it goes away with it when the next case loads.
        GameObject* object = Make(tag, &level()->transform());
        object->SetTag(tag);
        // Kept clear of the body so that physics does not report a contact of its own besides the
        // one the test sends.
        object->transform().SetPosition({-2.0f, -2.0f, 0.0f});
        auto* box = object->AddComponent<engine::BoxCollider2D>();
        box->SetTrigger(true);
        if (withTrap) object->AddComponent<Trap>()->trapType = LoseType::Boom;
        return box;
    }
    void Enter(engine::Collider2D& trigger) {
        Find("Root/Rig/Body")->GetComponent<CharacterCollision>()->OnTriggerEnter2D(trigger);
    }
};

TEST_F(TriggerTest, TriggersDecideOnlyAnUndecidedAttemptButWaterAlwaysSlows) {
    struct Case {
        const char* tag;
        bool withTrap;
        bool loses;
        bool released;
    };
    const Case cases[] = {{"BoxLose", false, true, true},
                          {"Trap", true, true, true},
                          {"Untagged", false, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tag);
        Load(3);
        engine::log::Capture log;  // the trap has no impact object: reported, play goes on
        Enter(*Trigger(c.tag, c.withTrap));
        EXPECT_EQ(level()->isLose, c.loses);
        EXPECT_EQ(!rig()->fixedLeft, c.released);
        if (c.withTrap) {
            EXPECT_TRUE(HeadAnimation() == "boom_soot" || HeadAnimation() == "boom_spin")
                << HeadAnimation();
        }
    }
    // Once decided, a goal changes nothing, while water still slows the body.
    Load(3);
    controller->attempt().DOLose();
    Enter(*Trigger("BoxWin", false));
    EXPECT_FALSE(level()->isWin);
    const float gravity = Body()->gravityScale();
    Enter(*Trigger("BoxWater", false));
    EXPECT_NEAR(Body()->gravityScale(), gravity * 0.25f, 1e-6f);
}

}  // namespace
}  // namespace levelplaytest
