// Traps that react to the attempt rather than run on a bare clock.
//
//   TrapFire75             fires when the character's body enters its
//                          trigger: "fire-on" once (from a cleared track),
//                          then "fire-off" once; touches while the jet shows
//                          are ignored.
//   TrapIce135             every 4 s: 2 s waiting, then the ice is put back
//                          at its holder, shown and dropped (dynamic body);
//                          2 s later it is hidden and held (kinematic). A
//                          cycle that begins after the attempt is decided
//                          ends the loop.
//   TrapDoorSpecialLevel1  the door starts closed and toggles every 2 s;
//                          stops like the ice.
#pragma once

#include <memory>
#include <string_view>

#include "engine/core/component.h"
#include "engine/tasks/task.h"

namespace engine {
class AudioClip;
class GameObject;
class Rigidbody2D;
class SkeletonAnimation;
template <typename T>
class ComponentType;
}  // namespace engine

class TrapFire75 : public engine::Component {
public:
    /// Template fields: anim, audioClip.
    static void Reflect(engine::ComponentType<TrapFire75>& type);
    std::string_view typeName() const override { return "TrapFire75"; }
    void OnTriggerEnter2D(engine::Collider2D& other) override;

    /// True from a touch until its "fire-off" starts.
    bool isShowing() const { return isShowing_; }

private:
    engine::Ref<engine::SkeletonAnimation> anim;
    std::shared_ptr<engine::AudioClip> audioClip;
    bool isShowing_ = false;
};

class TrapIce135 : public engine::Component {
public:
    static constexpr float kWaitSeconds = 2.0f;
    static constexpr float kFallSeconds = 2.0f;

    /// Template field: ice.
    static void Reflect(engine::ComponentType<TrapIce135>& type);
    std::string_view typeName() const override { return "TrapIce135"; }
    void Start() override;

    /// False once the loop has ended.
    bool cycling() const { return cycling_; }

private:
    engine::Task Cycle();

    engine::Ref<engine::GameObject> ice;
    engine::Ref<engine::Rigidbody2D> iceRb;
    bool cycling_ = false;
};

class TrapDoorSpecialLevel1 : public engine::Component {
public:
    static constexpr float kStateSeconds = 2.0f;

    /// Template fields: doorClose, doorOpen.
    static void Reflect(engine::ComponentType<TrapDoorSpecialLevel1>& type);
    std::string_view typeName() const override { return "TrapDoorSpecialLevel1"; }
    void Start() override;

    bool isOpen() const { return isOpen_; }
    /// False once the loop has ended.
    bool cycling() const { return cycling_; }

private:
    engine::Task Cycle();
    void ShowDoor();

    engine::Ref<engine::GameObject> doorClose, doorOpen;
    bool isOpen_ = false;
    bool cycling_ = false;
};
