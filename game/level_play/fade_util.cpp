/*
 * Fades sprites by tweening their alpha alone and starts particle effects, holding each sprite by
 * Ref so a tween can outlive it.
 */
#include "game/level_play/fade_util.h"

#include "engine/render/particle_system.h"
#include "engine/tween/ease.h"
#include "engine/tween/tween_manager.h"

namespace levelplay {

void SetSpriteAlpha(engine::SpriteRenderer& sprite, float alpha) {
    engine::Color c = sprite.color();
    c.a = alpha;
    sprite.SetColor(c);
}

engine::Tween FadeSprite(engine::Ref<engine::SpriteRenderer> sprite, float alpha, float duration) {
    engine::TweenManager* tweens = engine::Tweens();
    // Without a sprite or a tween manager the caller gets an empty Tween.
    if (!sprite || !tweens) return {};
    return tweens
        ->To<float>([sprite] { return sprite ? sprite->color().a : 0.0f; },
                    [sprite](float a) {
                        // The sprite can be destroyed halfway through the fade, so each step
                        // checks it before writing.
                        if (sprite) SetSpriteAlpha(*sprite, a);
                    },
                    alpha, duration)
        .SetEase(engine::Ease::Linear)
        .SetTarget(engine::Ref<engine::Object>(sprite));
}

void PlayParticles(engine::GameObject& object) {
    if (auto* particles = object.GetComponentInChildren<engine::ParticleSystem>())
        particles->Play(true);
}

}  // namespace levelplay
