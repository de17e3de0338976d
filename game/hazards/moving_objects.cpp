/*
 * Moves level objects in three ways. BoxMove steps its box by hand each frame, BoxMove46
 * alternates play and pause of a tween from a task, and ObjMovement hands its whole swing to the
 * TweenManager at Start and afterwards acts through the tween's callbacks. Of the three,
 * ObjMovement alone looks at the state of the attempt; the other two carry on after it is decided.
 */
#include "game/hazards/moving_objects.h"

#include <cmath>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/time.h"
#include "engine/resources/type_registry.h"
#include "engine/tween/tween_animation.h"
#include "engine/tween/tween_manager.h"
#include "game/hazards/hazard_util.h"

namespace engine {
// Pairs the names a template may use for moveType with the enum values; a new MoveType needs an
// entry here and a case in Move.
template <>
const std::vector<std::pair<const char*, ObjMovement::MoveType>>&
EnumNames<ObjMovement::MoveType>::Table() {
    static const std::vector<std::pair<const char*, ObjMovement::MoveType>> table{
        {"Horizontal", ObjMovement::MoveType::Horizontal},
        {"Vertical", ObjMovement::MoveType::Vertical}};
    return table;
}
}  // namespace engine

// --- BoxMove ---

void BoxMove::Reflect(engine::ComponentType<BoxMove>& type) {
    type.Field("box", &BoxMove::box)
        .Field("pos_1", &BoxMove::pos_1)
        .Field("pos_2", &BoxMove::pos_2)
        .Field("speed", &BoxMove::speed);
}

// Without pos_1 the target is null and Update leaves the box where it stands.
void BoxMove::Start() { target_ = pos_1; }

void BoxMove::Update() {
    if (!box || !target_) return;
    engine::Transform& moving = box->transform();
    const engine::Vec2 from = moving.position().xy();
    const engine::Vec2 to = target_->transform().position().xy();
    const float step = speed * time().deltaTime;
    const float distance = engine::Vec2::Distance(from, to);
    // Lands exactly on the end when one step would reach or pass it. With speed 2 and a 0.02 s
    // frame the step is 0.04: from 0.1 away the box covers 40% of the gap, from 0.03 away it is
    // placed on the end. The zero test keeps the division valid even when the step is negative.
    const engine::Vec2 next =
        distance <= step || distance <= 0.0f ? to : from + (to - from) * (step / distance);
    // The distance is measured in x and y alone, and the box is put at z 0 whatever its authored
    // depth.
    moving.SetPosition({next, 0.0f});
    if (engine::Vec2::Distance(next, to) <= kArrive) Reverse();
}

// If pos_2 is unset the target becomes null here, so the box stops at pos_1.
void BoxMove::Reverse() { target_ = target_.get() == pos_1.get() ? pos_2 : pos_1; }

// --- BoxMove46 ---

void BoxMove46::Reflect(engine::ComponentType<BoxMove46>& type) {
    type.Field("box", &BoxMove46::box);
}

void BoxMove46::Start() { StartTask(Cycle()); }

engine::Task BoxMove46::Cycle() {
    while (true) {
        if (box) box->Play();
        co_await engine::WaitSeconds{kMoveSeconds};
        // The box is tested again after the wait, since it may have gone during those seconds.
        if (box) box->TogglePause();
        co_await engine::WaitSeconds{kRestSeconds};
    }
}

// --- ObjMovement ---

void ObjMovement::Reflect(engine::ComponentType<ObjMovement>& type) {
    type.Field("moveType", &ObjMovement::type_)
        .Field("range", &ObjMovement::range_)
        .Field("changeDirection", &ObjMovement::changeDirection_)
        .Field("speed", &ObjMovement::speed_);
}

void ObjMovement::Start() {
    // Stored before Move, which computes the far end from it.
    rootPosition_ = transform().position();
    Move(type_);
}

void ObjMovement::Move(MoveType t) {
    const bool horizontal = t == MoveType::Horizontal;
    if (!horizontal && t != MoveType::Vertical) return;
    // Speed is a divisor below, so zero and negative values are refused; the negated test refuses
    // NaN too.
    if (!(speed_ > 0.0f) || range_ == 0.0f) return;
    engine::TweenManager* tweens = engine::SystemOf<engine::TweenManager>(engine(), "TweenManager");
    if (!tweens) return;
    engine::Transform& moved = transform();
    // A negative range swings the other way, and the absolute value keeps the duration positive:
    // from x 2 with range -3 and speed 1.5 the end is -1, reached in 2 s.
    const float end = (horizontal ? rootPosition_.x : rootPosition_.y) + range_;
    engine::Ref<engine::GameObject> self(gameObject());
    tweens
        ->To<float>(
            [&moved, horizontal] { return horizontal ? moved.position().x : moved.position().y; },
            [&moved, horizontal](float v) {
                // The position is read afresh so that writing one axis keeps whatever the other
                // axis holds by now.
                engine::Vec3 p = moved.position();
                (horizontal ? p.x : p.y) = v;
                moved.SetPosition(p);
            },
            end, std::fabs(range_) / speed_)
        .SetEase(engine::Ease::Linear)
        .SetLoops(-1, engine::LoopType::Yoyo)
        .SetTarget(engine::Ref<engine::Object>(gameObject()))
        .OnStepComplete([this, horizontal] { Turn(horizontal); })
        .OnUpdate([self, tweens] {
            // Frozen where it is once the attempt is decided.
            if (self && hazards::AttemptDecided()) tweens->KillTweensOf(*self);
        });
}

void ObjMovement::Turn(bool horizontal) {
    if (!changeDirection_) return;
    // Negating the current scale keeps its size, and two turns restore the authored facing.
    engine::Vec3 scale = transform().localScale();
    (horizontal ? scale.x : scale.y) = -(horizontal ? scale.x : scale.y);
    transform().SetLocalScale(scale);
}
