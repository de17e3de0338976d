/*
 * Ties an object's colliders to what a skeleton slot currently draws. SlotShows reads the pose,
 * LateUpdate compares the answer with lethal_, and Apply runs on a difference to switch the
 * colliders and tell listeners.
 */
#include "game/hazards/slot_collider.h"

#include "engine/anim/skeleton.h"
#include "engine/anim/skeleton_component.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/physics/collider_2d.h"
#include "engine/resources/type_registry.h"
#include "game/events/game_events.h"

void SlotCollider::Reflect(engine::ComponentType<SlotCollider>& type) {
    type.Field("skeleton", &SlotCollider::skeleton)
        .Field("slot", &SlotCollider::slot)
        .Field("minAlpha", &SlotCollider::minAlpha);
}

void SlotCollider::Start() {
    // A wrong slot name is logged and the trap then stays harmless, because SlotShows keeps
    // answering false.
    if (!skeleton || !skeleton->skeleton().FindSlot(slot))
        engine::log::Error("level", "SlotCollider on '{}': no slot \"{}\" on its skeleton",
                           gameObject()->name(), slot);
    // Applied without comparing, since the colliders may be authored in either state, and without
    // an event, as this is the starting state.
    Apply(SlotShows(), false);
}

void SlotCollider::LateUpdate() {
    const bool shows = SlotShows();
    if (shows != lethal_) Apply(shows, true);
}

bool SlotCollider::SlotShows() const {
    // A hidden skeleton shows nothing, whatever its last pose holds.
    if (!skeleton || !skeleton->gameObject()->activeInHierarchy()) return false;
    const engine::Skeleton& pose = skeleton->skeleton();
    const engine::Slot* s = pose.FindSlot(slot);
    return s && pose.AttachmentOf(*s) && pose.DrawColor(*s).a >= minAlpha;
}

void SlotCollider::Apply(bool lethal, bool announce) {
    // Set before the colliders change, so contact handlers run by the switch read the new value.
    lethal_ = lethal;
    // Listed first: switching a collider may deliver contact events. The
    // list is taken out while in use and kept for the next change.
    std::vector<engine::Collider2D*> colliders = std::move(colliders_);
    colliders.clear();
    gameObject()->ForEachComponent<engine::Collider2D>(
        [&colliders](engine::Collider2D& c) { colliders.push_back(&c); });
    for (engine::Collider2D* collider : colliders) collider->SetEnabled(lethal);
    colliders_ = std::move(colliders);
    // Raised last, when the colliders already match.
    if (announce) game_events::hazardChanged.Emit({*gameObject(), typeName(), lethal});
}
