/*
 * Answers a click with a sound and two chained scale tweens, then raises completedAnimCallback.
 * Awake connects the click, and isAnimRun stays set from ButtonClick until the second tween ends.
 */
#include "game/ui/base_button.h"

#include "engine/core/game_object.h"
#include "engine/resources/type_registry.h"
#include "engine/tween/transform_tweens.h"
#include "engine/ui/button.h"
#include "game/audio/sound_controller.h"
#include "game/ui/screen_links.h"

using scene_links::Sound;

void BaseButton::Reflect(engine::ComponentType<BaseButton>& type) {
    type.Field("percentScale", &BaseButton::percentScale).Field("isSound", &BaseButton::isSound);
}

void BaseButton::Awake() {
    if (auto* button = gameObject()->GetComponent<engine::Button>()) {
        engine::Ref<BaseButton> self(this);
        button->AddListener([self] {
            if (self) self->ButtonClick();
        });
    }
}

void BaseButton::ButtonClick() {
    if (isAnimRun) return;
    if (SoundController* sound = Sound(); isSound && sound) sound->PlayAudioClip(sound->mainButton);
    isAnimRun = true;
    // Read at each press and restored by the second tween: with percentScale 110, a button at 0.8
    // peaks at 0.88 and returns to 0.8.
    const engine::Vec3 s = transform().localScale();
    const float k = percentScale / 100.0f;
    engine::Ref<BaseButton> self(this);
    engine::TweenLocalScale(*gameObject(), engine::Vec3{s.x * k, s.y * k, 0.0f}, kHalfAnimSeconds)
        .OnComplete([self, s] {
            if (!self) return;
            engine::TweenLocalScale(*self->gameObject(), s, kHalfAnimSeconds).OnComplete([self] {
                if (!self) return;
                // Cleared before the callback is raised, so a listener may call ButtonClick again
                // at once.
                self->isAnimRun = false;
                self->completedAnimCallback.Invoke();
            });
        });
}
