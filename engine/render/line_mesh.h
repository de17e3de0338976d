// Triangulation of a thick polyline with round joins and round caps.
//
// Each segment is a band of the line's width; at every bend the outer side
// is closed by a fan (the round join) and both ends get half discs. The
// inner side of a bend is covered by the overlapping bands, so nothing ever
// reaches further from the path than half the width: no miter spikes at
// sharp turns or hairpins. Repeated points are merged and points that are
// not finite are skipped, so the mesh never holds NaN. A single point (or
// all points equal) gives a disc.
//
// With a feather width f > 0 every outer edge gets a band of f that fades
// from the line's alpha to 0, centred on the nominal edge: one-pixel edge
// smoothing when f is one pixel in the mesh's units.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "engine/core/math.h"
#include "engine/render/gradient.h"
#include "engine/render/renderer.h"

namespace engine {

struct LineStyle {
    /// Full widths at the first and last point, in the points' units; the
    /// width in between follows the length along the path.
    float startWidth = 0.1f;
    float endWidth = 0.1f;
    /// Colour along the length (0 at the first point, 1 at the last); null is white.
    const Gradient* gradient = nullptr;
    /// Multiplies every colour (a material tint).
    Color tint = Color::White();
    /// Edge fade width (0 for hard edges).
    float feather = 0.0f;
};

struct LineMesh {
    std::vector<Vertex> vertices;
    std::vector<uint32_t> indices;

    void Clear() {
        vertices.clear();
        indices.clear();
    }
    size_t triangleCount() const { return indices.size() / 3; }
};

/// Rebuilds `out` (keeping its capacity) for the polyline `points`.
void BuildLineMesh(std::span<const Vec2> points, const LineStyle& style, LineMesh& out);

}  // namespace engine
