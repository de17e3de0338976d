// Contacts and events: the Box2D callbacks (which only record), the table
// of touching collider pairs, the overlap test for pairs the solver does not
// track, and the delivery of events to components.
#include <algorithm>
#include <array>

#include "engine/core/game_object.h"
#include "engine/physics/physics_internal.h"
#include "engine/physics/physics_settings.h"

namespace engine::physics_detail {
namespace {

bool IsEnter(EventKind k) { return k == EventKind::CollisionEnter || k == EventKind::TriggerEnter; }

bool Involves(const PairKey& key, uint64_t id) { return key.lo == id || key.hi == id; }

// Exit of a pair, with the bodies' velocities as the pair separates.
PendingEvent ExitEvent(const PairKey& key, const PairState& s) {
    PendingEvent e;
    e.kind = s.trigger ? EventKind::TriggerExit : EventKind::CollisionExit;
    e.key = key;
    e.a = s.lo;
    e.b = s.hi;
    Collider2D* a = s.lo.get();
    Collider2D* b = s.hi.get();
    if (a) e.bodyA = Ref<Rigidbody2D>(a->attachedRigidbody());
    if (b) e.bodyB = Ref<Rigidbody2D>(b->attachedRigidbody());
    if (Rigidbody2D* ra = e.bodyA.get()) e.velocityA = ra->velocity();
    if (Rigidbody2D* rb = e.bodyB.get()) e.velocityB = rb->velocity();
    return e;
}

}  // namespace

// --- Box2D callbacks ---

bool World::ShouldTouch(const Collider2D& a, const Collider2D& b) {
    if (!CollisionMatrix::LayersCollide(a.gameObject()->layer(), b.gameObject()->layer()))
        return false;
    const Collider2D& shorter = a.ignored_.size() <= b.ignored_.size() ? a : b;
    uint64_t other = &shorter == &a ? b.id_ : a.id_;
    return std::find(shorter.ignored_.begin(), shorter.ignored_.end(), other) ==
           shorter.ignored_.end();
}

bool World::ShouldCollide(b2Fixture* fa, b2Fixture* fb) {
    Collider2D* a = ColliderOf(fa);
    Collider2D* b = ColliderOf(fb);
    return a && b && a != b && ShouldTouch(*a, *b);
}

void World::BeginContact(b2Contact* contact) {
    Collider2D* a = ColliderOf(contact->GetFixtureA());
    Collider2D* b = ColliderOf(contact->GetFixtureB());
    if (a && b) TouchBegan(*a, *b, contact, false);
}

void World::EndContact(b2Contact* contact) {
    Collider2D* a = ColliderOf(contact->GetFixtureA());
    Collider2D* b = ColliderOf(contact->GetFixtureB());
    if (a && b) TouchEnded(PairKey::Of(a->id_, b->id_), false);
}

void World::SayGoodbye(b2Joint* joint) {
    // A body went and took the joint with it.
    if (Joint2D* j = JointOf(joint)) {
        j->joint_ = nullptr;
        if (j->isActiveAndEnabled()) j->Queue();
    }
}

void World::SayGoodbye(b2Fixture* fixture) {
    // Colliders take their fixtures off before a body goes; this only guards
    // against a stale pointer if that ever changes.
    if (Collider2D* c = ColliderOf(fixture)) {
        if (fixture->IsSensor()) --sensorFixtures;
        std::erase(c->fixtures_, fixture);
    }
}

// --- Pairs ---

void World::TouchBegan(Collider2D& a, Collider2D& b, b2Contact* contact, bool fromOverlap) {
    PairKey key = PairKey::Of(a.id_, b.id_);
    auto it = pairs.find(key);
    const bool inserted = it == pairs.end();
    if (inserted) it = AddPair(key);
    PairState& s = it->second;
    if (fromOverlap)
        s.overlap = true;
    else
        ++s.contacts;
    // A pair that is already known (touching, or re-made after a rebuild) says nothing new.
    if (!inserted) return;
    s.lo = Ref<Collider2D>(key.lo == a.id_ ? &a : &b);
    s.hi = Ref<Collider2D>(key.lo == a.id_ ? &b : &a);
    s.trigger = a.isTrigger_ || b.isTrigger_;

    PendingEvent e;
    e.kind = s.trigger ? EventKind::TriggerEnter : EventKind::CollisionEnter;
    e.key = key;
    e.a = Ref<Collider2D>(&a);
    e.b = Ref<Collider2D>(&b);
    e.bodyA = Ref<Rigidbody2D>(a.attachedRigidbody());
    e.bodyB = Ref<Rigidbody2D>(b.attachedRigidbody());
    b2Body* bodyA = a.body_;
    b2Body* bodyB = b.body_;
    if (contact && !s.trigger && contact->GetManifold()->pointCount > 0) {
        // The points as the contact begins: the first one is where they met.
        b2WorldManifold wm;
        contact->GetWorldManifold(&wm);
        e.pointCount = contact->GetManifold()->pointCount;
        e.normal = ToVec2(wm.normal);
        for (int i = 0; i < e.pointCount; ++i) {
            e.points[static_cast<size_t>(i)] = ToVec2(wm.points[i]);
            e.separations[static_cast<size_t>(i)] = wm.separations[i];
        }
        e.velocityA = ToVec2(bodyA->GetLinearVelocityFromWorldPoint(wm.points[0]));
        e.velocityB = ToVec2(bodyB->GetLinearVelocityFromWorldPoint(wm.points[0]));
    } else {
        e.velocityA = ToVec2(bodyA->GetLinearVelocity());
        e.velocityB = ToVec2(bodyB->GetLinearVelocity());
    }
    Queue(std::move(e));
}

void World::TouchEnded(const PairKey& key, bool fromOverlap) {
    auto it = pairs.find(key);
    if (it == pairs.end()) return;
    PairState& s = it->second;
    if (fromOverlap)
        s.overlap = false;
    else if (s.contacts > 0)
        --s.contacts;
    if (s.touching() || s.graceSteps > 0) return;
    Queue(ExitEvent(key, s));
    RemovePair(it);
}

std::unordered_map<PairKey, PairState, PairKeyHash>::iterator World::AddPair(const PairKey& key) {
    if (spareNodes.empty()) return pairs.try_emplace(key).first;
    auto node = std::move(spareNodes.back());
    spareNodes.pop_back();
    node.key() = key;
    node.mapped() = PairState{};
    return pairs.insert(std::move(node)).position;
}

std::unordered_map<PairKey, PairState, PairKeyHash>::iterator World::RemovePair(
    std::unordered_map<PairKey, PairState, PairKeyHash>::iterator it) {
    auto next = std::next(it);
    auto node = pairs.extract(it);
    node.mapped() = PairState{};  // lets go of the colliders' handles
    spareNodes.push_back(std::move(node));
    return next;
}

void World::KeepPairsOf(const Collider2D& collider) {
    // Two steps: shapes made outside a step find their contacts at the end
    // of the next one and touch in the one after.
    for (auto& [key, s] : pairs) {
        if (!Involves(key, collider.id_)) continue;
        if (s.graceSteps == 0) ++graceCount;
        s.graceSteps = 2;
    }
}

void World::EndPairsOf(const Collider2D& collider) {
    for (auto it = pairs.begin(); it != pairs.end();) {
        if (Involves(it->first, collider.id_)) {
            if (it->second.graceSteps > 0) --graceCount;
            Queue(ExitEvent(it->first, it->second));
            it = RemovePair(it);
        } else {
            ++it;
        }
    }
    std::erase_if(overlapKeys, [&](const PairKey& k) { return Involves(k, collider.id_); });
}

void World::AgeGracePairs() {
    for (auto it = pairs.begin(); it != pairs.end();) {
        PairState& s = it->second;
        if (s.graceSteps > 0 && --s.graceSteps == 0) {
            --graceCount;
            if (!s.touching()) {
                Queue(ExitEvent(it->first, s));
                it = RemovePair(it);
                continue;
            }
        }
        ++it;
    }
}

bool World::IsTouching(const Collider2D& a, const Collider2D& b) const {
    auto it = pairs.find(PairKey::Of(a.id_, b.id_));
    return it != pairs.end();
}

namespace {

// Collects the non-dynamic fixtures overlapping one fixture of a mover.
struct OverlapCollector final : b2QueryCallback {
    World& world;
    b2Fixture* mover = nullptr;
    Collider2D* moverCollider = nullptr;
    std::vector<std::pair<PairKey, std::pair<Collider2D*, Collider2D*>>>& found;

    OverlapCollector(World& w,
                     std::vector<std::pair<PairKey, std::pair<Collider2D*, Collider2D*>>>& out)
        : world(w), found(out) {}

    bool ReportFixture(b2Fixture* other) override {
        b2Body* otherBody = other->GetBody();
        if (otherBody == mover->GetBody() || otherBody->GetType() == b2_dynamicBody) return true;
        if (!mover->IsSensor() && !other->IsSensor()) return true;
        Collider2D* c = world.ColliderOf(other);
        if (!c || c == moverCollider || !World::ShouldTouch(*moverCollider, *c)) return true;
        if (!b2TestOverlap(mover->GetShape(), 0, other->GetShape(), 0,
                           mover->GetBody()->GetTransform(), otherBody->GetTransform()))
            return true;
        found.push_back({PairKey::Of(moverCollider->id(), c->id()), {moverCollider, c}});
        return true;
    }
};

}  // namespace

void World::OverlapTest() {
    // The solver makes no contacts between two non-dynamic bodies, so trigger
    // pairs of a kinematic (or static) Rigidbody2D with static or kinematic
    // colliders are found here by testing shapes after each step.
    auto& found = overlapFound;
    found.clear();
    if (sensorFixtures > 0) {
        OverlapCollector collector(*this, found);
        for (const Ref<Rigidbody2D>& ref : bodies) {
            b2Body* body = ref.getUnchecked()->body_;
            if (body->GetType() == b2_dynamicBody || !body->IsEnabled()) continue;
            for (b2Fixture* f = body->GetFixtureList(); f; f = f->GetNext()) {
                collector.mover = f;
                collector.moverCollider = ColliderOf(f);
                if (collector.moverCollider) world.QueryAABB(&collector, f->GetAABB(0));
            }
        }
    }
    std::sort(found.begin(), found.end(),
              [](const auto& x, const auto& y) { return x.first < y.first; });
    found.erase(std::unique(found.begin(), found.end(),
                            [](const auto& x, const auto& y) { return x.first == y.first; }),
                found.end());

    std::vector<PairKey>& keys = overlapNextKeys;
    keys.clear();
    size_t old = 0;
    for (const auto& [key, colliders] : found) {
        while (old < overlapKeys.size() && overlapKeys[old] < key)
            TouchEnded(overlapKeys[old++], true);
        if (old < overlapKeys.size() && overlapKeys[old] == key)
            ++old;
        else
            TouchBegan(*colliders.first, *colliders.second, nullptr, true);
        keys.push_back(key);
    }
    while (old < overlapKeys.size()) TouchEnded(overlapKeys[old++], true);
    std::swap(overlapKeys, keys);  // both keep their capacity for the next step
}

// --- Events ---

void World::Queue(PendingEvent event) { events.push_back(std::move(event)); }

void World::FlushIfIdle() {
    if (lockDepth == 0 && !delivering) Deliver();
}

void World::Deliver() {
    if (delivering || lockDepth > 0) return;
    delivering = true;
    // Handlers may queue more events (they are delivered in this loop) or
    // make colliders leave (see CollidersLeaving).
    for (deliverIndex = 0; deliverIndex < events.size();) {
        PendingEvent e = std::move(events[deliverIndex]);
        ++deliverIndex;
        if (!e.cancelled) DeliverOne(e);
    }
    events.clear();
    deliverIndex = 0;
    delivering = false;
}

void World::CollidersLeaving(const Collider2D& collider) {
    if (lockDepth > 0) return;
    if (!delivering) {
        Deliver();
        return;
    }
    // A delivery is running (a handler made this collider leave): settle
    // every waiting event about it now, while it still exists. An Enter that
    // was never delivered is dropped together with its Exit.
    std::vector<PairKey> unannounced;
    for (size_t i = deliverIndex; i < events.size(); ++i) {
        PendingEvent& e = events[i];
        if (e.cancelled || !Involves(e.key, collider.id_)) continue;
        e.cancelled = true;
        if (IsEnter(e.kind)) {
            unannounced.push_back(e.key);
            continue;
        }
        if (auto it = std::find(unannounced.begin(), unannounced.end(), e.key);
            it != unannounced.end()) {
            unannounced.erase(it);
            continue;
        }
        PendingEvent now = e;
        DeliverOne(now);
    }
}

namespace {

void Call(Component& c, EventKind kind, const Collision2D& collision, Collider2D& other) {
    switch (kind) {
        case EventKind::CollisionEnter:
            c.OnCollisionEnter2D(collision);
            break;
        case EventKind::CollisionExit:
            c.OnCollisionExit2D(collision);
            break;
        case EventKind::TriggerEnter:
            c.OnTriggerEnter2D(other);
            break;
        case EventKind::TriggerExit:
            c.OnTriggerExit2D(other);
            break;
    }
}

// Delivers one side of an event: to `self`'s object and, when the collider
// sits below its body's object, to that object too. Every Ref is re-read
// before each call, since a handler may destroy anything.
void DeliverSide(const PendingEvent& e, const Ref<Collider2D>& self, const Ref<Collider2D>& other,
                 const Ref<Rigidbody2D>& selfBody, const Ref<Rigidbody2D>& otherBody, bool selfIsA,
                 std::vector<Ref<Component>>& receivers) {
    Collider2D* me = self.get();
    if (!me || !other.get()) return;
    std::array<Ref<GameObject>, 2> targets{Ref<GameObject>(me->gameObject())};
    if (Rigidbody2D* body = selfBody.get(); body && body->gameObject() != me->gameObject())
        targets[1] = Ref<GameObject>(body->gameObject());

    Collision2D collision;
    collision.collider = other.get();
    collision.rigidbody = otherBody.get();
    collision.thisCollider = me;
    collision.thisRigidbody = selfBody.get();
    Vec2 mine = selfIsA ? e.velocityA : e.velocityB;
    Vec2 theirs = selfIsA ? e.velocityB : e.velocityA;
    collision.relativeVelocity = mine - theirs;
    collision.contactCount = e.pointCount;
    // The stored normal points from a to b; each side sees it pointing at itself.
    Vec2 normal = selfIsA ? -e.normal : e.normal;
    for (int i = 0; i < e.pointCount; ++i) {
        auto k = static_cast<size_t>(i);
        collision.contacts[k] = ContactPoint2D{e.points[k], normal, e.separations[k]};
    }

    for (const Ref<GameObject>& target : targets) {
        GameObject* object = target.get();
        if (!object || !object->activeInHierarchy() || object->isDestroying()) continue;
        const size_t first = receivers.size();
        object->AppendComponents(receivers);
        const size_t end = receivers.size();
        bool othersGone = false;
        for (size_t i = first; i < end && !othersGone; ++i) {
            // A copy: a nested delivery may grow the list while this one runs.
            const Ref<Component> ref = receivers[i];
            Collider2D* otherNow = other.get();
            othersGone = !otherNow || !self.get();
            Component* c = ref.get();
            if (othersGone || !c || !c->isActiveAndEnabled() || c->isDestroying()) continue;
            Call(*c, e.kind, collision, *otherNow);
        }
        receivers.erase(receivers.begin() + static_cast<std::ptrdiff_t>(first), receivers.end());
        if (othersGone) return;
    }
}

}  // namespace

void World::DeliverOne(const PendingEvent& e) {
    DeliverSide(e, e.a, e.b, e.bodyA, e.bodyB, true, receivers);
    DeliverSide(e, e.b, e.a, e.bodyB, e.bodyA, false, receivers);
}

}  // namespace engine::physics_detail
