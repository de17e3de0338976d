// Line and ray casts and overlap queries of Physics2D.
#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/physics/physics_internal.h"

namespace engine {

using physics_detail::ToB2;
using physics_detail::ToVec2;
using physics_detail::World;

namespace {

// False if either component is NaN or infinite. The queries below test their vectors with it
// before any Box2D call, so a bad coordinate gives an empty result.
bool Finite(Vec2 v) { return std::isfinite(v.x) && std::isfinite(v.y); }

// Shared filter of the three collectors. The collider must be tested for null first, since the
// layer is read through its game object. A layerMask of 0x100, for example, lets through only
// colliders on layer 8, and sensors also need hitTriggers.
bool Passes(const Collider2D* c, const b2Fixture* f, const QueryFilter2D& filter) {
    if (!c) return false;
    int layer = c->gameObject()->layer();
    return ((filter.layerMask >> layer) & 1u) && (filter.hitTriggers || !f->IsSensor());
}

// The value returned from ReportFixture steers Box2D: -1 ignores the fixture, 1 goes on with the
// full ray, and a fraction shortens the ray to that point. The world and the filter are held by
// reference, so they must outlive the cast.
struct RayCollector final : b2RayCastCallback {
    World& world;
    const QueryFilter2D& filter;
    bool all;
    float length;
    std::vector<RaycastHit2D> hits;

    RayCollector(World& w, const QueryFilter2D& f, bool everyHit, float len)
        : world(w), filter(f), all(everyHit), length(len) {}

    float ReportFixture(b2Fixture* fixture, const b2Vec2& point, const b2Vec2& normal,
                        float fraction) override {
        Collider2D* c = world.ColliderOf(fixture);
        if (!Passes(c, fixture, filter)) return -1.0f;  // look through it
        // Box2D gives the hit as a share of the segment, so a fraction of 0.25 on a cast of 20
        // metres is a distance of 5.
        RaycastHit2D hit{c, ToVec2(point), ToVec2(normal), fraction * length, fraction};
        if (all) {
            hits.push_back(hit);
            return 1.0f;
        }
        // Fixtures are not reported in order of distance, so a later report replaces the stored
        // hit only when it is nearer.
        if (hits.empty() || fraction < hits[0].fraction) hits.assign(1, hit);
        return fraction;  // only nearer hits from here on
    }
};

// Fixtures whose shape contains a point.
struct PointCollector final : b2QueryCallback {
    World& world;
    const QueryFilter2D& filter;
    b2Vec2 point;
    bool all;
    std::vector<Collider2D*> found;

    PointCollector(World& w, const QueryFilter2D& f, b2Vec2 p, bool everyHit)
        : world(w), filter(f), point(p), all(everyHit) {}

    bool ReportFixture(b2Fixture* fixture) override {
        Collider2D* c = world.ColliderOf(fixture);
        // The broad phase works on bounding boxes and may offer fixtures that do not contain the
        // point, so TestPoint decides. Returning true moves on to the next candidate.
        if (!Passes(c, fixture, filter) || !fixture->TestPoint(point)) return true;
        // A collider with several fixtures around the point would otherwise be listed once for
        // each of them.
        if (std::find(found.begin(), found.end(), c) == found.end()) found.push_back(c);
        // False ends the query, so without `all` the result is the first match in Box2D's
        // traversal order, not the nearest one.
        return all;
    }
};

// Fixtures whose shape overlaps a query shape.
struct ShapeCollector final : b2QueryCallback {
    World& world;
    const QueryFilter2D& filter;
    // Held by reference: the shape must stay alive until QueryAABB returns, which holds for the
    // local shapes built by BoxQuery and CircleQuery.
    const b2Shape& shape;
    b2Transform xf;
    bool all;
    std::vector<Collider2D*> found;

    ShapeCollector(World& w, const QueryFilter2D& f, const b2Shape& s, const b2Transform& t,
                   bool everyHit)
        : world(w), filter(f), shape(s), xf(t), all(everyHit) {}

    bool ReportFixture(b2Fixture* fixture) override {
        Collider2D* c = world.ColliderOf(fixture);
        if (!Passes(c, fixture, filter)) return true;
        // The bounds of two shapes can overlap while the shapes do not, as near the corners of a
        // rotated box, so the real outlines are tested here.
        if (!b2TestOverlap(&shape, 0, fixture->GetShape(), 0, xf,
                           fixture->GetBody()->GetTransform()))
            return true;
        if (std::find(found.begin(), found.end(), c) == found.end()) found.push_back(c);
        return all;
    }
};

// Does not sync the world itself: each caller runs SyncForQuery first, so that the fixtures match
// the current state of the scene.
std::vector<Collider2D*> PointQuery(World& world, Vec2 point, const QueryFilter2D& filter,
                                    bool all) {
    if (!Finite(point)) return {};
    PointCollector collector(world, filter, ToB2(point), all);
    b2AABB box;
    // Widens the point by b2_linearSlop on each side, giving the broad phase a box with some area.
    // This only gathers candidates and does not loosen the TestPoint check.
    box.lowerBound = ToB2(point) - b2Vec2(b2_linearSlop, b2_linearSlop);
    box.upperBound = ToB2(point) + b2Vec2(b2_linearSlop, b2_linearSlop);
    world.world.QueryAABB(&collector, box);
    return collector.found;
}

// Like PointQuery, relies on the caller having synced the world.
std::vector<Collider2D*> ShapeQuery(World& world, const b2Shape& shape, const b2Transform& xf,
                                    const QueryFilter2D& filter, bool all) {
    ShapeCollector collector(world, filter, shape, xf, all);
    b2AABB box;
    // The bounds are taken after applying `xf`, so a rotated box gets a larger, axis-aligned
    // search area.
    shape.ComputeAABB(&box, xf, 0);
    world.world.QueryAABB(&collector, box);
    return collector.found;
}

// The cast from `from` along unit `dir` over `length` metres.
std::vector<RaycastHit2D> Cast(World& world, Vec2 from, Vec2 dir, float length,
                               const QueryFilter2D& filter, bool all) {
    std::vector<RaycastHit2D> hits;
    if (!Finite(from) || !Finite(dir) || !std::isfinite(length)) return hits;
    world.SyncForQuery();
    // Box2D cannot cast a segment of zero length; only the start-inside test applies.
    if (length > 1e-6f && dir.LengthSquared() > 0.0f) {
        RayCollector collector(world, filter, all, length);
        // `dir` must have unit length, or fraction * length in the collector would not be the true
        // distance. From (2, 3) along (1, 0) over 5 metres, the segment ends at (7, 3).
        world.world.RayCast(&collector, ToB2(from), ToB2(from + dir * length));
        hits = std::move(collector.hits);
    }
    if (filter.startInColliders) {
        // Box2D's ray cast skips shapes that contain the start; report them at 0.
        for (Collider2D* c : PointQuery(world, from, filter, true)) {
            // Another shape of the same collider may already have been hit further along the ray;
            // the hit at the start replaces it.
            std::erase_if(hits, [c](const RaycastHit2D& h) { return h.collider == c; });
            // No surface was crossed, so the normal simply points back against the ray.
            hits.push_back({c, from, -dir, 0.0f, 0.0f});
        }
    }
    // The pass below keeps the first hit it meets for each collider, so the nearest must come
    // first. The stable sort leaves equal fractions in the order they were found.
    std::stable_sort(hits.begin(), hits.end(), [](const RaycastHit2D& a, const RaycastHit2D& b) {
        return a.fraction < b.fraction;
    });
    // One hit per collider (a collider may have several shapes): keep the nearest.
    std::vector<RaycastHit2D> unique;
    // Hits A at 0.2, B at 0.3 and A at 0.6 become A at 0.2 and B at 0.3.
    for (const RaycastHit2D& h : hits)
        if (std::none_of(unique.begin(), unique.end(),
                         [&](const RaycastHit2D& u) { return u.collider == h.collider; }))
            unique.push_back(h);
    // Still needed for a single-hit cast, because the start test can add several colliders to the
    // one from the ray.
    if (!all && unique.size() > 1) unique.resize(1);
    return unique;
}

// NaN and negative distances become 0, which leaves only the start-inside test in Cast. An
// infinite distance becomes kMaxRayDistance, so it passes Cast's finite check.
float RayLength(float distance) {
    if (std::isnan(distance) || distance < 0.0f) return 0.0f;
    return std::min(distance, Physics2D::kMaxRayDistance);
}

// A miss is returned as a default-constructed hit.
RaycastHit2D First(const std::vector<RaycastHit2D>& hits) {
    return hits.empty() ? RaycastHit2D{} : hits.front();
}
Collider2D* First(const std::vector<Collider2D*>& found) {
    return found.empty() ? nullptr : found.front();
}

}  // namespace

// Length and direction both come from the segment, and kMaxRayDistance is not applied. From (0, 0)
// to (6, 8) the length is 10, so a hit at fraction 0.5 is 5 metres away.
RaycastHit2D Physics2D::Linecast(Vec2 from, Vec2 to, const QueryFilter2D& filter) {
    Vec2 d = to - from;
    return First(Cast(*world_, from, d.Normalized(), d.Length(), filter, false));
}

std::vector<RaycastHit2D> Physics2D::LinecastAll(Vec2 from, Vec2 to, const QueryFilter2D& filter) {
    Vec2 d = to - from;
    return Cast(*world_, from, d.Normalized(), d.Length(), filter, true);
}

// `direction` may have any length, since it is normalized here; only `distance` sets the reach.
RaycastHit2D Physics2D::Raycast(Vec2 origin, Vec2 direction, float distance,
                                const QueryFilter2D& filter) {
    return First(Cast(*world_, origin, direction.Normalized(), RayLength(distance), filter, false));
}

std::vector<RaycastHit2D> Physics2D::RaycastAll(Vec2 origin, Vec2 direction, float distance,
                                                const QueryFilter2D& filter) {
    return Cast(*world_, origin, direction.Normalized(), RayLength(distance), filter, true);
}

Collider2D* Physics2D::OverlapPoint(Vec2 point, const QueryFilter2D& filter) {
    world_->SyncForQuery();
    return First(PointQuery(*world_, point, filter, false));
}

std::vector<Collider2D*> Physics2D::OverlapPointAll(Vec2 point, const QueryFilter2D& filter) {
    world_->SyncForQuery();
    return PointQuery(*world_, point, filter, true);
}

namespace {

std::vector<Collider2D*> BoxQuery(World& world, Vec2 center, Vec2 size, float angle,
                                  const QueryFilter2D& filter, bool all) {
    if (!Finite(center) || !Finite(size) || !std::isfinite(angle) || size.x < 0.0f || size.y < 0.0f)
        return {};
    world.SyncForQuery();
    if (size.x < b2_linearSlop || size.y < b2_linearSlop)
        return PointQuery(world, center, filter, all);
    b2PolygonShape box;
    // SetAsBox takes half extents: a size of 2 by 4 is passed as 1 and 2.
    box.SetAsBox(size.x * 0.5f, size.y * 0.5f);
    // The angle arrives in degrees, while b2Rot expects radians.
    b2Transform xf(ToB2(center), b2Rot(angle * kDegToRad));
    return ShapeQuery(world, box, xf, filter, all);
}

std::vector<Collider2D*> CircleQuery(World& world, Vec2 center, float radius,
                                     const QueryFilter2D& filter, bool all) {
    if (!Finite(center) || !std::isfinite(radius) || radius < 0.0f) return {};
    world.SyncForQuery();
    // A tiny or zero radius is tested as the centre point instead of as a circle shape.
    if (radius < b2_linearSlop) return PointQuery(world, center, filter, all);
    b2CircleShape circle;
    circle.m_radius = radius;
    // The circle's own centre stays at its local origin, so the transform alone places it in the
    // world.
    b2Transform xf(ToB2(center), b2Rot(0.0f));
    return ShapeQuery(world, circle, xf, filter, all);
}

}  // namespace

Collider2D* Physics2D::OverlapBox(Vec2 center, Vec2 size, float angle,
                                  const QueryFilter2D& filter) {
    return First(BoxQuery(*world_, center, size, angle, filter, false));
}

std::vector<Collider2D*> Physics2D::OverlapBoxAll(Vec2 center, Vec2 size, float angle,
                                                  const QueryFilter2D& filter) {
    return BoxQuery(*world_, center, size, angle, filter, true);
}

// Returns whichever passing collider the query meets first, or null if there is none; it need not
// be the closest to the centre.
Collider2D* Physics2D::OverlapCircle(Vec2 center, float radius, const QueryFilter2D& filter) {
    return First(CircleQuery(*world_, center, radius, filter, false));
}

std::vector<Collider2D*> Physics2D::OverlapCircleAll(Vec2 center, float radius,
                                                     const QueryFilter2D& filter) {
    return CircleQuery(*world_, center, radius, filter, true);
}

}  // namespace engine
