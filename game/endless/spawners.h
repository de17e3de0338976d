// The runner's spawners: each places copies of its templates, taken from
// the object pool, at a steady period drawn between minSpawnRate and
// maxSpawnRate seconds each time the spawner is activated, once the run has
// started. SpawnerObstacle places its first obstacle at the very start of
// the run; SpawnerBird and SpawnerCloud wait a first delay drawn from the
// same range. Clouds take the spawner's current height with up to 0.5 units
// up or down. Spawned objects become children of the spawner. Deactivating
// the spawner ends its schedule.
#pragma once

#include <memory>
#include <random>
#include <string_view>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/random_seed.h"
#include "engine/tasks/task.h"

namespace engine {
class Template;
template <typename T>
class ComponentType;
}  // namespace engine

class Spawner : public engine::Component {
public:
    /// What the spawner may create.
    std::vector<std::shared_ptr<const engine::Template>> _templates;
    /// Bounds, in seconds, of the interval between two spawns.
    float minSpawnRate = 1.0f;
    float maxSpawnRate = 2.0f;
    /// The world position spawns are placed from (taken on waking).
    engine::Vec3 _spawnPosition{};

    /// One spawn of a template chosen at random.
    void SpawnRandomObject();
    /// The timed task: waits for the run, then spawns on the schedule.
    engine::Task StartSpawner();

    /// The period of the schedule running now (0 before it is drawn).
    float period() const { return period_; }
    /// Seeds the spawner's random choices (tests make them repeatable).
    void Seed(uint32_t seed) { random_.seed(seed); }

    void Awake() override;
    void OnEnable() override;

protected:
    /// Seconds from the start of the run to the first spawn.
    virtual float FirstDelay();
    /// Where a copy of `tmpl` is placed.
    virtual engine::Vec3 SpawnPosition(const engine::Template& tmpl);
    /// A number drawn uniformly between `low` and `high`.
    float Uniform(float low, float high);

private:
    std::mt19937 random_{engine::RandomSeed()};
    float period_ = 0.0f;
};

class SpawnerObstacle : public Spawner {
public:
    static void Reflect(engine::ComponentType<SpawnerObstacle>& type);
    std::string_view typeName() const override { return "SpawnerObstacle"; }

protected:
    float FirstDelay() override { return 0.0f; }
};

class SpawnerBird : public Spawner {
public:
    static void Reflect(engine::ComponentType<SpawnerBird>& type);
    std::string_view typeName() const override { return "SpawnerBird"; }
};

class SpawnerCloud : public Spawner {
public:
    /// Largest offset up or down from the spawner's height.
    static constexpr float kHeightJitter = 0.5f;

    static void Reflect(engine::ComponentType<SpawnerCloud>& type);
    std::string_view typeName() const override { return "SpawnerCloud"; }

protected:
    engine::Vec3 SpawnPosition(const engine::Template& tmpl) override;
};
