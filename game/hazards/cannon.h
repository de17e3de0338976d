// Cannon: fires one shot at the character the first time its body enters
// the cannon's trigger. "atk" plays once; at its event "bullet-out" the
// bullet (authored non-dynamic, its sprite hidden) is shown, made dynamic
// and pushed once toward the aim point; after "atk", "idle" loops.
//
// The push is a force of 20000 along the aim, its vertical part scaled by
// 1.5 for a target above and by -0.75 for one below, so a bullet aimed down
// is still lobbed upward: straight up gets 30000 up, straight down 15000 up.
#pragma once

#include <cstdint>
#include <string_view>

#include "engine/core/component.h"
#include "engine/core/math.h"

namespace engine {
class Rigidbody2D;
class SkeletonAnimation;
class TrackEntry;
template <typename T>
class ComponentType;
struct AnimationEvent;
}  // namespace engine

class Cannon : public engine::Component {
public:
    static constexpr float kForce = 20000.0f;
    static constexpr float kUpFactor = 1.5f;
    static constexpr float kDownFactor = -0.75f;

    /// Template fields: anim, bullet.
    static void Reflect(engine::ComponentType<Cannon>& type);
    std::string_view typeName() const override { return "Cannon"; }
    void OnTriggerEnter2D(engine::Collider2D& other) override;

    /// Makes the bullet dynamic and adds the force toward `target`.
    void Shot();
    /// Completion handler: after "atk", "idle" loops.
    void CompleteAtk(engine::TrackEntry& entry);
    /// Event handler: "bullet-out" of "atk" shows the bullet and shoots.
    void BulletOut(engine::TrackEntry& entry, const engine::AnimationEvent& event);

    /// The force Shot adds for a bullet at `from` aimed at `to`.
    static engine::Vec2 ShotForce(engine::Vec3 from, engine::Vec3 to);

    bool isDetected() const { return isDetected_; }
    /// The projectile (for checks over the shipped levels).
    engine::Rigidbody2D* bulletBody() const { return bullet.get(); }
    engine::Vec3 target() const { return target_; }

private:
    engine::Ref<engine::SkeletonAnimation> anim;
    engine::Ref<engine::Rigidbody2D> bullet;
    bool isDetected_ = false;
    engine::Vec3 target_;
    uint64_t eventListener_ = 0, completeListener_ = 0;
};
