// BaseButton: a short press animation and a click sound for a button.
// On each accepted press the button grows to percentScale % of its size
// (z scale 0) over 0.05 s and shrinks back over 0.05 s; presses while it
// animates are dropped and play no sound. completedAnimCallback is raised
// once per accepted press, after the animation.
#pragma once

#include <string_view>

#include "engine/core/component.h"
#include "game/common/callback.h"

namespace engine {
template <typename T>
class ComponentType;
}

class BaseButton : public engine::Component {
public:
    /// Seconds of each half of the press animation.
    static constexpr float kHalfAnimSeconds = 0.05f;

    /// Raised when the press animation has ended.
    CallbackEvent completedAnimCallback;
    /// Size at the peak of the press animation, in percent of the size at the press.
    float percentScale = 110.0f;
    /// A press animation runs; presses meanwhile are dropped.
    bool isAnimRun = false;
    /// A click sound (SoundController's mainButton) plays on each accepted press.
    bool isSound = true;

    /// Template fields: percentScale, isSound.
    static void Reflect(engine::ComponentType<BaseButton>& type);
    /// The name templates use for this component.
    std::string_view typeName() const override { return "BaseButton"; }

    /// The press: sound and animation unless one is running.
    void ButtonClick();

    /// Binds ButtonClick to the click event of the engine Button on this object, if any.
    void Awake() override;
};
