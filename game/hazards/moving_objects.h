// Level objects that move by themselves.
//
//   BoxMove      shuttles `box` between pos_1 and pos_2 at `speed` units per
//                second (pos_1 first), turning within kArrive of an end and
//                never passing it.
//   BoxMove46    plays the authored TweenAnimation `box` for 3 s, pauses it
//                for 3 s, and so on.
//   ObjMovement  swings its object from where it starts to `range` units
//                along x or y and back, endlessly and linearly, flipping its
//                scale on that axis at each end when `changeDirection`; it
//                freezes where it is once the attempt is decided.
#pragma once

#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/resources/field_traits.h"
#include "engine/tasks/task.h"

namespace engine {
class GameObject;
class TweenAnimation;
template <typename T>
class ComponentType;
}  // namespace engine

class BoxMove : public engine::Component {
public:
    /// Distance at which the box counts as arrived and turns.
    static constexpr float kArrive = 0.005f;

    engine::Ref<engine::GameObject> box;
    engine::Ref<engine::GameObject> pos_1, pos_2;
    float speed = 1.0f;

    /// Template fields: box, pos_1, pos_2, speed.
    static void Reflect(engine::ComponentType<BoxMove>& type);
    std::string_view typeName() const override { return "BoxMove"; }
    void Start() override;
    void Update() override;

    /// Aims at the other end point.
    void Reverse();
    /// The end point aimed at, or null.
    engine::GameObject* target() const { return target_.get(); }

private:
    engine::Ref<engine::GameObject> target_;
};

class BoxMove46 : public engine::Component {
public:
    static constexpr float kMoveSeconds = 3.0f;
    static constexpr float kRestSeconds = 3.0f;

    /// Template field: box.
    static void Reflect(engine::ComponentType<BoxMove46>& type);
    std::string_view typeName() const override { return "BoxMove46"; }
    void Start() override;

private:
    engine::Task Cycle();

    engine::Ref<engine::TweenAnimation> box;
};

class ObjMovement : public engine::Component {
public:
    enum class MoveType : int32_t { Horizontal = 0, Vertical = 1 };

    /// Template fields: moveType (the type; "type" names the component in a template),
    /// range, changeDirection, speed.
    static void Reflect(engine::ComponentType<ObjMovement>& type);
    std::string_view typeName() const override { return "ObjMovement"; }
    void Start() override;

    /// Starts the endless swing along `t`'s axis; any other value does nothing.
    void Move(MoveType t);

    engine::Vec3 rootPosition() const { return rootPosition_; }

private:
    void Turn(bool horizontal);

    MoveType type_ = MoveType::Horizontal;
    float range_ = 0.0f;
    engine::Vec3 rootPosition_;
    bool changeDirection_ = false;
    float speed_ = 1.0f;
};

namespace engine {
template <>
const std::vector<std::pair<const char*, ObjMovement::MoveType>>&
EnumNames<ObjMovement::MoveType>::Table();
}  // namespace engine
