// Ready-made particle effects. Each preset is a full ParticleSettings plus
// a particle picture; callers adjust what they need afterwards.
//   Confetti  a burst of spinning paper strips in bright colours that flutter down
//   Sparkle   small twinkling stars around the emitter, for pickups and the pen tip
//   Smoke     soft grey puffs that rise, grow and fade
//   Splash    a spray of water drops thrown up and falling back
#pragma once

#include <optional>
#include <string_view>

#include "engine/core/math.h"
#include "engine/render/particle_system.h"

namespace engine {

class Scene;
class Transform;

enum class ParticlePreset { Confetti = 0, Sparkle = 1, Smoke = 2, Splash = 3 };

/// The preset named `name` ("Confetti", "Sparkle", "Smoke", "Splash"), if any.
std::optional<ParticlePreset> FindParticlePreset(std::string_view name);
/// Names of the presets, comma-separated, for messages.
std::string_view ParticlePresetNames();

/// The settings of `preset`.
ParticleSettings ParticlePresetSettings(ParticlePreset preset);
/// Gives `system` the settings and picture of `preset`.
void ApplyParticlePreset(ParticleSystem& system, ParticlePreset preset);

/// Creates an object named after the preset at world `position` (under
/// `parent` if given) with a ParticleSystem of the preset; it plays at once
/// when the preset plays on awake. Returns the component.
ParticleSystem* CreateParticleEffect(Scene& scene, ParticlePreset preset, Vec3 position,
                                     Transform* parent = nullptr);

}  // namespace engine
