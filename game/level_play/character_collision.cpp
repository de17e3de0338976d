/*
 * Turns the physics contacts of the character's body into the outcome of the attempt. Both
 * handlers sort the other object by tag and, except for water, act only while OpenLevel returns a
 * level, so later contacts change nothing once the attempt is decided. Solid contacts are also
 * limited by the character's isDetected, which the first catching one sets; triggers neither read
 * nor set it. Trap::Detection changes the hazard's look, while CharacterController::Collision or
 * Lose reports to the attempt.
 */
#include "game/level_play/character_collision.h"

#include "engine/anim/skeleton_component.h"
#include "engine/core/game_object.h"
#include "engine/core/layers.h"
#include "engine/core/log.h"
#include "engine/physics/physics.h"
#include "engine/resources/type_registry.h"
#include "engine/tween/tween_manager.h"
#include "game/level_play/character_controller.h"
#include "game/level_play/game_controller.h"
#include "game/level_play/level.h"
#include "game/level_play/play_links.h"

using scene_links::Controller;
using scene_links::CurrentLevel;

namespace {

constexpr std::string_view kMissingTrap = "Please Add Trap(Script)";

/// The level on stage when it exists and is still undecided.
Level* OpenLevel() {
    Level* level = CurrentLevel();
    return level && !level->isWin && !level->isLose ? level : nullptr;
}

void Lose() {
    if (GameController* game = Controller()) game->attempt().DOLose();
}

}  // namespace

void CharacterCollision::OnCollisionEnter2D(const engine::Collision2D& collision) {
    Level* level = OpenLevel();
    if (!level || !level->character || level->character->isDetected || !collision.collider) return;
    CharacterController& character = *level->character;
    engine::GameObject* other = collision.collider->gameObject();
    // A collision reported without contact points falls back to the body's own position, so smoke
    // and impact still have a place.
    const engine::Vec2 point =
        collision.contactCount > 0 ? collision.GetContact(0).point : transform().position().xy();

    if (other->CompareTag(level_tags::kBoxDetect)) {
        character.isDetected = true;
        character.ShowFxSmoke(transform(), point);
        if (SoundController* sound = scene_links::Sound()) sound->PlayAudioClip(sound->detectSound);
        // Such a box leaves a win possible: Collision holds its lose back for 2 s, and a BoxWin
        // trigger entered meanwhile still asks for the win check.
        const bool boxContainWin =
            other->layer() == engine::Layers::NameToLayer(level_tags::kBoxContainWinLayer);
        character.Collision(boxContainWin, LoseType::Normal);
        // A trap on a detect box only changes its look; the animation stays Normal.
        if (Trap* trap = other->GetComponent<Trap>()) trap->Detection({point, 0.0f});
    } else if (other->CompareTag(level_tags::kTrap)) {
        character.isDetected = true;
        if (Trap* trap = other->GetComponent<Trap>()) {
            trap->Detection({point, 0.0f});
            character.Collision(false, trap->trapType);
        } else {
            engine::log::Error("level", "{}", kMissingTrap);
        }
        // Without a Trap component this is the only lose request; with one it follows the request
        // Collision has just made with the trap's type.
        Lose();
    } else if (other->CompareTag(level_tags::kBoxLose)) {
        character.isDetected = true;
        if (OpenLevel()) {
            character.UnLinked();
            Lose();
        }
    }
}

void CharacterCollision::OnTriggerEnter2D(engine::Collider2D& other) {
    engine::GameObject* object = other.gameObject();
    if (object->CompareTag(level_tags::kBoxWater)) {
        // Water slows the body even after the attempt is decided.
        if (auto* body = gameObject()->GetComponent<engine::Rigidbody2D>()) {
            // Each entry multiplies again and nothing here restores the values: from gravity scale
            // 1 and mass 1, two entries leave 0.0625 and 0.25.
            body->SetGravityScale(body->gravityScale() * kWaterGravityFactor);
            body->SetMass(body->mass() * kWaterMassFactor);
        }
        return;
    }
    Level* level = OpenLevel();
    if (!level) return;
    if (object->CompareTag(level_tags::kBoxWin)) {
        level->StopCharacter();
        if (GameController* game = Controller()) game->attempt().CheckWin();
    } else if (object->CompareTag(level_tags::kBoxLose)) {
        // UnLinked alone leaves isDrop false and the balances on, unlike the Drop that Collision
        // performs.
        if (level->character) level->character->UnLinked();
        Lose();
    } else if (object->CompareTag(level_tags::kTrap)) {
        if (Trap* trap = object->GetComponent<Trap>()) {
            // This callback receives no contact point, so the point of the trap's collider nearest
            // the body is used.
            const engine::Vec2 closest = other.ClosestPoint(transform().position().xy());
            trap->Detection({closest, 0.0f});
            if (level->character) level->character->Collision(false, trap->trapType);
        } else {
            engine::log::Error("level", "{}", kMissingTrap);
        }
        Lose();
    }
}

void Trap::Reflect(engine::ComponentType<Trap>& type) {
    type.Field("trapType", &Trap::trapType)
        .Field("trapBefore", &Trap::trapBefore)
        .Field("trapAfter", &Trap::trapAfter)
        .Field("impactEffect", &Trap::impactEffect);
}

void Trap::Detection(engine::Vec3 posDetect) {
    if (trapBefore && trapAfter) {
        trapBefore->SetActive(false);
        trapAfter->SetActive(true);
    }
    if (!impactEffect) {
        engine::log::Error("level", "Trap {}: impactEffect is not set", gameObject()->name());
        return;
    }
    engine::GameObject* impact = impactEffect->gameObject();
    // Moved before it is activated, so the effect does not first appear at its old place; one
    // already active is only moved.
    impact->transform().SetPosition(posDetect);
    if (!impact->activeSelf()) impact->SetActive(true);
}
