// LineRenderer's point list as game code drives it (growing one point at a
// time, clearing, bad indices) and its colours.
#include "engine/render/line_renderer.h"

#include <gtest/gtest.h>

#include <vector>

#include "tests/engine/render/render_test_support.h"

namespace rendertest {
namespace {

using engine::LineRenderer;
using engine::log::Level;

class LineRendererTest : public RenderTest {
protected:
    LineRenderer* line = nullptr;
    // The base SetUp has to run first, since Make needs the scene. The pointer is not owned here;
    // the component belongs to its object.
    void SetUp() override {
        RenderTest::SetUp();
        line = Make("Line")->AddComponent<LineRenderer>();
    }
};

TEST_F(LineRendererTest, GrowsKeepingEarlierPointsAndShrinksToNothing) {
    line->SetPositionCount(1);
    line->SetPosition(0, {1, 1, 0});
    line->SetPositionCount(2);
    EXPECT_EQ(line->GetPosition(0), (Vec3{1, 1, 0}));
    EXPECT_EQ(line->GetPosition(1), (Vec3{0, 0, 0}));  // new points start at the origin
    line->SetPosition(1, {2, 1, 0});
    // No width has been set, so this also requires a default width above zero.
    EXPECT_GT(line->Mesh().triangleCount(), 0u);

    line->SetPositionCount(0);
    EXPECT_EQ(line->positionCount(), 0);
    EXPECT_EQ(line->Mesh().triangleCount(), 0u);
}

// The four errors are two bad writes, one bad read that returns a zero point, and one negative
// count. The negative count is treated as 0 and does not keep the old count of 2.
TEST_F(LineRendererTest, BadIndicesAreIgnoredWithAnError) {
    engine::log::Capture capture;
    line->SetPositionCount(2);
    line->SetPosition(2, {5, 5, 0});
    line->SetPosition(-1, {5, 5, 0});
    EXPECT_EQ(line->GetPosition(7), (Vec3{}));
    line->SetPositionCount(-3);
    EXPECT_EQ(line->positionCount(), 0);
    EXPECT_EQ(capture.Count(Level::Error), 4u);
    EXPECT_TRUE(capture.ContainsFragment(Level::Error, "SetPosition index 2 is outside 0..1"));
}

TEST_F(LineRendererTest, MeshFollowsPointChanges) {
    const std::vector<Vec3> points = {{0, 0, 0}, {1, 0, 0}};
    line->SetPositions(points);
    line->SetWidth(0.2f);
    const auto& mesh = line->Mesh();
    EXPECT_TRUE(Covers(mesh.vertices, mesh.indices, {0.5f, 0.0f}));
    // The line now runs up the y axis, so (0.5, 0) is 0.5 away from it, well beyond the half width
    // of 0.1. Mesh() is called again because the geometry has to be brought up to date after a
    // change.
    line->SetPosition(1, {0, 1, 0});
    EXPECT_FALSE(Covers(line->Mesh().vertices, line->Mesh().indices, {0.5f, 0.0f}));
    EXPECT_TRUE(Covers(line->Mesh().vertices, line->Mesh().indices, {0.0f, 0.5f}));
}

TEST_F(LineRendererTest, EndColoursReplaceTheGradientEnds) {
    line->SetColorGradient(
        engine::Gradient{{{0, {1, 0, 0, 1}}, {0.5f, {0, 1, 0, 1}}, {1, {0, 0, 1, 1}}}});
    EXPECT_EQ(line->startColor(), (Color{1, 0, 0, 1}));
    EXPECT_EQ(line->colorGradient().Evaluate(0.5f), (Color{0, 1, 0, 1}));
    // Setting one end drops the keys between the ends, so the green middle key is gone. At 0.5 the
    // final gradient is the plain average of (0, 0, 0, 1) and (1, 1, 1, 0).
    line->SetEndColor({1, 1, 1, 0});
    EXPECT_EQ(line->startColor(), (Color{1, 0, 0, 1}));
    EXPECT_EQ(line->endColor(), (Color{1, 1, 1, 0}));
    line->SetStartColor({0, 0, 0, 1});
    EXPECT_EQ(line->colorGradient().Evaluate(0.5f), (Color{0.5f, 0.5f, 0.5f, 0.5f}));
}

// The keys are given in reverse order on purpose. 0.625 lies half way between 0.25 and 1, hence
// the even mix. An empty gradient yields white and an empty curve 1, which change nothing when
// multiplied in.
TEST(GradientTest, KeysInAnyOrderBlendLinearlyAndHoldBeyondTheEnds) {
    const engine::Gradient g{{{1.0f, {0, 0, 1, 1}}, {0.25f, {1, 0, 0, 1}}}};
    EXPECT_EQ(g.Evaluate(0.0f), (Color{1, 0, 0, 1}));
    EXPECT_EQ(g.Evaluate(0.25f), (Color{1, 0, 0, 1}));
    EXPECT_EQ(g.Evaluate(0.625f), (Color{0.5f, 0, 0.5f, 1}));
    EXPECT_EQ(g.Evaluate(2.0f), (Color{0, 0, 1, 1}));
    EXPECT_EQ(engine::Gradient{}.Evaluate(0.3f), Color::White());

    const engine::Curve c{{{0.5f, 2.0f}, {0.0f, 0.0f}}};
    EXPECT_FLOAT_EQ(c.Evaluate(0.25f), 1.0f);
    EXPECT_FLOAT_EQ(c.Evaluate(0.9f), 2.0f);
    EXPECT_FLOAT_EQ(engine::Curve{}.Evaluate(0.5f), 1.0f);
}

}  // namespace
}  // namespace rendertest
