/*
 * Fires a bullet at the character. The first touch fixes the target and starts "atk"; that
 * animation's "bullet-out" event shows the bullet and calls Shot, and its completion brings back
 * "idle". Without an animation the trigger calls Shot directly.
 */
#include "game/hazards/cannon.h"

#include <cmath>

#include "engine/anim/skeleton_component.h"
#include "engine/core/game_object.h"
#include "engine/physics/collider_2d.h"
#include "engine/physics/rigidbody_2d.h"
#include "engine/render/sprite_renderer.h"
#include "engine/resources/type_registry.h"
#include "game/events/game_events.h"
#include "game/level_play/character_collision.h"

void Cannon::Reflect(engine::ComponentType<Cannon>& type) {
    type.Field("anim", &Cannon::anim).Field("bullet", &Cannon::bullet);
}

void Cannon::OnTriggerEnter2D(engine::Collider2D& other) {
    if (isDetected_ || !other.gameObject()->CompareTag(level_tags::kPlayer)) return;
    isDetected_ = true;
    // The aim is the point of the character's collider nearest the cannon at the touch; later
    // movement does not change it.
    const engine::Vec2 closest = other.ClosestPoint(transform().position().xy());
    target_ = {closest, 0.0f};
    if (!anim) {
        Shot();
        return;
    }
    engine::AnimationState& state = anim->state();
    state.SetAnimation(0, "atk", false);
    const engine::Ref<engine::Object> owner(this);
    eventListener_ = state.AddEventListener(
        [this](engine::TrackEntry& e, const engine::AnimationEvent& ev) { BulletOut(e, ev); },
        owner);
    completeListener_ =
        state.AddCompleteListener([this](engine::TrackEntry& e) { CompleteAtk(e); }, owner);
}

void Cannon::BulletOut(engine::TrackEntry& entry, const engine::AnimationEvent& event) {
    if (entry.animationName() != "atk" || event.name != "bullet-out") return;
    // With the listener removed, a repeated event does not shoot again.
    if (anim) anim->state().RemoveListener(eventListener_);
    if (bullet) {
        if (auto* sprite = bullet->gameObject()->GetComponent<engine::SpriteRenderer>())
            sprite->SetEnabled(true);
    }
    Shot();
}

void Cannon::CompleteAtk(engine::TrackEntry& entry) {
    if (entry.animationName() != "atk" || !anim) return;
    anim->state().RemoveListener(completeListener_);
    anim->state().SetAnimation(0, "idle", true);
}

// Scales the unit direction by kForce, with a further factor on y chosen by whether the shot goes
// up or down. From (0,0,0) to (3,4,0) the direction is (0.6, 0.8), giving 0.6 * kForce and 0.8 *
// kUpFactor * kForce.
engine::Vec2 Cannon::ShotForce(engine::Vec3 from, engine::Vec3 to) {
    const engine::Vec3 d{to.x - from.x, to.y - from.y, to.z - from.z};
    const float length = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    // Points this close give no usable direction, and a zero length would make the divisions below
    // yield NaN.
    if (length <= 1e-5f) return {0.0f, 0.0f};
    const float nx = d.x / length, ny = d.y / length;
    const float k = ny >= 0.0f ? kUpFactor : kDownFactor;
    return {nx * kForce, ny * k * kForce};
}

void Cannon::Shot() {
    if (!bullet) return;
    // Made dynamic first, since a force does not move a static or kinematic body.
    bullet->SetBodyType(engine::BodyType2D::Dynamic);
    const engine::Vec2 force = ShotForce(bullet->transform().position(), target_);
    bullet->AddForce(force);
    game_events::cannonFired.Emit({*this, force.x, force.y});
}
