/*
 * Writes scratch resource files and answers two geometry questions about meshes and lines: whether
 * a triangle list covers a point, and how far a point lies from a polyline.
 */
#include "tests/engine/render/render_test_support.h"

#include <algorithm>
#include <fstream>
#include <limits>

namespace rendertest {

void RenderTest::WriteFile(const std::string& relative, const std::string& text) {
    const auto file = scratch_ / relative;
    std::filesystem::create_directories(file.parent_path());
    // The temporary stream closes at the end of the statement, so the text is written out before
    // the caller loads it.
    std::ofstream(file, std::ios::binary) << text;
}

bool Covers(std::span<const engine::Vertex> vertices, std::span<const uint32_t> indices, Vec2 p) {
    for (size_t i = 0; i + 2 < indices.size(); i += 3) {
        const Vec2 a = vertices[indices[i]].position, b = vertices[indices[i + 1]].position,
                   c = vertices[indices[i + 2]].position;
        const float d1 = Vec2::Cross(b - a, p - a), d2 = Vec2::Cross(c - b, p - b),
                    d3 = Vec2::Cross(a - c, p - c);
        const float eps = 1e-6f;
        const bool hasNeg = d1 < -eps || d2 < -eps || d3 < -eps;
        const bool hasPos = d1 > eps || d2 > eps || d3 > eps;
        // Signs that do not conflict mean inside or on an edge, for either winding.
        if (!(hasNeg && hasPos)) {
            // Skip degenerate triangles: they cover nothing.
            if (std::fabs(Vec2::Cross(b - a, c - a)) > 1e-9f) return true;
        }
    }
    return false;
}

float DistanceToPolyline(std::span<const Vec2> points, Vec2 p) {
    float best = std::numeric_limits<float>::infinity();
    // One point forms no segment, so the loop would leave infinity, which is the result for an
    // empty list.
    if (points.size() == 1) return Vec2::Distance(points[0], p);
    for (size_t i = 0; i + 1 < points.size(); ++i) {
        const Vec2 a = points[i], ab = points[i + 1] - a;
        const float len2 = ab.LengthSquared();
        const float t = len2 > 0.0f ? std::clamp(Vec2::Dot(p - a, ab) / len2, 0.0f, 1.0f) : 0.0f;
        best = std::min(best, Vec2::Distance(a + ab * t, p));
    }
    return best;
}

}  // namespace rendertest
