// AnimatedSprite: flips its sprite renderer through `sprites` at a rate that
// follows the runner's speed: one frame every 1 / GameSpeed seconds (0.2 s
// at the start speed of 5). It waits, frozen, until the run has started,
// stops scheduling once the speed is 0, and its schedule ends when the
// object is deactivated.
#pragma once

#include <memory>
#include <string_view>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/tasks/task.h"

namespace engine {
class Sprite;
class SpriteRenderer;
template <typename T>
class ComponentType;
}  // namespace engine

class AnimatedSprite : public engine::Component {
public:
    /// The frames, in order.
    std::vector<std::shared_ptr<engine::Sprite>> sprites;
    /// The sprite renderer of the same object, taken when it wakes.
    engine::Ref<engine::SpriteRenderer> spriteRenderer;
    /// Index of the frame shown.
    int frame = 0;
    /// False keeps counting frames without showing them (another picture is shown meanwhile).
    bool showFrames = true;

    /// Template field: sprites.
    static void Reflect(engine::ComponentType<AnimatedSprite>& type);
    std::string_view typeName() const override { return "AnimatedSprite"; }

    /// One frame step: the next frame, wrapping to the first.
    void Animate();
    /// Shows the sprite at `frame` when there is one.
    void ShowFrame();
    /// The timed task: waits for the run, then steps at the speed's rate.
    engine::Task StartAnimate();

    void Awake() override;
    void OnEnable() override;
};
