/*
 * Simulates a pool of short-lived particles and draws them as one batch of textured quads. Each
 * LateUpdate first ages and moves the live particles, then works out how many new ones the rate
 * and the bursts owe for this step and spawns them along the emitter's path. Playing and emitting
 * are separate states: a system can stop emitting while its last particles live on. In Local space
 * particles are stored relative to the object and Draw applies its matrix; in World space they are
 * stored where they are drawn. Settings may change at any time, so the limits are applied at the
 * point of use.
 */
#include "engine/render/particle_system.h"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/random_seed.h"
#include "engine/core/transform.h"
#include "engine/render/particle_presets.h"
#include "engine/resources/type_registry.h"

namespace engine {
namespace {

// World gravity in units per second squared, scaled by gravityModifier.
constexpr float kGravity = 9.81f;
// A cycle shorter than this is treated as this long (no endless wrapping).
constexpr float kMinDuration = 0.01f;
// Keeps the division by lifetime in Draw away from zero.
constexpr float kMinLifetime = 1e-3f;

Color Multiply(Color a, Color b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }
// Positive angles turn counter-clockwise with y up: {0, 1} turned by 90 degrees gives {-1, 0}.
Vec2 Rotate(Vec2 v, float radians) {
    const float cs = std::cos(radians), sn = std::sin(radians);
    return {v.x * cs - v.y * sn, v.x * sn + v.y * cs};
}

}  // namespace

// A new shape needs an entry here to have a name and a case in SpawnOne to have an effect.
const std::vector<std::pair<const char*, ParticleShape>>& EnumNames<ParticleShape>::Table() {
    static const std::vector<std::pair<const char*, ParticleShape>> table = {
        {"Point", ParticleShape::Point},
        {"Circle", ParticleShape::Circle},
        {"Cone", ParticleShape::Cone}};
    return table;
}

const std::vector<std::pair<const char*, SimulationSpace>>& EnumNames<SimulationSpace>::Table() {
    static const std::vector<std::pair<const char*, SimulationSpace>> table = {
        {"Local", SimulationSpace::Local}, {"World", SimulationSpace::World}};
    return table;
}

// No ranges are checked here; odd values are handled where they are used, such as a too short
// duration or a negative rate in Simulate.
void ParticleSettings::Reflect(RecordType<ParticleSettings>& t) {
    using S = ParticleSettings;
    t.Field("duration", &S::duration)
        .Field("looping", &S::looping)
        .Field("playOnAwake", &S::playOnAwake)
        .Field("startLifetime", &S::startLifetime)
        .Field("startSpeed", &S::startSpeed)
        .Field("startSize", &S::startSize)
        .Field("heightScale", &S::heightScale)
        .Field("startRotation", &S::startRotation)
        .Field("rotationSpeed", &S::rotationSpeed)
        .Field("startColor", &S::startColor)
        .Field("startColorPalette", &S::startColorPalette)
        .Field("colorOverLifetime", &S::colorOverLifetime)
        .Field("sizeOverLifetime", &S::sizeOverLifetime)
        .Field("gravityModifier", &S::gravityModifier)
        .Field("drag", &S::drag)
        .Field("simulationSpace", &S::simulationSpace)
        .Field("rateOverTime", &S::rateOverTime)
        .Field("bursts", &S::bursts)
        .Field("maxParticles", &S::maxParticles)
        .Field("shape", &S::shape)
        .Field("shapeRadius", &S::shapeRadius)
        .Field("shapeAngle", &S::shapeAngle)
        .Field("useAutoRandomSeed", &S::useAutoRandomSeed)
        .Field("randomSeed", &S::randomSeed);
}

// "preset" comes before "settings" and "sprite", so that a template can start from a preset and
// then override parts of it.
void ParticleSystem::Reflect(ComponentType<ParticleSystem>& type) {
    type.Inherit<Renderable>()
        .Setter<std::string>("preset",
                             [](ParticleSystem& system, const nlohmann::json& v, LoadContext& ctx,
                                std::string& error) {
                                 std::string name;
                                 if (!FieldTraits<std::string>::Parse(v, name, ctx, error))
                                     return false;
                                 const auto preset = FindParticlePreset(name);
                                 if (!preset) {
                                     error = "unknown particle preset \"" + name +
                                             "\" (presets: " + std::string(ParticlePresetNames()) +
                                             ")";
                                     return false;
                                 }
                                 ApplyParticlePreset(system, *preset);
                                 return true;
                             })
        .Field("settings", &ParticleSystem::settings_)
        .Field("sprite", &ParticleSystem::sprite_);
}

// --- Pool ---

int ParticleSystem::Capacity() const {
    return std::clamp(settings_.maxParticles, 0, kMaxParticlesLimit);
}

// Called from Awake and again before every emission or step, because the settings can be changed
// in between. Writing the clamped limit back means that one bad value warns once and not every
// frame.
void ParticleSystem::ReservePool() {
    if (settings_.maxParticles < 0 || settings_.maxParticles > kMaxParticlesLimit) {
        log::Warning("render",
                     "ParticleSystem on \"{}\": maxParticles {} is outside 0..{}; using {}",
                     gameObject() ? gameObject()->name() : "", settings_.maxParticles,
                     kMaxParticlesLimit, Capacity());
        settings_.maxParticles = Capacity();
    }
    const size_t capacity = static_cast<size_t>(Capacity());
    // Cuts from the end of the list. The order is arbitrary after removals, so these are not
    // necessarily the oldest.
    if (particles_.size() > capacity) particles_.resize(capacity);
    // The index list doubles as the record of the largest pool so far. After a limit of 200 it
    // holds 1200 indices, so lowering the limit to 64 (384 indices) returns here and keeps the
    // memory.
    if (indices_.size() >= capacity * 6) return;
    particles_.reserve(capacity);
    vertices_.reserve(capacity * 4);
    // Every quad uses the same index pattern: build it once for the whole pool.
    indices_.clear();
    indices_.reserve(capacity * 6);
    // Quad 1 gets 4, 5, 6, 4, 6, 7. This relies on Draw writing each quad's corners in order
    // around its edge.
    for (uint32_t q = 0; q < capacity; ++q)
        for (uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u}) indices_.push_back(q * 4 + i);
}

// --- Playback ---

void ParticleSystem::Reseed() {
    // An automatic seed is drawn once, and later plays carry on with the same sequence, so they
    // differ from each other. A fixed seed is set again each time, so the effect repeats exactly.
    if (settings_.useAutoRandomSeed) {
        if (!seeded_) random_.seed(RandomSeed());
    } else {
        random_.seed(settings_.randomSeed);
    }
    seeded_ = true;
}

// The result is at least 0 and below 1: 24 bits fit a float exactly, and the largest value is
// 16777215 / 16777216.
float ParticleSystem::Random01() {
    // 24 random bits: the same sequence on every standard library.
    return float(random_() >> 8) * (1.0f / 16777216.0f);
}

void ParticleSystem::Play(bool withChildren) {
    std::vector<ParticleSystem*> systems;
    if (withChildren && gameObject())
        systems = gameObject()->GetComponentsInChildren<ParticleSystem>();
    else
        systems = {this};
    for (ParticleSystem* s : systems) {
        // A system that is still emitting is left alone. One that has finished emitting but still
        // has live particles passes this test and begins a new cycle.
        if (s->playing_ && s->emitting_) continue;
        if (s->isStopped() || !s->seeded_) s->Reseed();
        s->playing_ = true;
        s->emitting_ = true;
        s->cycleTime_ = 0.0f;
        s->emitDebt_ = 0.0f;
        // Forgets where the emitter last was, so that a replay after a move does not draw a trail
        // across the gap.
        s->hasLastPosition_ = false;
    }
}

// With the plain stop, live particles keep moving and fading until they die, because Simulate goes
// on while the pool is not empty.
void ParticleSystem::Stop(bool withChildren, ParticleStopBehavior behavior) {
    std::vector<ParticleSystem*> systems;
    if (withChildren && gameObject())
        systems = gameObject()->GetComponentsInChildren<ParticleSystem>();
    else
        systems = {this};
    for (ParticleSystem* s : systems) {
        s->playing_ = false;
        s->emitting_ = false;
        if (behavior == ParticleStopBehavior::StopEmittingAndClear) s->particles_.clear();
    }
}

// Removes the particles only; a playing system goes on emitting.
void ParticleSystem::Clear(bool withChildren) {
    if (withChildren && gameObject()) {
        for (ParticleSystem* s : gameObject()->GetComponentsInChildren<ParticleSystem>())
            s->particles_.clear();
    } else {
        particles_.clear();
    }
}

// Works without Play: the particles run out their lives in a system that is not playing. All start
// from the emitter's present position, and those beyond the pool's limit are dropped.
void ParticleSystem::Emit(int count) {
    if (count <= 0) return;
    ReservePool();
    if (!seeded_) Reseed();
    const Vec2 at = EmitterPosition();
    EmitAlong(count, at, at);
}

// --- Simulation ---

Vec2 ParticleSystem::EmitterPosition() const {
    // In Local space the emitter is the origin. Returning the world position would apply the
    // object's transform twice, as Draw applies it too.
    if (settings_.simulationSpace == SimulationSpace::Local || !gameObject()) return {};
    return transform().position().xy();
}

float ParticleSystem::EmitterRotation() const {
    if (settings_.simulationSpace == SimulationSpace::Local || !gameObject()) return 0.0f;
    return transform().rotation() * kDegToRad;
}

// Four particles from x = 0 to x = 1 land at 0.25, 0.5, 0.75 and 1. The start is left out because
// the previous step ended there. When the pool is full the rest are dropped, not postponed.
void ParticleSystem::EmitAlong(int count, Vec2 from, Vec2 to) {
    if (count <= 0) return;
    const float rotation = EmitterRotation();
    // Spread over the way the emitter moved this frame, so a fast pen leaves
    // a trail rather than clumps.
    for (int k = 0; k < count && particleCount() < Capacity(); ++k)
        SpawnOne(Vec2::Lerp(from, to, float(k + 1) / float(count)), rotation);
}

// The order of the Random01 calls is part of the result: adding, removing or moving one changes
// how every effect with a fixed seed looks.
void ParticleSystem::SpawnOne(Vec2 emitterPosition, float emitterRotation) {
    const ParticleSettings& s = settings_;
    Vec2 offset, direction;
    switch (s.shape) {
        case ParticleShape::Point: {
            const float a = Random01() * 2.0f * kPi;
            direction = {std::cos(a), std::sin(a)};
            break;
        }
        case ParticleShape::Circle: {
            const float a = Random01() * 2.0f * kPi;
            direction = {std::cos(a), std::sin(a)};
            // The square root spreads particles evenly over the disc's area; without it they would
            // crowd the centre. A draw of 0.25 gives half the radius, which encloses a quarter of
            // the area. Sharing the direction makes them fly outwards.
            offset = direction * (s.shapeRadius * std::sqrt(Random01()));
            break;
        }
        case ParticleShape::Cone: {
            // The base is a flat line of twice shapeRadius. The angle is a half angle: 30 allows
            // up to 30 degrees to either side of the object's up.
            offset = {(Random01() * 2.0f - 1.0f) * s.shapeRadius, 0.0f};
            direction = Rotate({0.0f, 1.0f}, (Random01() * 2.0f - 1.0f) * s.shapeAngle * kDegToRad);
            break;
        }
    }
    Particle p;
    p.position = emitterPosition + Rotate(offset, emitterRotation);
    p.velocity = Rotate(direction, emitterRotation) * s.startSpeed.Lerp(Random01());
    p.lifetime = std::max(s.startLifetime.Lerp(Random01()), kMinLifetime);
    p.size = s.startSize.Lerp(Random01());
    p.rotation = s.startRotation.Lerp(Random01());
    p.rotationSpeed = s.rotationSpeed.Lerp(Random01());
    p.color = s.startColor;
    if (!s.startColorPalette.empty()) {
        // With six colours a draw of 0.5 picks index 3. The upper bound keeps the index inside the
        // palette.
        const size_t pick = std::min(size_t(Random01() * float(s.startColorPalette.size())),
                                     s.startColorPalette.size() - 1);
        p.color = Multiply(p.color, s.startColorPalette[pick]);
    }
    particles_.push_back(p);
}

void ParticleSystem::Simulate(float seconds) {
    // Written as a negation so that NaN is refused along with zero and negative steps.
    if (!(seconds > 0.0f)) return;
    // Stopped and empty: nothing moves, and Play forgets the last emitter position.
    if (!playing_ && particles_.empty()) return;
    ReservePool();
    const ParticleSettings& s = settings_;

    // Gravity pulls world-down; in Local space that is turned into the object's frame.
    Vec2 gravity{0.0f, -kGravity * s.gravityModifier};
    if (s.simulationSpace == SimulationSpace::Local && gameObject())
        gravity = transform().worldToLocal().TransformVector(gravity);
    // The exponential makes drag independent of the frame rate: with drag 1, two steps of 0.5
    // seconds keep 0.61 * 0.61 = 0.37 of the speed, the same as one step of 1 second.
    const float keep = s.drag > 0.0f ? std::exp(-s.drag * seconds) : 1.0f;
    // The index advances only when a particle survives. A dead one is replaced by the last in the
    // list, which has not been aged in this step yet and must be visited at the same index.
    for (size_t i = 0; i < particles_.size();) {
        Particle& p = particles_[i];
        p.age += seconds;
        if (p.age >= p.lifetime) {
            p = particles_.back();  // order does not matter; no gaps
            particles_.pop_back();
            continue;
        }
        p.velocity = (p.velocity + gravity * seconds) * keep;
        p.position += p.velocity * seconds;
        p.rotation += p.rotationSpeed * seconds;
        ++i;
    }

    // Runs after the ageing loop, so new particles are drawn at age 0 where they were spawned.
    if (playing_ && emitting_) {
        const float duration = std::max(s.duration, kMinDuration);
        const float start = cycleTime_;
        float end = start + seconds;
        // Carries the fraction between steps. A rate of 12 at 60 frames per second adds 0.2 per
        // frame, so about every fifth frame spawns one; cutting to a whole number each frame would
        // spawn none.
        emitDebt_ += std::max(s.rateOverTime, 0.0f) * seconds;
        int count = static_cast<int>(emitDebt_);
        emitDebt_ -= float(count);
        // The range includes its start but not its end, so a burst that falls exactly on a step
        // boundary fires once, and one at time 0 fires in the first step.
        auto burstsIn = [&](float from, float to) {
            for (const ParticleBurst& b : s.bursts)
                if (b.time >= from && b.time < to) count += std::max(b.count, 0);
        };
        burstsIn(start, std::min(end, duration));
        if (end >= duration) {
            if (s.looping) {
                // With a duration of 1, a step from 0.9 to 1.2 wraps to 0.2: bursts in 0.9..1 were
                // counted above and those in 0..0.2 are added here.
                end = std::fmod(end - duration, duration);
                burstsIn(0.0f, end);
            } else {
                end = duration;
                // Whatever was counted for this last step is still spawned below.
                emitting_ = false;
            }
        }
        cycleTime_ = end;
        const Vec2 emitter = EmitterPosition();
        EmitAlong(count, hasLastPosition_ ? lastEmitterPosition_ : emitter, emitter);
        // Only an emitting system reads it, and Play starts it afresh.
        lastEmitterPosition_ = emitter;
        hasLastPosition_ = true;
    }
    // A finished system without looping stops once its last particle is gone.
    if (playing_ && !emitting_ && particles_.empty()) playing_ = false;
}

// --- Component hooks ---

void ParticleSystem::Awake() { ReservePool(); }

// Plays this system alone; a particle system on a child object has its own hook and its own
// playOnAwake.
void ParticleSystem::OnRenderableEnable() {
    if (settings_.playOnAwake) Play(false);
}

void ParticleSystem::OnRenderableDisable() {
    // Clearing as well means that enabling the object again does not bring back old particles
    // frozen in mid-air.
    Stop(false, ParticleStopBehavior::StopEmittingAndClear);
}

void ParticleSystem::LateUpdate() { Simulate(time().deltaTime); }

void ParticleSystem::Draw(const DrawContext& ctx) {
    if (particles_.empty()) return;
    const ParticleSettings& s = settings_;
    // Without a sprite the quads are drawn with no texture, in their plain colours.
    const Texture* texture = sprite_ ? sprite_->texture().get() : nullptr;
    const UvRect uv = sprite_ ? sprite_->uv() : UvRect{};
    // An empty key list means that the curve is not used, so colour and size stay as spawned.
    const bool fadeColor = !s.colorOverLifetime.keys.empty();
    const bool scaleSize = !s.sizeOverLifetime.keys.empty();
    vertices_.clear();
    for (const Particle& p : particles_) {
        // Stays below 1, because Simulate removes a particle as soon as its age reaches its
        // lifetime.
        const float life = p.age / p.lifetime;
        const Color32 c = Color32::From(
            fadeColor ? Multiply(p.color, s.colorOverLifetime.Evaluate(life)) : p.color);
        const float size = p.size * (scaleSize ? s.sizeOverLifetime.Evaluate(life) : 1.0f);
        const float angle = p.rotation * kDegToRad;
        // Half the width along the particle's own x axis; up is the same vector turned by 90
        // degrees. At angle 0 with size 0.2 and heightScale 0.5, right is (0.1, 0) and up is (0,
        // 0.05), a quad of 0.2 by 0.1.
        const Vec2 right = Vec2{std::cos(angle), std::sin(angle)} * (size * 0.5f);
        const Vec2 up = Vec2{-right.y, right.x} * s.heightScale;
        // The corners run top left, top right, bottom right, bottom left, as the shared index
        // pattern expects, with v0 at the top.
        vertices_.push_back({p.position - right + up, c, {uv.u0, uv.v0}});
        vertices_.push_back({p.position + right + up, c, {uv.u1, uv.v0}});
        vertices_.push_back({p.position + right - up, c, {uv.u1, uv.v1}});
        vertices_.push_back({p.position - right - up, c, {uv.u0, uv.v1}});
    }
    const Affine2D model =
        s.simulationSpace == SimulationSpace::Local ? transform().localToWorld() : Affine2D{};
    // Since every quad has the same pattern, the first six indices per live particle are all that
    // is needed; the bound keeps the span inside the list.
    const size_t indexCount = std::min(particles_.size() * 6, indices_.size());
    ctx.renderer.DrawTriangles(vertices_, std::span<const uint32_t>(indices_.data(), indexCount),
                               texture, model);
}

}  // namespace engine
