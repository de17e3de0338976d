// The collider shapes. Sizes are in the object's local space, before its
// scale; shapes that a scale makes vanishingly small are left out silently,
// while bad authored values (zero size, fewer than 3 polygon points, a
// polygon that crosses itself) are logged as errors and make no shape.
#pragma once

#include <string_view>
#include <vector>

#include "engine/physics/collider_2d.h"

namespace engine {

/// A rectangle centred on `offset`.
class BoxCollider2D final : public Collider2D {
public:
    std::string_view typeName() const override { return "BoxCollider2D"; }
    /// Template fields: those of Collider2D, size.
    static void Reflect(ComponentType<BoxCollider2D>& type);

    /// Full width and height, metres (default 1 x 1).
    Vec2 size() const { return size_; }
    /// Sets the size (both positive, else refused with an error); touching pairs kept.
    void SetSize(Vec2 size);

protected:
    void BuildShapes(physics_detail::ShapeBuilder& out) const override;

private:
    Vec2 size_{1.0f, 1.0f};
};

/// A circle centred on `offset`; a non-uniform scale uses its larger axis.
class CircleCollider2D final : public Collider2D {
public:
    std::string_view typeName() const override { return "CircleCollider2D"; }
    /// Template fields: those of Collider2D, radius.
    static void Reflect(ComponentType<CircleCollider2D>& type);

    /// Radius, metres (default 0.5).
    float radius() const { return radius_; }
    /// Sets the radius (positive, else refused with an error); touching pairs kept.
    void SetRadius(float radius);

protected:
    void BuildShapes(physics_detail::ShapeBuilder& out) const override;

private:
    float radius_ = 0.5f;
};

/// A simple polygon (convex or not) through `points`, in either winding.
/// Concave polygons and those with more than 8 points are split into
/// triangles.
class PolygonCollider2D final : public Collider2D {
public:
    std::string_view typeName() const override { return "PolygonCollider2D"; }
    /// Template fields: those of Collider2D, points.
    static void Reflect(ComponentType<PolygonCollider2D>& type);

    /// Corner points in local space, metres (default: a unit square).
    const std::vector<Vec2>& points() const { return points_; }
    void SetPoints(std::vector<Vec2> points);

protected:
    void BuildShapes(physics_detail::ShapeBuilder& out) const override;

private:
    std::vector<Vec2> points_{{-0.5f, -0.5f}, {0.5f, -0.5f}, {0.5f, 0.5f}, {-0.5f, 0.5f}};
};

/// An open chain of two-sided segments through `points` (solid from both sides).
class EdgeCollider2D final : public Collider2D {
public:
    std::string_view typeName() const override { return "EdgeCollider2D"; }
    /// Template fields: those of Collider2D, points.
    static void Reflect(ComponentType<EdgeCollider2D>& type);

    /// Chain points in local space, metres (default: a 1 m segment along x).
    const std::vector<Vec2>& points() const { return points_; }
    void SetPoints(std::vector<Vec2> points);

protected:
    void BuildShapes(physics_detail::ShapeBuilder& out) const override;

private:
    std::vector<Vec2> points_{{-0.5f, 0.0f}, {0.5f, 0.0f}};
};

}  // namespace engine
