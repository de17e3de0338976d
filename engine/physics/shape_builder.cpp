// Turning collider geometry into Box2D shapes on their body: placement by
// the relative transform, winding, and splitting polygons Box2D cannot take
// whole (concave, or more than 8 corners).
#include <algorithm>
#include <cmath>

#include "engine/physics/physics_internal.h"

namespace engine::physics_detail {
namespace {

// Shapes smaller than the solver's slop are left out: Box2D would weld
// their corners away (and assert).
constexpr float kMinEdge = b2_linearSlop;
// With Box2D's usual slop of 0.005 this is 0.000025 square metres.
constexpr float kMinArea = b2_linearSlop * b2_linearSlop;

// Twice the signed area of the triangle o, a, b: positive when b lies left of the line from o to
// a. For (0,0), (1,0), (0,1) it is 1.
float Cross(Vec2 o, Vec2 a, Vec2 b) { return Vec2::Cross(a - o, b - o); }

// Each d tells on which side of one segment an end of the other lies. Opposite signs in both pairs
// mean a proper crossing; a zero means that end is on the other segment's line.
bool SegmentsCross(Vec2 p1, Vec2 p2, Vec2 q1, Vec2 q2) {
    float d1 = Cross(q1, q2, p1), d2 = Cross(q1, q2, p2);
    float d3 = Cross(p1, p2, q1), d4 = Cross(p1, p2, q2);
    if (((d1 > 0 && d2 < 0) || (d1 < 0 && d2 > 0)) && ((d3 > 0 && d4 < 0) || (d3 < 0 && d4 > 0)))
        return true;
    // Touching or overlapping collinear pieces also make the outline non-simple.
    auto onSegment = [](Vec2 a, Vec2 b, Vec2 p) {
        // A bounding box test is enough because it is asked just for points already found to be on
        // the line.
        return std::min(a.x, b.x) <= p.x && p.x <= std::max(a.x, b.x) &&
               std::min(a.y, b.y) <= p.y && p.y <= std::max(a.y, b.y);
    };
    return (d1 == 0 && onSegment(q1, q2, p1)) || (d2 == 0 && onSegment(q1, q2, p2)) ||
           (d3 == 0 && onSegment(p1, p2, q1)) || (d4 == 0 && onSegment(p1, p2, q2));
}

// Expects counter-clockwise a, b, c. Points on the border count as inside.
bool InTriangle(Vec2 p, Vec2 a, Vec2 b, Vec2 c) {
    return Cross(a, b, p) >= 0 && Cross(b, c, p) >= 0 && Cross(c, a, p) >= 0;
}

bool Finite(Vec2 v) { return std::isfinite(v.x) && std::isfinite(v.y); }

}  // namespace

// Shoelace sum: a counter-clockwise unit square gives 1, a clockwise one -1, and an empty list 0.
float SignedArea(std::span<const Vec2> points) {
    float area = 0.0f;
    for (size_t i = 0; i < points.size(); ++i)
        area += Vec2::Cross(points[i], points[(i + 1) % points.size()]);
    return 0.5f * area;
}

// Compares edges pairwise, so the cost grows with the square of the corner count. A triangle has
// no pair of non-neighbouring edges and passes.
bool IsSimplePolygon(const std::vector<Vec2>& points) {
    size_t n = points.size();
    for (size_t i = 0; i < n; ++i) {
        for (size_t j = i + 1; j < n; ++j) {
            // Neighbouring edges share a corner; that is not a crossing.
            if (j == i + 1 || (i == 0 && j == n - 1)) continue;
            if (SegmentsCross(points[i], points[(i + 1) % n], points[j], points[(j + 1) % n]))
                return false;
        }
    }
    return true;
}

// Looks at the turn at each corner, so the outline must be counter-clockwise and must not cross
// itself. The small tolerance lets straight corners through despite rounding.
bool IsConvex(std::span<const Vec2> points) {
    size_t n = points.size();
    for (size_t i = 0; i < n; ++i)
        if (Cross(points[i], points[(i + 1) % n], points[(i + 2) % n]) < -1e-7f) return false;
    return true;
}

// Ear clipping on a counter-clockwise outline, taken by value because corners are erased. For the
// square (0,0), (1,0), (1,1), (0,1) the first ear is (0,1), (0,0), (1,0), and the other three
// corners form the last triangle. On failure `out` keeps the triangles found so far.
bool Triangulate(std::vector<Vec2> polygon, std::vector<std::array<Vec2, 3>>& out) {
    while (polygon.size() > 3) {
        size_t n = polygon.size();
        bool clipped = false;
        for (size_t i = 0; i < n && !clipped; ++i) {
            Vec2 a = polygon[(i + n - 1) % n], b = polygon[i], c = polygon[(i + 1) % n];
            if (Cross(a, b, c) <= 0.0f) continue;  // reflex or straight corner
            bool blocked = false;
            for (size_t j = 0; j < n && !blocked; ++j) {
                if (j == i || j == (i + 1) % n || j == (i + n - 1) % n) continue;
                // Cutting off an ear that contains another corner would cover area outside the
                // outline or overlap later triangles.
                blocked = InTriangle(polygon[j], a, b, c);
            }
            if (blocked) continue;
            out.push_back({a, b, c});
            // Removing b leaves the edge from a to c in its place; the search then restarts on the
            // smaller outline.
            polygon.erase(polygon.begin() + static_cast<std::ptrdiff_t>(i));
            clipped = true;
        }
        if (clipped) continue;
        // No ear: drop a straight corner if there is one, else give up.
        bool dropped = false;
        for (size_t i = 0; i < n && !dropped; ++i) {
            if (std::fabs(Cross(polygon[(i + n - 1) % n], polygon[i], polygon[(i + 1) % n])) <
                1e-9f) {
                polygon.erase(polygon.begin() + static_cast<std::ptrdiff_t>(i));
                dropped = true;
            }
        }
        if (!dropped) return false;
    }
    // Added without an area check; AddConvex later drops it if it is too thin.
    if (polygon.size() == 3) out.push_back({polygon[0], polygon[1], polygon[2]});
    return true;
}

// --- ShapeBuilder ---

void ShapeBuilder::Start(const Affine2D& toBody) {
    // The vectors are emptied, so pointers handed out by shapes() before this call are no longer
    // valid.
    toBody_ = toBody;
    circles_.clear();
    polygons_.clear();
    edges_.clear();
    shapes_.clear();
    error_.clear();
}

// Collects the pointers on request, because adding a shape can move the stored ones. Use the
// result before the next Add call or Start.
const std::vector<const b2Shape*>& ShapeBuilder::shapes() {
    shapes_.clear();
    for (const auto& s : circles_) shapes_.push_back(&s);
    for (const auto& s : polygons_) shapes_.push_back(&s);
    for (const auto& s : edges_) shapes_.push_back(&s);
    return shapes_;
}

void ShapeBuilder::Fail(std::string problem) {
    // Keeps the first problem; later ones do not overwrite it.
    if (error_.empty()) error_ = std::move(problem);
}

void ShapeBuilder::AddBox(Vec2 center, Vec2 size) {
    Vec2 h = size * 0.5f;
    Vec2 corners[4] = {center + Vec2{-h.x, -h.y}, center + Vec2{h.x, -h.y}, center + Vec2{h.x, h.y},
                       center + Vec2{-h.x, h.y}};
    Vec2 placed[4];
    // Transforming the corners rather than the size lets rotation and skew come out right.
    for (int i = 0; i < 4; ++i) placed[i] = toBody_.TransformPoint(corners[i]).xy();
    // A mirroring scale turns the winding around.
    if (SignedArea(placed) < 0.0f) std::reverse(std::begin(placed), std::end(placed));
    AddConvex(placed, 4);
}

void ShapeBuilder::AddCircle(Vec2 center, float radius) {
    Vec2 p = toBody_.TransformPoint(center).xy();
    // Box2D has no ellipses, so the larger axis scale wins: radius 0.5 under scale (2, 3) becomes
    // 1.5.
    float scale =
        std::max(Vec2{toBody_.a, toBody_.b}.Length(), Vec2{toBody_.c, toBody_.d}.Length());
    float r = radius * scale;
    // The negated comparison rejects a NaN radius as well as one that is too small.
    if (!(r >= kMinEdge) || !Finite(p)) return;
    b2CircleShape circle;
    circle.m_p = ToB2(p);
    circle.m_radius = r;
    circles_.push_back(circle);
}

// Places the outline, merges corners that are too close, fixes the winding, then adds it whole or
// as triangles. One non-finite corner drops the entire polygon.
void ShapeBuilder::AddPolygon(const std::vector<Vec2>& points) {
    std::vector<Vec2>& placed = placed_;
    placed.clear();
    for (Vec2 p : points) {
        Vec2 q = toBody_.TransformPoint(p).xy();
        if (!Finite(q)) return;
        // Corners closer than the slop would be welded by Box2D: keep one.
        if (placed.empty() || Vec2::Distance(placed.back(), q) >= kMinEdge) placed.push_back(q);
    }
    // The loop above compares neighbours in list order; this covers the closing pair, last against
    // first.
    while (placed.size() > 1 && Vec2::Distance(placed.front(), placed.back()) < kMinEdge)
        placed.pop_back();
    // The outline was checked in local space; a scale that flattens it just drops it.
    if (placed.size() < 3 || std::fabs(SignedArea(placed)) < kMinArea) return;
    if (SignedArea(placed) < 0.0f) std::reverse(placed.begin(), placed.end());
    if (placed.size() <= static_cast<size_t>(b2_maxPolygonVertices) && IsConvex(placed)) {
        AddConvex(placed.data(), static_cast<int>(placed.size()));
        return;
    }
    std::vector<std::array<Vec2, 3>>& triangles = triangles_;
    triangles.clear();
    if (!Triangulate(placed, triangles)) {
        Fail("its polygon could not be split into triangles");
        return;
    }
    // Slivers are dropped one by one inside AddConvex, so the remaining triangles still get added.
    for (const auto& t : triangles) AddConvex(t.data(), 3);
}

void ShapeBuilder::AddEdge(Vec2 a, Vec2 b) {
    Vec2 p = toBody_.TransformPoint(a).xy();
    Vec2 q = toBody_.TransformPoint(b).xy();
    if (!Finite(p) || !Finite(q) || Vec2::Distance(p, q) < kMinEdge) return;
    b2EdgeShape edge;
    // Two-sided, so the edge collides from either side and the order of its ends does not matter.
    edge.SetTwoSided(ToB2(p), ToB2(q));
    // Ghost vertices only matter for one-sided edges; give them a value anyway.
    edge.m_vertex0 = edge.m_vertex1;
    edge.m_vertex3 = edge.m_vertex2;
    edges_.push_back(edge);
}

// Last gate before Box2D. Points must be convex and counter-clockwise, and `count` at most
// b2_maxPolygonVertices, the size of the array below.
void ShapeBuilder::AddConvex(const Vec2* points, int count) {
    const std::span<const Vec2> pts(points, static_cast<size_t>(count));
    if (!std::all_of(pts.begin(), pts.end(), Finite)) return;
    // Clockwise points have a negative area and are dropped here too, hence the reversal in the
    // callers.
    if (SignedArea(pts) < kMinArea) return;
    // Compares non-neighbours as well, since Box2D welds close corners wherever they are in the
    // list.
    for (int i = 0; i < count; ++i)
        for (int j = i + 1; j < count; ++j)
            if (Vec2::Distance(points[i], points[j]) < kMinEdge) return;
    b2Vec2 vertices[b2_maxPolygonVertices];
    for (int i = 0; i < count; ++i) vertices[i] = ToB2(points[i]);
    b2PolygonShape polygon;
    polygon.Set(vertices, count);
    polygons_.push_back(polygon);
}

}  // namespace engine::physics_detail
