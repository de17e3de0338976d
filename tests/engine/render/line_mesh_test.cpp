// Geometry of the thick-line triangulation: coverage matches "every point
// within half the width of the path" for straight lines, bends, hairpins,
// repeats and single points; no NaN; feathered edges; widths and colours
// along the length.
#include "engine/render/line_mesh.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "tests/engine/render/render_test_support.h"

namespace rendertest {
namespace {

using engine::BuildLineMesh;
using engine::LineMesh;
using engine::LineStyle;

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

struct ShapeCase {
    std::string name;
    std::vector<Vec2> points;
    /// The path the mesh should follow (points without repeats and NaN).
    std::vector<Vec2> path;
    float width;
};

std::vector<ShapeCase> ShapeCases() {
    return {
        {"Straight", {{0, 0}, {2, 0}}, {{0, 0}, {2, 0}}, 0.2f},
        {"RightAngle", {{0, 0}, {1, 0}, {1, 1}}, {{0, 0}, {1, 0}, {1, 1}}, 0.2f},
        {"Hairpin", {{0, 0}, {2, 0}, {0, 0.05f}}, {{0, 0}, {2, 0}, {0, 0.05f}}, 0.2f},
        {"FullReversal", {{0, 0}, {1, 0}, {0, 0}}, {{0, 0}, {1, 0}}, 0.2f},
        {"RepeatedPoints",
         {{0, 0}, {1, 0}, {1, 0}, {1, 0}, {2, 1}},
         {{0, 0}, {1, 0}, {2, 1}},
         0.2f},
        {"SinglePoint", {{0.5f, 0.5f}}, {{0.5f, 0.5f}}, 0.3f},
        {"AllPointsEqual", {{1, 1}, {1, 1}, {1, 1}}, {{1, 1}}, 0.3f},
        {"Collinear", {{0, 0}, {0.5f, 0}, {1, 0}, {1.5f, 0}}, {{0, 0}, {1.5f, 0}}, 0.2f},
        {"ZigzagShorterThanWidth",
         {{0, 0}, {0.05f, 0.1f}, {0.1f, 0}, {0.15f, 0.1f}, {0.2f, 0}},
         {{0, 0}, {0.05f, 0.1f}, {0.1f, 0}, {0.15f, 0.1f}, {0.2f, 0}},
         0.3f},
        {"NotFinitePointSkipped", {{0, 0}, {kNaN, 1}, {1, 0}}, {{0, 0}, {1, 0}}, 0.2f},
    };
}

class LineShapeTest : public ::testing::TestWithParam<ShapeCase> {};

TEST_P(LineShapeTest, CoversExactlyTheBandAroundThePath) {
    const ShapeCase& c = GetParam();
    LineStyle style;
    style.startWidth = style.endWidth = c.width;
    LineMesh mesh;
    BuildLineMesh(c.points, style, mesh);
    ASSERT_FALSE(mesh.indices.empty());
    ASSERT_EQ(mesh.indices.size() % 3, 0u);

    const float half = c.width / 2.0f;
    for (const engine::Vertex& v : mesh.vertices) {
        ASSERT_TRUE(std::isfinite(v.position.x) && std::isfinite(v.position.y));
        // Nothing sticks out past half the width: no miter spikes.
        EXPECT_LE(DistanceToPolyline(c.path, v.position), half * 1.001f)
            << "vertex at (" << v.position.x << ", " << v.position.y << ")";
    }

    // Sample a grid around the path: well inside the band is covered (round
    // joins and caps included), well outside is not.
    float minX = 1e9f, minY = 1e9f, maxX = -1e9f, maxY = -1e9f;
    for (Vec2 p : c.path) {
        minX = std::min(minX, p.x), minY = std::min(minY, p.y);
        maxX = std::max(maxX, p.x), maxY = std::max(maxY, p.y);
    }
    const float step = half / 5.0f;
    int inside = 0, outside = 0;
    for (float y = minY - 2 * half; y <= maxY + 2 * half; y += step)
        for (float x = minX - 2 * half; x <= maxX + 2 * half; x += step) {
            const Vec2 p{x, y};
            const float d = DistanceToPolyline(c.path, p);
            if (d < 0.9f * half) {
                ++inside;
                EXPECT_TRUE(Covers(mesh.vertices, mesh.indices, p))
                    << "gap at (" << x << ", " << y << ")";
            } else if (d > 1.1f * half) {
                ++outside;
                EXPECT_FALSE(Covers(mesh.vertices, mesh.indices, p))
                    << "spill at (" << x << ", " << y << ")";
            }
        }
    EXPECT_GT(inside, 10);
    EXPECT_GT(outside, 10);
}

INSTANTIATE_TEST_SUITE_P(Shapes, LineShapeTest, ::testing::ValuesIn(ShapeCases()),
                         [](const auto& info) { return info.param.name; });

TEST(LineMeshTest, NothingForNoPointsOrNoWidth) {
    LineMesh mesh;
    LineStyle style;
    BuildLineMesh({}, style, mesh);
    EXPECT_TRUE(mesh.vertices.empty());

    const std::vector<Vec2> points = {{0, 0}, {1, 0}};
    style.startWidth = style.endWidth = 0.0f;
    BuildLineMesh(points, style, mesh);
    EXPECT_TRUE(mesh.indices.empty());

    style.startWidth = style.endWidth = kNaN;
    BuildLineMesh(points, style, mesh);
    EXPECT_TRUE(mesh.indices.empty());

    const std::vector<Vec2> allNaN = {{kNaN, 0}, {0, kNaN}};
    style.startWidth = style.endWidth = 0.1f;
    BuildLineMesh(allNaN, style, mesh);
    EXPECT_TRUE(mesh.indices.empty());
}

TEST(LineMeshTest, FeatherFadesTheRimAroundTheNominalEdge) {
    // Straight, so that every vertex belongs to the one band or a cap (at a
    // bend the inner rim of one band lies inside the other).
    const std::vector<Vec2> points = {{0, 0}, {1, 0}};
    LineStyle style;
    style.startWidth = style.endWidth = 0.2f;
    style.feather = 0.02f;
    LineMesh mesh;
    BuildLineMesh(points, style, mesh);

    int rim = 0, core = 0;
    for (const engine::Vertex& v : mesh.vertices) {
        const float d = DistanceToPolyline(points, v.position);
        EXPECT_LE(d, 0.1f + 0.01f + 1e-4f);
        if (v.color.a == 0) {
            ++rim;
            EXPECT_NEAR(d, 0.11f, 1e-3f);  // rim vertices sit half a feather outside the edge
        } else {
            ++core;
            EXPECT_EQ(v.color.a, 255);
            EXPECT_LE(d, 0.09f + 1e-4f);
        }
    }
    EXPECT_GT(rim, 0);
    EXPECT_GT(core, 0);
    EXPECT_TRUE(Covers(mesh.vertices, mesh.indices, {0.5f, 0.105f}));  // inside the fade
    EXPECT_FALSE(Covers(mesh.vertices, mesh.indices, {0.5f, 0.115f}));
}

TEST(LineMeshTest, WidthFollowsTheLengthFromStartToEnd) {
    const std::vector<Vec2> points = {{0, 0}, {1, 0}, {2, 0}};
    LineStyle style;
    style.startWidth = 0.4f;
    style.endWidth = 0.0f;
    LineMesh mesh;
    BuildLineMesh(points, style, mesh);
    // Half width 0.2 at x = 0, 0.1 at x = 1 (half way along), 0 at the end.
    EXPECT_TRUE(Covers(mesh.vertices, mesh.indices, {0.0f, 0.19f}));
    EXPECT_TRUE(Covers(mesh.vertices, mesh.indices, {1.0f, 0.09f}));
    EXPECT_FALSE(Covers(mesh.vertices, mesh.indices, {1.0f, 0.11f}));
    EXPECT_FALSE(Covers(mesh.vertices, mesh.indices, {1.9f, 0.05f}));
}

TEST(LineMeshTest, ColourComesFromTheGradientAlongTheLengthTimesTheTint) {
    // The second segment is three times the first: the bend is at a quarter of the length.
    const std::vector<Vec2> points = {{0, 0}, {1, 0}, {1, 3}};
    const engine::Gradient gradient = engine::Gradient::TwoColor({1, 0, 0, 1}, {0, 0, 1, 1});
    LineStyle style;
    style.gradient = &gradient;
    style.tint = {1, 1, 1, 0.5f};
    LineMesh mesh;
    BuildLineMesh(points, style, mesh);
    for (const engine::Vertex& v : mesh.vertices) {
        const Vec2 p = v.position;
        if (Vec2::Distance(p, points[0]) <= 0.051f) {
            EXPECT_THAT(v.color, NearColor(Color32{255, 0, 0, 128}, 1));
        } else if (Vec2::Distance(p, points[1]) <= 0.051f) {
            EXPECT_THAT(v.color, NearColor(Color32{191, 0, 64, 128}, 1));
        } else if (Vec2::Distance(p, points[2]) <= 0.051f) {
            EXPECT_THAT(v.color, NearColor(Color32{0, 0, 255, 128}, 1));
        }
    }
}

}  // namespace
}  // namespace rendertest
