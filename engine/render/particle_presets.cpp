/*
 * Builds complete particle settings for a few named effects and sets up objects that play them. A
 * name is looked up in a table to get the enum value, a switch turns that value into settings, and
 * applying it overwrites a system's settings and sprite. The creation helper does all this on an
 * inactive object and activates it last, so that the effect starts fully configured.
 */
#include "engine/render/particle_presets.h"

#include <array>

#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/render/sprite.h"

namespace engine {
namespace {

struct PresetName {
    const char* name;
    ParticlePreset preset;
};
// Serves both the lookup by name and the naming of created objects. A new preset also needs a case
// in ParticlePresetSettings and its name in the separate string of ParticlePresetNames.
constexpr std::array<PresetName, 4> kPresets = {{
    {"Confetti", ParticlePreset::Confetti},
    {"Sparkle", ParticlePreset::Sparkle},
    {"Smoke", ParticlePreset::Smoke},
    {"Splash", ParticlePreset::Splash},
}};

// Full colour that fades out over the last part of the life.
Gradient FadeOutFrom(float start) {
    // The gradient is multiplied into each particle's own colour, so white keys leave the hue
    // alone and only the alpha changes.
    return {{{0.0f, Color::White()}, {start, Color::White()}, {1.0f, {1, 1, 1, 0}}}};
}

// The whole effect is one burst at time 0, with no steady rate. The duration limits emission only:
// Confetti stops emitting after 1 second while its particles live up to 3. World space lets the
// particles stay behind when the emitter moves.
ParticleSettings OneShot(float duration, int burst) {
    ParticleSettings s;
    s.duration = duration;
    s.looping = false;
    s.rateOverTime = 0.0f;
    s.bursts = {{0.0f, burst}};
    s.simulationSpace = SimulationSpace::World;
    return s;
}

}  // namespace

// The match is exact, including case: "confetti" finds nothing.
std::optional<ParticlePreset> FindParticlePreset(std::string_view name) {
    for (const PresetName& p : kPresets)
        if (name == p.name) return p.preset;
    return std::nullopt;
}

std::string_view ParticlePresetNames() { return "Confetti, Sparkle, Smoke, Splash"; }

ParticleSettings ParticlePresetSettings(ParticlePreset preset) {
    switch (preset) {
        case ParticlePreset::Confetti: {
            ParticleSettings s = OneShot(1.0f, 60);
            s.startLifetime = {2.0f, 3.0f};
            s.startSpeed = {4.0f, 8.0f};
            s.startSize = {0.12f, 0.2f};
            // Quads half as high as they are wide look like strips.
            s.heightScale = 0.5f;
            s.startRotation = {0.0f, 360.0f};
            s.rotationSpeed = {-360.0f, 360.0f};
            s.startColorPalette = {{0.95f, 0.26f, 0.33f}, {1.0f, 0.8f, 0.2f},
                                   {0.3f, 0.8f, 0.45f},   {0.25f, 0.6f, 1.0f},
                                   {0.95f, 0.45f, 0.8f},  {1.0f, 0.55f, 0.2f}};
            s.colorOverLifetime = FadeOutFrom(0.8f);
            // Gravity and drag balance at a fall speed of about 9.81 * 0.5 / 1.5 = 3.3 units per
            // second, which gives the flutter.
            s.gravityModifier = 0.5f;
            s.drag = 1.5f;
            s.shape = ParticleShape::Cone;
            s.shapeAngle = 35.0f;
            s.shapeRadius = 0.2f;
            // Room for three bursts of 60 at once; a fourth would be cut to 20.
            s.maxParticles = 200;
            return s;
        }
        case ParticlePreset::Sparkle: {
            ParticleSettings s;
            s.duration = 1.0f;
            s.looping = true;
            // With lives of at most 0.8 seconds, about 10 particles are alive at a time, far below
            // the limit.
            s.rateOverTime = 12.0f;
            s.startLifetime = {0.4f, 0.8f};
            s.startSpeed = {0.2f, 0.8f};
            s.startSize = {0.08f, 0.18f};
            s.rotationSpeed = {-180.0f, 180.0f};
            s.startColor = {1.0f, 0.95f, 0.6f};
            // Starts transparent as well as ending so; together with the size curve each star
            // swells and shrinks instead of popping in.
            s.colorOverLifetime = {
                {{0.0f, {1, 1, 1, 0}}, {0.2f, Color::White()}, {1.0f, {1, 1, 1, 0}}}};
            s.sizeOverLifetime = {{{0.0f, 0.3f}, {0.3f, 1.0f}, {1.0f, 0.0f}}};
            s.shape = ParticleShape::Circle;
            s.shapeRadius = 0.25f;
            s.simulationSpace = SimulationSpace::World;
            s.maxParticles = 100;
            return s;
        }
        case ParticlePreset::Smoke: {
            ParticleSettings s = OneShot(1.0f, 14);
            s.startLifetime = {0.8f, 1.4f};
            s.startSpeed = {0.3f, 1.0f};
            s.startSize = {0.5f, 0.9f};
            s.startColor = {0.85f, 0.85f, 0.88f, 0.8f};
            s.colorOverLifetime = FadeOutFrom(0.3f);
            s.sizeOverLifetime = Curve::Linear(0.6f, 1.6f);
            // The upward pull is about 0.49 units per second squared, which the drag below holds
            // to roughly 0.4 units per second.
            s.gravityModifier = -0.05f;  // rises
            s.drag = 1.2f;
            s.shape = ParticleShape::Circle;
            s.shapeRadius = 0.2f;
            s.maxParticles = 64;
            return s;
        }
        case ParticlePreset::Splash: {
            ParticleSettings s = OneShot(0.5f, 24);
            s.startLifetime = {0.5f, 0.9f};
            s.startSpeed = {2.5f, 4.5f};
            s.startSize = {0.08f, 0.16f};
            s.startColor = {0.45f, 0.75f, 1.0f, 0.9f};
            s.sizeOverLifetime = Curve::Linear(1.0f, 0.4f);
            // Ignoring drag, the fastest drop (4.5) thrown straight up climbs about 1 unit and is
            // back at its starting height after 0.92 seconds, close to the longest life of 0.9.
            s.gravityModifier = 1.0f;
            s.shape = ParticleShape::Cone;
            s.shapeAngle = 30.0f;
            s.shapeRadius = 0.3f;
            s.maxParticles = 64;
            return s;
        }
    }
    // Reached only by a value outside the enum, which gets the default settings.
    return {};
}

// Replaces every setting, so a caller's own adjustments must come after this call. Live particles
// are not cleared.
void ApplyParticlePreset(ParticleSystem& system, ParticlePreset preset) {
    system.settings() = ParticlePresetSettings(preset);
    system.SetSprite(preset == ParticlePreset::Confetti ? Sprite::WhiteSquare()
                                                        : Sprite::WhiteCircle());
}

ParticleSystem* CreateParticleEffect(Scene& scene, ParticlePreset preset, Vec3 position,
                                     Transform* parent) {
    // Stays in use only when the value is not in the table.
    const char* name = "Particles";
    for (const PresetName& p : kPresets)
        if (p.preset == preset) name = p.name;
    // Built inactive so that the component wakes (and plays) with its settings.
    GameObject* object = scene.CreateObject(name, parent, false);
    // Set before activation, so that a burst at time 0 appears here and not where the object was
    // created.
    object->transform().SetPosition(position);
    auto* system = object->AddComponent<ParticleSystem>();
    ApplyParticlePreset(*system, preset);
    object->SetActive(true);
    return system;
}

}  // namespace engine
