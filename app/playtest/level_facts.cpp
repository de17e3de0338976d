/*
 * Reads a level's object tree in two ways. ReadLevelFacts goes over the colliders and then all
 * components once, collecting names in sets. The two watches are sampled repeatedly while the
 * level runs: MotionWatch compares bodies with the poses stored when it was built, and
 * DisplayWatch keeps the worst overshoot per object path. Facts about mechanics and motion leave
 * out the character's own objects, with the towel as the one exception, while DisplayWatch
 * includes the character unless its object list narrows the search.
 */
#include "app/playtest/level_facts.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <set>
#include <string_view>

#include "engine/anim/skeleton.h"
#include "engine/anim/skeleton_component.h"
#include "engine/anim/skeleton_draw.h"
#include "engine/core/game_object.h"
#include "engine/core/layers.h"
#include "engine/physics/collider_2d.h"
#include "engine/physics/rigidbody_2d.h"
#include "engine/render/renderer.h"
#include "engine/render/sprite_renderer.h"
#include "game/level_play/character_collision.h"
#include "game/level_play/level.h"

namespace playtest {
namespace {

/// The character's feet hang this far below its root.
constexpr float kFeetBelowRoot = 2.05f;
/// A body that moved less than this (units, degrees) stayed where it was.
constexpr float kStill = 0.01f;
/// Pictures may reach this far out of the view (rounding of hand-placed art).
constexpr float kDisplayTolerance = 0.02f;

/// Components that change the level on their own clock, whatever the player
/// does: timed traps, movers and tweens.
constexpr std::array<std::string_view, 11> kClockComponents = {
    "TrapFire119",   "TrapElectric",          "TrapFire", "TrapDragon", "TrapWater88",
    "TrapIce135",    "TrapDoorSpecialLevel1", "BoxMove",  "BoxMove46",  "ObjMovement",
    "TweenAnimation"};

/// Components that are a mechanic of their own (beyond tags and layers).
constexpr std::array<std::string_view, 15> kMechanicComponents = {
    "TrapFire119",     "TrapElectric", "TrapFire",       "TrapDragon",
    "TrapWater88",     "TrapIce135",   "TrapFire75",     "TrapDoorSpecialLevel1",
    "Cannon",          "BoxMove",      "BoxMove46",      "ObjMovement",
    "IgnoreCollision", "Balance",      "CouplingDynamic"};

template <size_t N>
bool Listed(const std::array<std::string_view, N>& list, std::string_view name) {
    return std::find(list.begin(), list.end(), name) != list.end();
}

// Walks up the parents, starting with the object itself, so a root counts as being under itself. A
// null root gives false: in a level without a character nothing is left out.
bool Under(const engine::GameObject& object, const engine::GameObject* root) {
    if (!root) return false;
    for (const engine::Transform* t = &object.transform(); t; t = t->parent())
        if (t == &root->transform()) return true;
    return false;
}

// Types without a case of their own also end up as spikes, because the return after the switch
// catches them.
const char* TrapMechanic(LoseType type) {
    switch (type) {
        case LoseType::Boom:
            return "mines";
        case LoseType::Electrocution:
            return "electric traps";
        case LoseType::Normal:
            break;
    }
    return "spikes";
}

// Each corner is transformed on its own, so rotated, scaled or mirrored pictures are measured by
// their real outline and not by a box around it.
std::vector<engine::Vec2> Corners(const engine::Affine2D& m, float l, float b, float r, float t) {
    return {m.TransformPoint({l, b, 0}).xy(), m.TransformPoint({r, b, 0}).xy(),
            m.TransformPoint({r, t, 0}).xy(), m.TransformPoint({l, t, 0}).xy()};
}

}  // namespace

std::string PlacementClass(engine::Vec2 p) {
    // The comparisons are strict, so a point exactly on a border belongs to the middle class:
    // (1.8, 3.2) is "centre-middle", (-2, 4) is "left-top".
    const char* side = p.x < -1.8f ? "left" : p.x > 1.8f ? "right" : "centre";
    const char* height = p.y < -3.2f ? "bottom" : p.y > 3.2f ? "top" : "middle";
    return std::string(side) + "-" + height;
}

std::string ObjectPath(const engine::GameObject& object, const engine::GameObject& level) {
    std::string path = object.name();
    // Parents are put in front one by one until the level itself, whose name is left out. Siblings
    // of the same name get the same path, so a path does not identify a single object.
    for (const engine::Transform* t = object.transform().parent(); t && t != &level.transform();
         t = t->parent())
        path = t->gameObject()->name() + "/" + path;
    return path;
}

LevelFacts ReadLevelFacts(int number, Level& level, const std::vector<engine::Vec2>& hintRoute,
                          float inkBudget, const ViewRect& stage) {
    LevelFacts f;
    f.level = number;
    f.exists = true;
    f.route = hintRoute;
    f.inkBudget = inkBudget;
    engine::GameObject& root = *level.gameObject();
    const engine::GameObject* character = level.rootObject.get();
    // Without a character the start keeps its default value and the level does not count as
    // mirrored; the facts that depend on the start are still computed from that default.
    if (character) {
        f.start = character->transform().position().xy();
        f.mirrored = character->transform().localScale().x < 0.0f;
    }
    // Sets drop repeats and keep the names sorted, so ten walls give one "walls" and the lists
    // come out in the same order whatever the order of the tree.
    std::set<std::string> mechanics, clock;
    if (f.mirrored) mechanics.insert("mirrored");
    const int wall = engine::Layers::NameToLayer("Wall");
    const int containWin = engine::Layers::NameToLayer(level_tags::kBoxContainWinLayer);
    for (engine::Collider2D* c : root.GetComponentsInChildren<engine::Collider2D>(true)) {
        const engine::GameObject& o = *c->gameObject();
        // Tested before the character is skipped, so a towel that is part of the character counts
        // too. Moved below the next line, it would be missed there.
        if (o.CompareTag(level_tags::kTowel)) mechanics.insert("towel");
        if (Under(o, character)) continue;
        // The first active win zone in tree order becomes the goal; later ones do not replace it.
        // An inactive zone is passed over.
        if (o.CompareTag(level_tags::kBoxWin) && !f.hasGoal && o.activeInHierarchy()) {
            f.hasGoal = true;
            f.goal = c->bounds().center();
        }
        if (o.CompareTag(level_tags::kBoxWater)) mechanics.insert("water");
        if (o.CompareTag(level_tags::kBoxLose)) {
            // Two boxes overlap unless one lies wholly past a side of the other; touching edges
            // count as overlap. With the stage's lower edge at -5, a box whose top is at -5.2 is
            // ignored.
            const engine::Bounds2D b = c->bounds();
            if (b.max.x >= stage.min.x && b.min.x <= stage.max.x && b.max.y >= stage.min.y &&
                b.min.y <= stage.max.y)
                mechanics.insert("lose boxes");
        }
        // The same tag means two things, told apart by layer: on the contain-win layer it guards
        // the goal, on others it is a plain detector.
        if (o.CompareTag(level_tags::kBoxDetect))
            mechanics.insert(o.layer() == containWin ? "guarded goal" : "detectors");
        if (o.layer() == wall) mechanics.insert("walls");
    }
    for (engine::Component* c : root.GetComponentsInChildren<engine::Component>(true)) {
        const engine::GameObject& o = *c->gameObject();
        if (Under(o, character)) continue;
        const std::string_view type = c->typeName();
        if (type == "ItemCollect") mechanics.insert("items");
        // The cast matches every class derived from Trap, while the lists below need the exact
        // type name. A component can therefore add both its trap kind and its own name.
        if (const auto* trap = dynamic_cast<const Trap*>(c))
            mechanics.insert(TrapMechanic(trap->trapType));
        if (Listed(kMechanicComponents, type)) mechanics.insert(std::string(type));
        if (Listed(kClockComponents, type)) clock.insert(std::string(type));
    }
    f.mechanics.assign(mechanics.begin(), mechanics.end());
    f.clockParts.assign(clock.begin(), clock.end());
    f.startClass = PlacementClass(f.start);
    f.goalClass = f.hasGoal ? PlacementClass(f.goal) : "none";
    // With the start at y = 1.0 the feet are at -1.05, so a goal centre at -1.0 still counts as
    // level with them.
    f.goalLevelOrAbove = f.hasGoal && f.goal.y >= f.start.y - kFeetBelowRoot;
    return f;
}

// The poses at construction are the baseline for all later samples, so build the watch at the
// moment the level should be compared with. Names are stored now as well, so moved() does not need
// the bodies.
MotionWatch::MotionWatch(Level& level) {
    const engine::GameObject* character = level.rootObject.get();
    for (engine::Rigidbody2D* b :
         level.gameObject()->GetComponentsInChildren<engine::Rigidbody2D>(true)) {
        if (Under(*b->gameObject(), character)) continue;
        bodies_.push_back({engine::Ref<engine::Rigidbody2D>(b),
                           ObjectPath(*b->gameObject(), *level.gameObject()), b->position(),
                           b->rotation(), false});
    }
}

void MotionWatch::Sample() {
    for (Body& b : bodies_) {
        // Once set, the flag stays, even if the body returns to its place. A body whose reference
        // has become empty is skipped and keeps the flag it had.
        if (b.moved || !b.body) continue;
        const engine::GameObject& o = *b.body->gameObject();
        if (!o.activeInHierarchy()) continue;
        // Compared with the starting pose and not with the last sample, so slow drift adds up:
        // 0.002 units per sample is noticed at about the sixth.
        b.moved = engine::Vec2::Distance(b.body->position(), b.position) > kStill ||
                  std::abs(b.body->rotation() - b.rotation) > kStill;
    }
}

std::vector<std::string> MotionWatch::moved() const {
    std::vector<std::string> out;
    for (const Body& b : bodies_)
        if (b.moved) out.push_back(b.name);
    std::sort(out.begin(), out.end());
    return out;
}

void DisplayWatch::Sample() {
    engine::GameObject& root = *level_.gameObject();
    // Grounds follow the lower edge of any display and run past its sides by
    // design (a wider display shows more of them): they are not level parts.
    std::vector<const engine::GameObject*> grounds;
    // Collected anew in each sample, so the list holds no pointers from earlier frames.
    for (engine::Component* c : root.GetComponentsInChildren<engine::Component>())
        if (c->typeName() == "GroundDynamic") grounds.push_back(c->gameObject());
    auto ground = [&](const engine::GameObject& o) {
        return std::any_of(grounds.begin(), grounds.end(),
                           [&](const engine::GameObject* g) { return Under(o, g); });
    };
    // The largest distance by which a corner passes a side, or 0 when all are inside. With the
    // right side at 2.8, a corner at x = 3.0 gives 0.2.
    auto reach = [&](const std::vector<engine::Vec2>& corners) {
        float out = 0.0f;
        for (engine::Vec2 p : corners)
            out = std::max(
                {out, view_.min.x - p.x, p.x - view_.max.x, view_.min.y - p.y, p.y - view_.max.y});
        return out;
    };
    auto watched = [&](const engine::GameObject& o) {
        return only_.empty() ||
               std::any_of(only_.begin(), only_.end(),
                           [&](const engine::GameObject* w) { return Under(o, w); });
    };
    auto note = [&](const engine::GameObject& o, float out) {
        if (out <= kDisplayTolerance || ground(o) || !watched(o)) return;
        // A new entry starts at 0 and then keeps the maximum over all samples, so a part that
        // swings out and back is still reported at its farthest. Objects that share a path share
        // the entry.
        float& worst = offenders_[ObjectPath(o, root)];
        worst = std::max(worst, out);
    };
    for (engine::SpriteRenderer* s : root.GetComponentsInChildren<engine::SpriteRenderer>()) {
        // A picture that is disabled, has no sprite or is fully transparent cannot be seen and so
        // cannot offend.
        if (!s->enabled() || !s->sprite() || s->color().a <= 0.0f) continue;
        float l, b, r, t;
        s->sprite()->LocalBounds(l, b, r, t);
        note(*s->gameObject(), reach(Corners(s->transform().localToWorld(), l, b, r, t)));
    }
    for (engine::SkeletonAnimation* a : root.GetComponentsInChildren<engine::SkeletonAnimation>()) {
        if (!a->enabled() || !a->HasSkeletonData() || a->color().a <= 0.0f) continue;
        const engine::Skeleton& skeleton = a->skeleton();
        const engine::Affine2D toWorld = a->transform().localToWorld();
        // All slots are folded into one value, so a skeleton is reported once, under its object,
        // with its farthest slot.
        float out = 0.0f;
        for (size_t i = 0; i < skeleton.slots().size(); ++i) {
            engine::QuadDraw quad;
            if (!engine::SlotQuad(skeleton, i, toWorld, engine::Color::White(), quad)) continue;
            out = std::max(
                out, reach(Corners(quad.transform, quad.left, quad.bottom, quad.right, quad.top)));
        }
        note(*a->gameObject(), out);
    }
}

}  // namespace playtest
