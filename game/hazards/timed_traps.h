// Traps on a clock: each runs a timed task from its Start for as long as its
// object lives, whatever happens to the attempt, playing named animations of
// its skeleton (`anim`, track 0) and its sound.
//
//   TrapFire, TrapDragon  "fire-on" once, then "fire-off" looping; every 7.2 s.
//                         The dragon plays its clip without checking for one.
//   TrapFire119           "fire-on" and boxFire shown for 3 s, "fire-off" and
//                         hidden for 4 s: lethal in the first 3 s of every 7.
//   TrapElectric          like TrapFire119 with "animation"/"empty" and 3 s + 3 s,
//                         starting delayStart seconds late, so two arcs with
//                         delayStart 0 and 3 take turns.
//   TrapWater88           shows anim's object, "water-1" once, hides it when
//                         that completes; every 7.3 s. `anim` must sit on a
//                         child: hiding it would otherwise stop the cycle.
//
// Which collider of TrapFire, TrapDragon and TrapWater88 is lethal belongs
// to their art (see SlotCollider); TrapFire119 and TrapElectric switch their
// lethal object themselves and raise hazardChanged when they do.
#pragma once

#include <memory>
#include <string_view>

#include "engine/core/component.h"
#include "engine/tasks/task.h"

namespace engine {
class AudioClip;
class GameObject;
class SkeletonAnimation;
template <typename T>
class ComponentType;
}  // namespace engine

class TrapFire : public engine::Component {
public:
    static constexpr float kPeriod = 7.2f;

    /// Template fields: anim, audioClip.
    static void Reflect(engine::ComponentType<TrapFire>& type);
    std::string_view typeName() const override { return "TrapFire"; }
    void Start() override;

protected:
    /// The dragon plays its clip through the same call without the test.
    virtual bool PlaysWithoutTest() const { return false; }

private:
    engine::Task Cycle();

    engine::Ref<engine::SkeletonAnimation> anim;
    std::shared_ptr<engine::AudioClip> audioClip;
};

class TrapDragon : public TrapFire {
public:
    static void Reflect(engine::ComponentType<TrapDragon>& type);
    std::string_view typeName() const override { return "TrapDragon"; }

protected:
    bool PlaysWithoutTest() const override { return true; }
};

class TrapFire119 : public engine::Component {
public:
    static constexpr float kOnSeconds = 3.0f;
    static constexpr float kOffSeconds = 4.0f;

    /// Template fields: anim, boxFire, audioClip.
    static void Reflect(engine::ComponentType<TrapFire119>& type);
    std::string_view typeName() const override { return "TrapFire119"; }
    void Start() override;

private:
    engine::Task Cycle();

    engine::Ref<engine::SkeletonAnimation> anim;
    engine::Ref<engine::GameObject> boxFire;
    std::shared_ptr<engine::AudioClip> audioClip;
};

class TrapElectric : public engine::Component {
public:
    static constexpr float kOnSeconds = 3.0f;
    static constexpr float kOffSeconds = 3.0f;

    /// Seconds after start before the first cycle.
    float delayStart = 0.0f;

    /// Template fields: anim, boxElectric, audioClip, delayStart.
    static void Reflect(engine::ComponentType<TrapElectric>& type);
    std::string_view typeName() const override { return "TrapElectric"; }
    void Start() override;
    /// The lethal part it switches (for checks over the shipped levels).
    engine::GameObject* lethalPart() const { return boxElectric.get(); }

private:
    engine::Task Cycle();

    engine::Ref<engine::SkeletonAnimation> anim;
    engine::Ref<engine::GameObject> boxElectric;
    std::shared_ptr<engine::AudioClip> audioClip;
};

class TrapWater88 : public engine::Component {
public:
    static constexpr float kPeriod = 7.3f;

    /// Template fields: anim, audioClip.
    static void Reflect(engine::ComponentType<TrapWater88>& type);
    std::string_view typeName() const override { return "TrapWater88"; }
    void Start() override;

private:
    engine::Task Cycle();

    engine::Ref<engine::SkeletonAnimation> anim;
    std::shared_ptr<engine::AudioClip> audioClip;
};
