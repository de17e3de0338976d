// ParticleSystem: a CPU particle emitter drawn as coloured quads (plain, or
// textured by a sprite).
//
// Playback: Play starts (or resumes) emission; the system emits at
// rateOverTime per second plus its bursts, for `duration` seconds, again
// and again when looping. Stop ends emission at once: by default the live
// particles finish their lives, StopEmittingAndClear removes them too.
// isPlaying is true from Play until Stop (or, without looping, until the
// duration is over and the last particle died). Play and Stop act on the
// particle systems of active children too unless withChildren is false.
// playOnAwake plays whenever the component is enabled.
//
// Each frame (in LateUpdate, on game time, so moves made in Update are
// seen) particles age, move by their velocity, fall by gravityModifier
// times 9.81 units/s^2 (world down), slow by drag and spin. New particles
// start on the shape: a point (any direction), a circle (inside it, moving
// outward) or a cone (across its radius, within `shapeAngle` degrees of the
// object's up). In World simulation space particles stay where they were
// emitted when the object moves; in Local space they move with it. A moving
// emitter spreads the particles of one frame along its way.
//
// Memory: at most maxParticles live particles, in a pool reserved when the
// component wakes; a frame allocates nothing. With useAutoRandomSeed false,
// every Play from a stopped state replays the same sequence from randomSeed.
#pragma once

#include <cstdint>
#include <memory>
#include <random>
#include <string_view>
#include <vector>

#include "engine/core/math.h"
#include "engine/render/gradient.h"
#include "engine/render/renderable.h"
#include "engine/render/renderer.h"
#include "engine/render/sprite.h"

namespace engine {

/// Where new particles start and which way they go (see the header comment).
enum class ParticleShape { Point = 0, Circle = 1, Cone = 2 };
/// Whether live particles move with the emitter (Local) or stay in the world.
enum class SimulationSpace { Local = 0, World = 1 };
/// What Stop does to live particles: let them finish, or remove them.
enum class ParticleStopBehavior { StopEmitting = 0, StopEmittingAndClear = 1 };

/// Template names of the enums: "Point", "Circle", "Cone"; "Local", "World".
template <>
struct EnumNames<ParticleShape> {
    static const std::vector<std::pair<const char*, ParticleShape>>& Table();
};
template <>
struct EnumNames<SimulationSpace> {
    static const std::vector<std::pair<const char*, SimulationSpace>>& Table();
};

/// `count` particles at `time` seconds into each cycle.
struct ParticleBurst {
    float time = 0.0f;
    int count = 10;

    static void Reflect(RecordType<ParticleBurst>& t) {
        t.Field("time", &ParticleBurst::time).Field("count", &ParticleBurst::count);
    }
};

/// Everything that shapes the effect. Seconds, world units (local units in
/// Local space), degrees; ranges are drawn per particle.
struct ParticleSettings {
    // Playback
    float duration = 5.0f;
    bool looping = true;
    bool playOnAwake = true;
    // Per particle at birth
    FloatRange startLifetime{5.0f};
    FloatRange startSpeed{5.0f};
    FloatRange startSize{1.0f};
    /// Height / width of each quad (confetti strips are below 1).
    float heightScale = 1.0f;
    FloatRange startRotation{0.0f};
    /// Degrees per second, counter-clockwise.
    FloatRange rotationSpeed{0.0f};
    Color startColor = Color::White();
    /// When not empty, each particle takes one of these (times startColor).
    std::vector<Color> startColorPalette;
    // Over the particle's life (0 at birth, 1 at death)
    /// Multiplies the colour; no keys changes nothing.
    Gradient colorOverLifetime;
    /// Multiplies the size; no keys changes nothing.
    Curve sizeOverLifetime;
    // Motion
    float gravityModifier = 0.0f;
    /// Fraction of the velocity lost per second (0 keeps it).
    float drag = 0.0f;
    SimulationSpace simulationSpace = SimulationSpace::Local;
    // Emission
    float rateOverTime = 10.0f;
    std::vector<ParticleBurst> bursts;
    int maxParticles = 1000;
    // Shape
    ParticleShape shape = ParticleShape::Cone;
    float shapeRadius = 1.0f;
    float shapeAngle = 25.0f;
    // Randomness
    bool useAutoRandomSeed = true;
    unsigned randomSeed = 0;

    /// Every member above, by the same name.
    static void Reflect(RecordType<ParticleSettings>& t);
};

/// Largest maxParticles accepted; larger values are clamped with a warning.
inline constexpr int kMaxParticlesLimit = 100000;

class ParticleSystem final : public Renderable {
public:
    /// Default settings (a cone of white quads, 10 a second, playing on awake).
    ParticleSystem() = default;

    std::string_view typeName() const override { return "ParticleSystem"; }
    /// Template fields: preset (set first: a named preset, see
    /// particle_presets.h), settings (an object of ParticleSettings members,
    /// changing only those it names), sprite, and the sorting fields.
    static void Reflect(ComponentType<ParticleSystem>& type);

    /// The settings, changeable at any time; they apply to particles born
    /// afterwards. A larger maxParticles grows the pool at the next emission.
    ParticleSettings& settings() { return settings_; }
    const ParticleSettings& settings() const { return settings_; }
    /// The picture of each particle; null draws plain quads.
    const std::shared_ptr<Sprite>& sprite() const { return sprite_; }
    void SetSprite(std::shared_ptr<Sprite> sprite) { sprite_ = std::move(sprite); }

    // --- Playback ---
    void Play(bool withChildren = true);
    void Stop(bool withChildren = true,
              ParticleStopBehavior behavior = ParticleStopBehavior::StopEmitting);
    /// Removes every live particle (playback goes on).
    void Clear(bool withChildren = true);
    /// Emits `count` particles now, playing or not (within the pool).
    void Emit(int count);
    /// Advances the simulation by `seconds` (what LateUpdate does each frame).
    void Simulate(float seconds);

    bool isPlaying() const { return playing_; }
    bool IsAnimating() const override { return playing_ || !particles_.empty(); }
    /// Playing and still inside the emission time.
    bool isEmitting() const { return playing_ && emitting_; }
    /// Not playing and no particle left.
    bool isStopped() const { return !playing_ && particles_.empty(); }
    int particleCount() const { return static_cast<int>(particles_.size()); }
    /// Seconds into the current cycle.
    float playbackTime() const { return cycleTime_; }

    /// One live particle, for tests and tools.
    struct Particle {
        Vec2 position;
        Vec2 velocity;
        float age = 0.0f;
        float lifetime = 1.0f;
        float size = 1.0f;
        float rotation = 0.0f;
        float rotationSpeed = 0.0f;
        Color color;
    };
    const std::vector<Particle>& particles() const { return particles_; }

    /// Reserves the pool.
    void Awake() override;
    /// Simulate(game delta time): after Update, so moves made there are seen.
    void LateUpdate() override;
    /// One quad per live particle, in one triangle list.
    void Draw(const DrawContext& ctx) override;

protected:
    void OnRenderableEnable() override;
    void OnRenderableDisable() override;

private:
    void Reseed();
    float Random01();
    int Capacity() const;
    void ReservePool();
    void EmitAlong(int count, Vec2 from, Vec2 to);
    void SpawnOne(Vec2 emitterPosition, float emitterRotation);
    Vec2 EmitterPosition() const;
    float EmitterRotation() const;

    ParticleSettings settings_;
    std::shared_ptr<Sprite> sprite_;

    std::vector<Particle> particles_;
    std::vector<Vertex> vertices_;
    std::vector<uint32_t> indices_;
    std::mt19937 random_;
    float cycleTime_ = 0.0f;
    float emitDebt_ = 0.0f;  // fraction of a particle owed by the rate
    Vec2 lastEmitterPosition_;
    bool hasLastPosition_ = false;
    bool playing_ = false;
    bool emitting_ = false;
    bool seeded_ = false;
};

}  // namespace engine
