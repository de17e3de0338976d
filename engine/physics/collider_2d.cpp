/*
 * Puts the shapes of enabled colliders into the Box2D world as fixtures and answers point and
 * bounds queries from them. Attach chooses a body, a Rigidbody2D's or a static one of its own, and
 * BuildFixtures fills it; Detach undoes both. Later changes take one of three ways: a new offset
 * rebuilds the fixtures on the same body, a trigger switch detaches and attaches again, and
 * density or material is applied without touching the shapes. A non-null `body_` means attached,
 * yet `fixtures_` may still be empty when the shape or the pose is unusable.
 */
#include "engine/physics/collider_2d.h"

#include <box2d/b2_distance.h>

#include <cmath>
#include <limits>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/physics/physics_internal.h"

namespace engine {

using physics_detail::Pose;
using physics_detail::ReadPose;
using physics_detail::RelativeTo;
using physics_detail::ShapeBuilder;
using physics_detail::ToB2;
using physics_detail::ToVec2;
using physics_detail::World;

namespace {
uint64_t g_nextColliderId = 1;
}

GameObject* Collision2D::gameObject() const { return collider ? collider->gameObject() : nullptr; }

Collider2D::Collider2D() : id_(g_nextColliderId++) {}

Collider2D::~Collider2D() = default;

// --- Lifecycle ---

void Collider2D::OnEnable() { Attach(); }

void Collider2D::OnDisable() { Detach(false); }

// Detach does nothing if OnDisable already ran. The handle survives disabling and is given back
// only here, after the fixtures that carry it are gone.
void Collider2D::OnDestroy() {
    Detach(false);
    if (world_) world_->RemoveHandle(handle_);
}

// Searches from the collider's own object upward. A Rigidbody2D that has no Box2D body at the
// moment is passed over, and the search goes on to its ancestors.
Rigidbody2D* Collider2D::FindBody() const {
    for (const Transform* t = &transform(); t; t = t->parent())
        if (Rigidbody2D* rb = t->gameObject()->GetComponent<Rigidbody2D>(); rb && rb->body_)
            return rb;
    return nullptr;
}

void Collider2D::Attach() {
    if (body_) return;
    if (!world_) {
        Physics2D* physics = SystemOf<Physics2D>(engine(), "Physics2D");
        if (!physics) return;
        world_ = &physics->world();
    }
    // Reused when the collider is attached again, so it is requested only once.
    if (handle_ == 0) handle_ = world_->AddHandle(*this);
    if (Rigidbody2D* rb = FindBody()) {
        rigidbody_ = Ref<Rigidbody2D>(rb);
        body_ = rb->body_;
        // A collider on the body's own object is not listed and keeps `listIndex_` at -1; Detach
        // relies on that.
        if (rb->gameObject() != gameObject())
            World::ListAdd(world_->childColliders, *this, listIndex_);
    } else {
        Pose pose = ReadPose(transform());
        b2BodyDef def;
        def.type = b2_staticBody;
        // With a non-finite pose the body stays at Box2D's default origin, and BuildFixtures then
        // adds no shapes to it.
        if (pose.finite) {
            def.position = ToB2(pose.position);
            def.angle = pose.degrees * kDegToRad;
        }
        ownBody_ = world_->world.CreateBody(&def);
        body_ = ownBody_;
        World::ListAdd(world_->ownBodyColliders, *this, listIndex_);
    }
    BuildFixtures();
    if (Rigidbody2D* rb = rigidbody_.get()) rb->ApplyMass();
}

// The fixtures go first, while `body_` still points at the body that owns them. With `keepPairs`
// the calls that end pairs and announce the collider's departure are skipped.
void Collider2D::Detach(bool keepPairs) {
    if (!body_) return;
    DestroyFixtures(keepPairs);
    if (!keepPairs) world_->EndPairsOf(*this);
    if (ownBody_) {
        World::ListRemove(world_->ownBodyColliders, listIndex_, &Collider2D::listIndex_);
        world_->world.DestroyBody(ownBody_);
        ownBody_ = nullptr;
    } else if (listIndex_ >= 0) {
        World::ListRemove(world_->childColliders, listIndex_, &Collider2D::listIndex_);
    }
    // Fetched before Reset drops the reference, because the remaining colliders' mass has to be
    // worked out afterwards. A rigidbody that has lost its own Box2D body is left alone.
    Rigidbody2D* rb = rigidbody_.get();
    body_ = nullptr;
    rigidbody_.Reset();
    if (rb && rb->body_) rb->ApplyMass();
    if (!keepPairs) world_->CollidersLeaving(*this);
}

// --- Shapes ---

void Collider2D::BuildFixtures() {
    Rigidbody2D* rb = rigidbody_.get();
    const Transform& bodyTransform = rb ? rb->transform() : transform();
    Pose bodyPose = ReadPose(bodyTransform);
    // A Box2D body has only a position and an angle, so scale has to be built into the shape's
    // vertices through this matrix.
    Affine2D toBody = RelativeTo(bodyPose, transform().localToWorld());
    if (ownBody_) {
        // The shape is built for the transform as it is now: the body goes there too.
        physics_detail::StoreLinear(syncedLinear_, toBody);
        syncedVersion_ = transform().version();
        if (bodyPose.finite)
            ownBody_->SetTransform(ToB2(bodyPose.position), bodyPose.degrees * kDegToRad);
    } else if (rb) {
        syncedVersion_ = transform().version() - bodyTransform.version();
    }
    // The collider stays attached without fixtures, and its queries then take their no-shape
    // paths.
    if (!bodyPose.finite) return;

    ShapeBuilder& builder = world_->shapeBuilder;
    builder.Start(toBody);
    BuildShapes(builder);
    if (!builder.error().empty()) {
        // Logs once per run of failures: repeated rebuilds of a bad shape stay quiet until one
        // succeeds and clears the flag.
        if (!badShapeReported_)
            log::Error("physics", "{} on '{}': {}; it has no shape", typeName(),
                       gameObject()->name(), builder.error());
        badShapeReported_ = true;
        return;
    }
    badShapeReported_ = false;
    b2FixtureDef def;
    // Fixtures carry no density: Rigidbody2D::ApplyMass sums the mass from
    // the colliders' own densities, so Box2D's mass pass never runs on them.
    def.density = 0.0f;
    // The isfinite test comes first because std::max alone would let infinity through.
    def.friction = std::isfinite(material_.friction) ? std::max(0.0f, material_.friction) : 0.0f;
    def.restitution =
        std::isfinite(material_.bounciness) ? std::max(0.0f, material_.bounciness) : 0.0f;
    def.isSensor = isTrigger_;
    def.userData.pointer = handle_;
    // CreateFixture copies the shape, so the builder shared through the world can be reused for
    // the next collider.
    for (const b2Shape* shape : builder.shapes()) {
        def.shape = shape;
        fixtures_.push_back(body_->CreateFixture(&def));
        if (isTrigger_) ++world_->sensorFixtures;
    }
}

void Collider2D::DestroyFixtures(bool keepPairs) {
    if (fixtures_.empty()) return;
    // Must come before the fixtures are destroyed, since their contacts report their end during
    // that step.
    if (keepPairs) world_->KeepPairsOf(*this);
    // Box2D reports the end of every touching contact from DestroyFixture.
    std::vector<b2Fixture*> fixtures;
    // `fixtures_` is empty while the contact callbacks run, so code reached from them sees no
    // shapes instead of pointers to destroyed ones.
    fixtures.swap(fixtures_);
    for (b2Fixture* f : fixtures) {
        // Asks the fixture and not `isTrigger_`: SetTrigger changes the flag before detaching, so
        // the two differ at this point and the count would drift.
        if (f->IsSensor()) --world_->sensorFixtures;
        body_->DestroyFixture(f);
    }
    // The list's memory serves the next shapes.
    fixtures.clear();
    // Skipped if new fixtures were added in the meantime, which the swap would otherwise throw
    // away.
    if (fixtures_.empty()) fixtures_.swap(fixtures);
}

// Stays on the same body and keeps touching pairs. An unattached collider needs nothing, as Attach
// builds from the current fields.
void Collider2D::ShapeChanged() {
    if (!body_) return;
    DestroyFixtures(true);
    BuildFixtures();
    if (Rigidbody2D* rb = rigidbody_.get()) rb->ApplyMass();
}

// Box2D mixes friction and restitution when a contact is created, so pairs already touching keep
// their old values. Density is not stored on the fixtures and takes effect through ApplyMass.
void Collider2D::SyncSettingsToFixtures() {
    for (b2Fixture* f : fixtures_) {
        f->SetFriction(material_.friction);
        f->SetRestitution(material_.bounciness);
    }
    if (Rigidbody2D* rb = rigidbody_.get()) rb->ApplyMass();
}

// --- Settings ---

void Collider2D::SetTrigger(bool trigger) {
    if (trigger == isTrigger_) return;
    isTrigger_ = trigger;
    if (!body_) return;
    // The flag is already switched, so Attach builds the new kind of fixture; passing false ends
    // the old pairs.
    Detach(false);
    Attach();
}

void Collider2D::SetOffset(Vec2 offset) {
    if (!std::isfinite(offset.x) || !std::isfinite(offset.y)) {
        log::Error("physics", "{} on '{}': offset must be finite; kept ({}, {})", typeName(),
                   gameObject()->name(), offset_.x, offset_.y);
        return;
    }
    offset_ = offset;
    ShapeChanged();
}

void Collider2D::SetDensity(float density) {
    // NaN compares false with everything, so `density < 0` alone would accept it. Zero is allowed.
    if (!std::isfinite(density) || density < 0.0f) {
        log::Error("physics", "{} on '{}': density must be 0 or more, got {}; kept {}", typeName(),
                   gameObject()->name(), density, density_);
        return;
    }
    density_ = density;
    SyncSettingsToFixtures();
}

void Collider2D::SetMaterial(const PhysicsMaterial2D& material) {
    // One bad value refuses the whole material, so friction and bounciness never come from
    // different calls.
    if (!std::isfinite(material.friction) || material.friction < 0.0f ||
        !std::isfinite(material.bounciness) || material.bounciness < 0.0f) {
        log::Error("physics",
                   "{} on '{}': friction and bounciness must be 0 or more; kept the material",
                   typeName(), gameObject()->name());
        return;
    }
    material_ = material;
    SyncSettingsToFixtures();
}

// --- Queries ---

Vec2 Collider2D::ClosestPoint(Vec2 point) const {
    if (fixtures_.empty()) return point;
    world_->SyncForQuery();
    b2Vec2 p = ToB2(point);
    // Infinity lets the first fixture's distance win; later ones replace it only when strictly
    // nearer.
    float best = std::numeric_limits<float>::infinity();
    Vec2 closest = point;
    for (b2Fixture* f : fixtures_) {
        if (f->TestPoint(p)) return point;
        b2DistanceInput input;
        input.proxyA.Set(f->GetShape(), 0);
        // The point becomes a one-vertex shape of radius 0, already in world space, hence the
        // identity transform below. For a circle of radius 1 at the origin and the point (3, 0),
        // the distance is 2 and `pointA` is (1, 0).
        input.proxyB.Set(&p, 1, 0.0f);
        input.transformA = f->GetBody()->GetTransform();
        input.transformB.SetIdentity();
        // Polygons and edges carry a thin skin radius; measure the shape
        // itself. A circle's radius is its shape.
        input.useRadii = f->GetType() == b2Shape::e_circle;
        b2SimplexCache cache;
        // b2Distance reads the cache as a starting guess; a count of 0 marks it as empty.
        cache.count = 0;
        b2DistanceOutput output;
        b2Distance(&output, &cache, &input);
        if (output.distance < best) {
            best = output.distance;
            closest = ToVec2(output.pointA);
        }
    }
    return closest;
}

// One fixture containing the point is enough. Edges have no inside, so Box2D never reports a point
// within them.
bool Collider2D::OverlapPoint(Vec2 point) const {
    if (fixtures_.empty()) return false;
    world_->SyncForQuery();
    for (b2Fixture* f : fixtures_)
        if (f->TestPoint(ToB2(point))) return true;
    return false;
}

Bounds2D Collider2D::bounds() const {
    if (fixtures_.empty()) {
        Vec2 p = transform().position().xy();
        return {p, p};
    }
    world_->SyncForQuery();
    // Starts inverted, with the minimum above the maximum, so the first grow call sets both
    // corners.
    Vec2 lo{std::numeric_limits<float>::max(), std::numeric_limits<float>::max()};
    Vec2 hi = -lo;
    auto grow = [&](const b2Vec2& v, float r) {
        lo = {std::min(lo.x, v.x - r), std::min(lo.y, v.y - r)};
        hi = {std::max(hi.x, v.x + r), std::max(hi.y, v.y + r)};
    };
    for (b2Fixture* f : fixtures_) {
        const b2Transform& xf = f->GetBody()->GetTransform();
        const b2Shape* shape = f->GetShape();
        switch (f->GetType()) {
            case b2Shape::e_circle: {
                auto* c = static_cast<const b2CircleShape*>(shape);
                // A circle at (2, 3) with radius 0.5 grows the box to (1.5, 2.5) and (2.5, 3.5).
                grow(b2Mul(xf, c->m_p), c->m_radius);
                break;
            }
            case b2Shape::e_polygon: {
                auto* poly = static_cast<const b2PolygonShape*>(shape);
                // Vertices are rotated one at a time, so a unit square turned by 45 degrees
                // measures about 1.41 across. The polygon's skin radius is left out.
                for (int i = 0; i < poly->m_count; ++i) grow(b2Mul(xf, poly->m_vertices[i]), 0.0f);
                break;
            }
            case b2Shape::e_edge: {
                auto* e = static_cast<const b2EdgeShape*>(shape);
                grow(b2Mul(xf, e->m_vertex1), 0.0f);
                grow(b2Mul(xf, e->m_vertex2), 0.0f);
                break;
            }
            default:
                break;
        }
    }
    return {lo, hi};
}

// `world_` is null until the first successful Attach, and such a collider touches nothing.
bool Collider2D::IsTouching(const Collider2D& other) const {
    return world_ && world_->IsTouching(*this, other);
}

}  // namespace engine
