// CharacterController2D: moves stop on solid colliders a skin short of them,
// pass through triggers, and report the sides that stopped them.
#include "engine/physics/character_controller_2d.h"

#include "tests/engine/physics/physics_test_util.h"

namespace engine::testing {
namespace {

struct MoveCase {
    std::string name;
    Vec2 motion;
    bool floorIsTrigger;
    Vec2 expectedPosition;
    uint32_t flags;
};

class CharacterMoveTest : public PhysicsTest, public ::testing::WithParamInterface<MoveCase> {};

// A 1 x 1 character at (0, 1) above a floor whose top is y = 0, beside a wall
// whose left side is x = 2.
TEST_P(CharacterMoveTest, MovesStopOnSolidCollidersOnly) {
    const MoveCase& c = GetParam();
    MakeBox("Floor", {0, -0.5f}, {20, 1}, std::nullopt, c.floorIsTrigger);
    MakeBox("Wall", {2.5f, 3}, {1, 4});
    GameObject* character = MakeBox("Character", {0, 1.0f}, {1, 1}, BodyType2D::Kinematic);
    auto* controller = character->AddComponent<CharacterController2D>();
    controller->skinWidth = 0.01f;
    const uint32_t flags = controller->Move(c.motion);
    EXPECT_EQ(flags, c.flags);
    EXPECT_EQ(controller->isGrounded(), (c.flags & kCollidedBelow) != 0);
    EXPECT_NEAR(character->transform().position().x, c.expectedPosition.x, 0.02f);
    EXPECT_NEAR(character->transform().position().y, c.expectedPosition.y, 0.02f);
}

INSTANTIATE_TEST_SUITE_P(
    Moves, CharacterMoveTest,
    ::testing::Values(MoveCase{"FallOntoTheFloor", {0, -2}, false, {0, 0.5f}, kCollidedBelow},
                      MoveCase{"ShortFallInTheAir", {0, -0.25f}, false, {0, 0.75f}, kCollidedNone},
                      MoveCase{"ThroughATriggerFloor", {0, -2}, true, {0, -1}, kCollidedNone},
                      MoveCase{"IntoTheWall", {3, 0}, false, {1.5f, 1}, kCollidedSides},
                      MoveCase{"DiagonalOntoFloorBesideWall",
                               {3, -2},
                               false,
                               {1.5f, 0.5f},
                               kCollidedSides | kCollidedBelow},
                      MoveCase{"UpIsFree", {0, 2}, false, {0, 3}, kCollidedNone}),
    [](const auto& info) { return info.param.name; });

class CharacterTriggerTest : public PhysicsTest {
protected:
    // Outlives the objects, whose Exit events arrive as the scene is torn down.
    std::vector<std::string> journal;
};

TEST_F(CharacterTriggerTest, AKinematicCharacterMeetsTriggersAfterTheStep) {
    MakeBox("Hazard", {3, 0.5f}, {1, 1}, std::nullopt, true);
    GameObject* character = MakeBox("Character", {0, 0.5f}, {1, 1}, BodyType2D::Kinematic);
    character->AddComponent<ContactLog>(&journal, "Character");
    auto* controller = character->AddComponent<CharacterController2D>();
    engine.Frame();
    EXPECT_TRUE(journal.empty());
    controller->Move({3, 0});  // triggers do not stop it
    EXPECT_NEAR(character->transform().position().x, 3.0f, 1e-4f);
    engine.Frame();
    EXPECT_EQ(journal, std::vector<std::string>{"Character.TriggerEnter:Hazard"});
    journal.clear();
}

}  // namespace
}  // namespace engine::testing
