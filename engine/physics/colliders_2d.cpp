/*
 * Checks and stores the dimensions of four 2D collider shapes and hands them to a ShapeBuilder on
 * request. Each setter tests the new value first, keeps the old one when the test fails, and
 * otherwise stores it and calls ShapeChanged. BuildShapes later reads the stored value and adds it
 * with the collider's offset, or calls Fail and adds nothing.
 */
#include "engine/physics/colliders_2d.h"

#include <fmt/format.h>

#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/physics/physics_internal.h"

namespace engine {
namespace {

// NaN fails every ordered comparison, so a test such as size.x <= 0 alone would let it through.
bool Finite(Vec2 v) { return std::isfinite(v.x) && std::isfinite(v.y); }

bool AllFinite(const std::vector<Vec2>& points) {
    for (Vec2 p : points)
        if (!Finite(p)) return false;
    return true;
}

void ReportRefused(const Component& c, std::string_view what) {
    log::Error("physics", "{} on '{}': {}; kept the previous value", c.typeName(),
               c.gameObject()->name(), what);
}

}  // namespace

// --- BoxCollider2D ---

void BoxCollider2D::SetSize(Vec2 size) {
    if (!Finite(size) || size.x <= 0.0f || size.y <= 0.0f) {
        ReportRefused(*this, fmt::format("size must be positive, got ({}, {})", size.x, size.y));
        return;
    }
    size_ = size;
    ShapeChanged();
}

// Repeats the test made by SetSize, so a bad size_ that came in by another route ends in Fail.
void BoxCollider2D::BuildShapes(physics_detail::ShapeBuilder& out) const {
    if (!Finite(size_) || size_.x <= 0.0f || size_.y <= 0.0f) {
        out.Fail(fmt::format("size must be positive, got ({}, {})", size_.x, size_.y));
        return;
    }
    out.AddBox(offset(), size_);
}

// --- CircleCollider2D ---

void CircleCollider2D::SetRadius(float radius) {
    if (!std::isfinite(radius) || radius <= 0.0f) {
        ReportRefused(*this, fmt::format("radius must be positive, got {}", radius));
        return;
    }
    radius_ = radius;
    ShapeChanged();
}

void CircleCollider2D::BuildShapes(physics_detail::ShapeBuilder& out) const {
    if (!std::isfinite(radius_) || radius_ <= 0.0f) {
        out.Fail(fmt::format("radius must be positive, got {}", radius_));
        return;
    }
    out.AddCircle(offset(), radius_);
}

// --- PolygonCollider2D ---

void PolygonCollider2D::SetPoints(std::vector<Vec2> points) {
    if (points.size() < 3 || !AllFinite(points)) {
        ReportRefused(
            *this, fmt::format("a polygon needs at least 3 finite points, got {}", points.size()));
        return;
    }
    points_ = std::move(points);
    ShapeChanged();
}

void PolygonCollider2D::BuildShapes(physics_detail::ShapeBuilder& out) const {
    if (points_.size() < 3 || !AllFinite(points_)) {
        out.Fail(fmt::format("a polygon needs at least 3 finite points, got {}", points_.size()));
        return;
    }
    // SetPoints does not test for this, so a crossing outline is stored and turned down only here.
    // For example (0,0), (1,1), (1,0), (0,1) passes the tests above, but its first and third sides
    // cross.
    if (!physics_detail::IsSimplePolygon(points_)) {
        out.Fail("its points outline a polygon that crosses itself");
        return;
    }
    // AddPolygon takes no offset, unlike AddBox and AddCircle, so the offset goes into a copy and
    // points_ stays as it was.
    std::vector<Vec2> shifted;
    shifted.reserve(points_.size());
    for (Vec2 p : points_) shifted.push_back(p + offset());
    out.AddPolygon(shifted);
}

// --- EdgeCollider2D ---

void EdgeCollider2D::SetPoints(std::vector<Vec2> points) {
    if (points.size() < 2 || !AllFinite(points)) {
        ReportRefused(*this, fmt::format("an edge chain needs at least 2 finite points, got {}",
                                         points.size()));
        return;
    }
    points_ = std::move(points);
    ShapeChanged();
}

// Neighbouring segments share a point, so n points give n - 1 segments: 4 points make 0-1, 1-2 and
// 2-3, with no segment back to the start.
void EdgeCollider2D::BuildShapes(physics_detail::ShapeBuilder& out) const {
    if (points_.size() < 2 || !AllFinite(points_)) {
        out.Fail(
            fmt::format("an edge chain needs at least 2 finite points, got {}", points_.size()));
        return;
    }
    // One two-sided segment per pair: Box2D chains collide from one side only.
    for (size_t i = 0; i + 1 < points_.size(); ++i)
        out.AddEdge(points_[i] + offset(), points_[i + 1] + offset());
}

}  // namespace engine
