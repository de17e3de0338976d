/*
 * Cycles a SpriteRenderer through a list of sprites at the pace of DinoGameController's current
 * speed. OnEnable starts the task, which waits until the game runs and then steps through Animate
 * and ShowFrame.
 */
#include "game/endless/animated_sprite.h"

#include "engine/core/game_object.h"
#include "engine/render/sprite.h"
#include "engine/render/sprite_renderer.h"
#include "engine/resources/type_registry.h"
#include "game/endless/dino_game_controller.h"

void AnimatedSprite::Reflect(engine::ComponentType<AnimatedSprite>& type) {
    type.Field("sprites", &AnimatedSprite::sprites);
}

void AnimatedSprite::Awake() {
    spriteRenderer =
        engine::Ref<engine::SpriteRenderer>(gameObject()->GetComponent<engine::SpriteRenderer>());
}

void AnimatedSprite::OnEnable() { StartTask(StartAnimate()); }

void AnimatedSprite::ShowFrame() {
    // Animate advances frame before this test, so the cycle goes on unseen while showFrames is
    // false.
    if (!showFrames || !spriteRenderer) return;
    if (frame >= 0 && frame < static_cast<int>(sprites.size()))
        spriteRenderer->SetSprite(sprites[static_cast<size_t>(frame)]);
}

void AnimatedSprite::Animate() {
    ++frame;
    // An empty list gives 0 here too, which ShowFrame's range check then rejects.
    if (frame >= static_cast<int>(sprites.size())) frame = 0;
    ShowFrame();
}

engine::Task AnimatedSprite::StartAnimate() {
    if (!DinoGameController::Running()) {
        engine::WaitUntil started([] { return DinoGameController::Running(); });
        co_await started;
    }
    // Steps are counted from when each was due, so the rate holds on any frame length.
    double due = time().time;
    for (;;) {
        Animate();
        const float speed = DinoGameController::CurrentSpeed();
        // Ends the task and guards the division below; the next OnEnable starts a new one.
        if (speed <= 0.0f) co_return;
        // At speed 10 steps fall due 0.1 s apart; waking 0.02 s late shortens the next wait to
        // 0.08 s.
        due += 1.0 / speed;
        co_await engine::WaitSeconds(static_cast<float>(due - time().time));
    }
}
