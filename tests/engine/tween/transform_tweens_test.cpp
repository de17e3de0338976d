// Transform tweens: moves, paths with their waypoint reports, scales and
// rotations (shortest way and whole angle).
#include "engine/tween/transform_tweens.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "engine/core/scene.h"
#include "tests/engine/tween/tween_fixture.h"

namespace engine {
namespace {

using testing::TweenTest;

// Moves, scales and turns one object by tweens and compares it with values worked out at 60 frames
// a second. Path tests use the fixture's Path(), which makes the tween linear, so distance is
// proportional to time, and logs each waypoint report with its frame in `reached`. Positions and
// scales are compared here axis by axis within 0.001, which leaves room for float rounding.
void ExpectNear(Vec3 actual, Vec3 expected, const char* what) {
    EXPECT_NEAR(actual.x, expected.x, 1e-3f) << what;
    EXPECT_NEAR(actual.y, expected.y, 1e-3f) << what;
    EXPECT_NEAR(actual.z, expected.z, 1e-3f) << what;
}

class TransformTweenTest : public TweenTest {
protected:
    // Made in a member initializer, which works because the base fixture with its engine is
    // already constructed at that point.
    GameObject* mover = Make("Mover");
    std::vector<std::pair<int, int64_t>> reached;  // (waypoint, frame)

    // The reported index counts the given points from 0. The place where the mover stands is the
    // start of the path, not one of its points.
    Tween Path(std::vector<Vec3> points, float duration) {
        return TweenPath(*mover, std::move(points), duration)
            .SetEase(Ease::Linear)
            .OnWaypoint([this](int i) { reached.emplace_back(i, engine.time().frameCount); });
    }
};

TEST_F(TransformTweenTest, PositionMovesInWorldAndLocalMovesUnderTheParent) {
    GameObject* parent = Make("Parent");
    parent->transform().SetPosition({10, 0, 0});
    mover->transform().SetParent(&parent->transform(), false);
    // The target is in world space: x 12 under a parent at x 10 is local x 2.
    TweenPosition(*mover, {12, 4, 0}, 0.5f).SetEase(Ease::Linear);
    engine.RunFrames(30);
    ExpectNear(mover->transform().localPosition(), {2, 4, 0}, "world move");

    TweenLocalPosition(*mover, {0, 0, 1}, 0.5f).SetEase(Ease::Linear);
    engine.RunFrames(15);
    // Half of the way from (2, 4, 0) to (0, 0, 1); in world space the parent adds 10 to x.
    ExpectNear(mover->transform().localPosition(), {1, 2, 0.5f}, "local move halfway");
    ExpectNear(mover->transform().position(), {11, 2, 0.5f}, "local move in world");
}

TEST_F(TransformTweenTest, ScalePulsesThereAndBack) {
    mover->transform().SetLocalScale({1, 1, 1});
    Tween grow = TweenLocalScale(*mover, Vec3{1.1f, 1.1f, 0.0f}, 0.05f);
    // The way back is created inside the completion callback at frame 3 and takes its own three
    // frames. The single number applies to the three axes, which also brings z back from 0.
    grow.OnComplete([this] { TweenLocalScale(*mover, 1.0f, 0.05f); });
    engine.RunFrames(3);
    ExpectNear(mover->transform().localScale(), {1.1f, 1.1f, 0.0f}, "peak");
    engine.RunFrames(3);
    ExpectNear(mover->transform().localScale(), {1, 1, 1}, "back");
}

TEST_F(TransformTweenTest, PathRunsAtConstantSpeedAndReportsEachPointInOrder) {
    // Segments of length 1, 1 and 2 from the start at the origin.
    Tween t = Path({{1, 0, 0}, {1, 1, 0}, {3, 1, 0}}, 4.0f);
    engine.RunFrames(90);  // 1.5 s: halfway up the second segment
    ExpectNear(mover->transform().position(), {1, 0.5f, 0}, "at 1.5 s");
    engine.RunFrames(90);  // 3 s: halfway along the last one
    ExpectNear(mover->transform().position(), {2, 1, 0}, "at 3 s");
    engine.RunFrames(60);
    ExpectNear(mover->transform().position(), {3, 1, 0}, "at the end");
    // Four units in 4 s is one unit a second, so points at distances 1, 2 and 4 are reported at
    // frames 60, 120 and 240.
    EXPECT_EQ(reached, (std::vector<std::pair<int, int64_t>>{{0, 60}, {1, 120}, {2, 240}}));
    EXPECT_FALSE(t.IsActive());
}

TEST_F(TransformTweenTest, PathFromItsFirstPointReportsItAtOnce) {
    // A drawn path begins where the mover stands.
    mover->transform().SetPosition({2, 2, 0});
    Path({{2, 2, 0}, {2, 3, 0}}, 1.0f);
    engine.Frame();
    // The first segment has no length, so its point is reached in the first frame; the second
    // point is a whole second away.
    EXPECT_EQ(reached, (std::vector<std::pair<int, int64_t>>{{0, 1}}));
}

TEST_F(TransformTweenTest, SpeedBasedPathTakesLengthOverSpeed) {
    Tween t = Path({{3, 4, 0}}, 2.5f).SetSpeedBased();  // 5 units at 2.5 units/s
    engine.RunFrames(60);
    // One second covers 2.5 of the 5 units, half of the way to (3, 4, 0).
    ExpectNear(mover->transform().position(), {1.5f, 2, 0}, "after 1 s");
    engine.RunFrames(60);
    EXPECT_FALSE(t.IsActive());
}

TEST_F(TransformTweenTest, YoyoPathReportsPointsOnTheWayBack) {
    Path({{1, 0, 0}, {2, 0, 0}}, 1.0f).SetLoops(2, LoopType::Yoyo);
    engine.RunFrames(120);
    std::vector<int> order;
    for (auto [i, frame] : reached) order.push_back(i);
    // The last point is reported once, at the turn, and the return to the start adds nothing
    // because the start is not a point of the path.
    EXPECT_EQ(order, (std::vector<int>{0, 1, 0}));
    ExpectNear(mover->transform().position(), {0, 0, 0}, "back at the start");
}

TEST_F(TransformTweenTest, RelativePathOffsetsFromTheStart) {
    mover->transform().SetPosition({5, 5, 0});
    // Both offsets count from the start and not from each other; added up they would end at (7, 6,
    // 0).
    Path({{1, 0, 0}, {1, 1, 0}}, 1.0f).SetRelative();
    engine.RunFrames(60);
    ExpectNear(mover->transform().position(), {6, 6, 0}, "end");
}

TEST_F(TransformTweenTest, StoppingTheMoverEndsThePathWithoutReports) {
    Path({{1, 0, 0}, {2, 0, 0}, {3, 0, 0}}, 3.0f);
    engine.RunFrames(90);  // past the first point
    EXPECT_EQ(tweens.KillTweensOf(*mover), 1);
    // Brings the count to frame 120, when the second point would have been reported.
    engine.RunFrames(30);
    // A new path for the second way of ending: destroying its target. `mover` dangles after that
    // and must not be used again.
    Path({{1, 0, 0}}, 1.0f);
    scene().DestroyImmediate(mover);
    engine.RunFrames(120);
    EXPECT_EQ(reached.size(), 1u);
}

// Angles are in degrees, and `end` is an offset from `start` when `relative` is set. The expected
// angles may lie outside 0 to 360, because the transform gives back the angle as it was set,
// without wrapping it.
struct RotationCase {
    const char* name;
    float start;
    float end;
    RotateMode mode;
    bool relative;
    float halfway;
    float final;
};

TEST_F(TransformTweenTest, RotationTakesTheShortestWayOrTheWholeAngle) {
    // From 10 to 350 is +340 the long way and -20 the short way, hence 0 halfway and -10 at the
    // end. The relative spin ends at 30 - 5700 = -5670 and is at 30 - 2850 = -2820 halfway.
    const RotationCase cases[] = {
        {"whole two turns", 0, 720, RotateMode::WholeAngle, false, 360, 720},
        {"whole backwards", 90, -270, RotateMode::WholeAngle, false, -90, -270},
        {"shortest across zero", 10, 350, RotateMode::Shortest, false, 0, -10},
        {"shortest of a full turn", 0, 720, RotateMode::Shortest, false, 0, 0},
        {"relative whole spin", 30, -5700, RotateMode::WholeAngle, true, -2820, -5670},
    };
    for (const auto& c : cases) {
        // The previous case has run its full 60 frames, so its tween is over and no longer writes
        // to the angle set here.
        mover->transform().SetLocalRotation(c.start);
        TweenLocalRotation(*mover, c.end, 1.0f, c.mode)
            .SetEase(Ease::Linear)
            .SetRelative(c.relative);
        engine.RunFrames(30);
        EXPECT_NEAR(mover->transform().localRotation(), c.halfway, 1e-2f) << c.name;
        engine.RunFrames(30);
        EXPECT_NEAR(mover->transform().localRotation(), c.final, 1e-3f) << c.name;
    }
}

TEST_F(TransformTweenTest, WorldRotationCountsTheParent) {
    GameObject* parent = Make("Parent");
    parent->transform().SetLocalRotation(30);
    mover->transform().SetParent(&parent->transform(), false);
    TweenRotation(*mover, 120, 0.5f).SetEase(Ease::Linear);
    engine.RunFrames(30);
    EXPECT_NEAR(mover->transform().rotation(), 120, 1e-3f);
    // World 120 less the parent's 30.
    EXPECT_NEAR(mover->transform().localRotation(), 90, 1e-3f);
}

}  // namespace
}  // namespace engine
