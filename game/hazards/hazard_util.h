// Small helpers the hazard components share: the state of the attempt on
// stage, sounds, one-shot completion handlers, and switching a lethal part
// on or off with its event.
#pragma once

#include <functional>
#include <memory>
#include <string_view>

#include "engine/core/inline_function.h"
#include "engine/core/object.h"

namespace engine {
class AudioClip;
class Component;
class GameObject;
class SkeletonAnimation;
}  // namespace engine

namespace hazards {

/// True when a level is on stage and its attempt is won or lost.
bool AttemptDecided();

/// Plays `clip` through the sound controller (which skips a missing clip or
/// muted effects); nothing without a sound controller.
void PlayClip(const std::shared_ptr<engine::AudioClip>& clip);

/// Plays `name` once on track 0 of `anim`, replacing what plays there.
void PlayOnce(engine::SkeletonAnimation& anim, std::string_view name);

/// Adds a completion handler to `anim` that runs `action` once, when an
/// entry of the animation `name` completes, then removes itself. It ends
/// with `owner`.
void OnCompleteOnce(engine::SkeletonAnimation& anim, std::string_view name,
                    engine::Component& owner, engine::InlineFunction<void()> action);

/// Shows or hides `part` (a lethal collider and its picture) and raises
/// hazardChanged for `hazard` when its state changes.
void SetLethal(engine::GameObject* part, bool lethal, engine::GameObject& hazard,
               std::string_view kind);

}  // namespace hazards
