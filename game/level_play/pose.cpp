/*
 * Shows and hides a pose by running alpha fades over the sprite and skeleton lists that Start
 * fills. Until Start has run, those lists are empty, so the other methods reach just the effects
 * and the scale. Scale and alpha work separately: FadeOut brings both to zero, Hide touches alpha
 * alone, and FadeIn restores both.
 */
#include "game/level_play/pose.h"

#include "engine/anim/skeleton_component.h"
#include "engine/core/game_object.h"
#include "engine/render/sprite_renderer.h"
#include "engine/resources/type_registry.h"
#include "engine/tween/tween_manager.h"
#include "game/common/task_util.h"
#include "game/level_play/fade_util.h"

void Pose::Reflect(engine::ComponentType<Pose>& type) {
    type.Field("effect", &Pose::effect)
        .Field("duration", &Pose::duration)
        .Field("isBefore", &Pose::isBefore);
}

void Pose::Start() {
    // Clearing first keeps a repeated Start from listing a component twice.
    sprites.clear();
    skeletons.clear();
    for (engine::SpriteRenderer* s :
         gameObject()->GetComponentsInChildren<engine::SpriteRenderer>(true))
        sprites.emplace_back(s);
    for (engine::SkeletonAnimation* s :
         gameObject()->GetComponentsInChildren<engine::SkeletonAnimation>(true))
        skeletons.emplace_back(s);
    // Comes last because Hide walks the lists filled above.
    if (!isBefore) Hide();
}

void Pose::SetEffectsActive(bool active) {
    for (const engine::Ref<engine::GameObject>& e : effect)
        if (e && e->activeSelf() != active) e->SetActive(active);
}

void Pose::FadeIn() {
    transform().SetLocalScale({1, 1, 1});
    for (const auto& sprite : sprites) levelplay::FadeSprite(sprite, 1.0f, duration);
    engine::Ref<Pose> self(this);
    for (const auto& skeleton : skeletons) {
        if (!skeleton) continue;
        // Each skeleton's fade carries this callback, and later ones skip effects that are already
        // active. `self` is tested because the callback may run after the pose is gone.
        TaskUtil::FadeSkeletonAnimation(*this, skeleton, duration, true, [self] {
            if (self) self->SetEffectsActive(true);
        });
    }
}

void Pose::FadeOut() {
    SetEffectsActive(false);
    for (const auto& sprite : sprites) levelplay::FadeSprite(sprite, 0.0f, duration);
    for (const auto& skeleton : skeletons)
        if (skeleton) TaskUtil::FadeSkeletonAnimation(*this, skeleton, duration, false, nullptr);
    transform().SetLocalScale({0, 0, 0});
}

void Pose::Hide() {
    SetEffectsActive(false);
    for (const auto& sprite : sprites)
        if (sprite) levelplay::SetSpriteAlpha(*sprite, 0.0f);
    for (const auto& skeleton : skeletons) {
        if (!skeleton) continue;
        engine::Color c = skeleton->color();
        c.a = 0.0f;
        skeleton->SetColor(c);
    }
}
