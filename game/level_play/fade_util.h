// Alpha fades of world sprites and particle playback, shared by the level,
// its poses and the rig.
#pragma once

#include "engine/core/game_object.h"
#include "engine/core/object.h"
#include "engine/render/sprite_renderer.h"
#include "engine/tween/tween.h"

namespace levelplay {

/// Tweens the alpha of `sprite` (keeping its colour) to `alpha` over
/// `duration` seconds, linear; ends silently with the sprite.
engine::Tween FadeSprite(engine::Ref<engine::SpriteRenderer> sprite, float alpha, float duration);

/// Sets the alpha of `sprite`, keeping its colour; nothing when it is gone.
void SetSpriteAlpha(engine::SpriteRenderer& sprite, float alpha);

/// Plays the first particle system on `object` or its children, with its children.
/// (Kept here, away from the skeleton headers, which clash with the particle ones.)
void PlayParticles(engine::GameObject& object);

}  // namespace levelplay
