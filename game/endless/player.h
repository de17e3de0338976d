// Player: the runner. Its movement is a character controller on the 2D
// physics: each frame gravity pulls `direction` down, standing on the ground
// resets it to a small downward push (which keeps the grounded test
// answering), a tap on the ground jumps (or, before the run, starts it), and
// the controller moves by direction x dt, stopping on solid colliders.
// A kinematic body on the same object meets the obstacles' triggers; one
// tagged "DinoObstacle" ends the run.
//
// Looks: the run frames (an AnimatedSprite on the sprite child) while on the
// ground, `jumpSprite` while in the air.
#pragma once

#include <memory>
#include <string_view>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/object.h"

namespace engine {
class AudioClip;
class CharacterController2D;
class Collider2D;
class ScrollingSpriteRenderer;
class Sprite;
class SpriteRenderer;
template <typename T>
class ComponentType;
}  // namespace engine

class AnimatedSprite;

class Player : public engine::Component {
public:
    /// Tag of the triggers that end the run.
    static constexpr std::string_view kObstacleTag = "DinoObstacle";

    /// The character controller of the same object, taken when it wakes.
    engine::Ref<engine::CharacterController2D> character;
    /// The runner's velocity, world units per second.
    engine::Vec3 direction{};
    /// Upward speed given by a jump.
    float jumpForce = 8.0f;
    /// Downward acceleration.
    float gravity = 19.62f;
    /// The run frames; shown again on landing.
    engine::Ref<AnimatedSprite> runAnimation;
    /// The picture while in the air (none keeps the run frames).
    std::shared_ptr<engine::Sprite> jumpSprite;
    /// Played on each jump.
    std::shared_ptr<engine::AudioClip> jumpClip;

    /// Template fields: jumpForce, gravity, runAnimation, jumpSprite, jumpClip.
    static void Reflect(engine::ComponentType<Player>& type);
    std::string_view typeName() const override { return "Player"; }

    void Awake() override;
    /// Stands still: direction = zero.
    void OnEnable() override;
    void Update() override;
    /// An obstacle's trigger ends the run.
    void OnTriggerEnter2D(engine::Collider2D& other) override;

private:
    void ShowAirborne(bool airborne);
    bool airborne_ = false;
};

/// Ground: the ground strip, whose picture scrolls left at the game speed
/// (one picture width per ground width: the strip's x scale).
class Ground : public engine::Component {
public:
    /// The strip's renderer, taken when it wakes.
    engine::Ref<engine::ScrollingSpriteRenderer> meshRenderer;

    static void Reflect(engine::ComponentType<Ground>& type);
    std::string_view typeName() const override { return "Ground"; }

    void Awake() override;
    void Update() override;
};
