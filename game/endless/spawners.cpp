/*
 * Runs a spawner's schedule as a task begun in OnEnable. The task waits for the run, draws a first
 * delay and one period, then calls SpawnRandomObject whenever a spawn falls due. Subclasses change
 * the timing through FirstDelay and the placing through SpawnPosition.
 */
#include "game/endless/spawners.h"

#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/resources/template.h"
#include "engine/resources/template_field.h"
#include "engine/resources/type_registry.h"
#include "game/endless/dino_game_controller.h"
#include "game/endless/object_pool_manager.h"

namespace {

template <typename T>
void ReflectSpawner(engine::ComponentType<T>& type) {
    type.Field("_templates", &T::_templates)
        .Field("minSpawnRate", &T::minSpawnRate)
        .Field("maxSpawnRate", &T::maxSpawnRate);
}

}  // namespace

void SpawnerObstacle::Reflect(engine::ComponentType<SpawnerObstacle>& type) {
    ReflectSpawner(type);
}
void SpawnerBird::Reflect(engine::ComponentType<SpawnerBird>& type) { ReflectSpawner(type); }
void SpawnerCloud::Reflect(engine::ComponentType<SpawnerCloud>& type) { ReflectSpawner(type); }

void Spawner::Awake() { _spawnPosition = transform().position(); }

void Spawner::OnEnable() {
    period_ = 0.0f;
    StartTask(StartSpawner());
}

// Equal or reversed bounds give `low`, since the distribution needs low <= high: bounds 2 and 1
// return 2.
float Spawner::Uniform(float low, float high) {
    if (!(high > low)) return low;
    return std::uniform_real_distribution<float>(low, high)(random_);
}

float Spawner::FirstDelay() { return Uniform(minSpawnRate, maxSpawnRate); }

engine::Vec3 Spawner::SpawnPosition(const engine::Template& tmpl) {
    const engine::Vec3 own = tmpl.root().position;
    return {_spawnPosition.x + own.x, _spawnPosition.y + own.y, _spawnPosition.z + own.z};
}

// Reads the transform at each spawn, unlike the base, which keeps to the position saved in Awake.
// A spawner at height 3, a template root at 0.2 and a jitter of -0.4 give 2.8.
engine::Vec3 SpawnerCloud::SpawnPosition(const engine::Template& tmpl) {
    const engine::Vec3 here = transform().position();
    const engine::Vec3 own = tmpl.root().position;
    _spawnPosition = {here.x + own.x, here.y + own.y + Uniform(-kHeightJitter, kHeightJitter),
                      here.z + own.z};
    return _spawnPosition;
}

void Spawner::SpawnRandomObject() {
    DinoGameController* game = DinoGameController::Instance.get();
    if (_templates.empty() || !game || !game->objectPoolManager) return;
    // The empty test above must come first: with no templates, size() - 1 would wrap to a huge
    // index.
    const size_t pick = std::uniform_int_distribution<size_t>(0, _templates.size() - 1)(random_);
    const std::shared_ptr<const engine::Template>& tmpl = _templates[pick];
    if (!tmpl) return;
    engine::GameObject* object =
        game->objectPoolManager->SpawnObject(*tmpl, SpawnPosition(*tmpl), 0.0f, true);
    if (object) object->transform().SetParent(&transform(), true);
}

engine::Task Spawner::StartSpawner() {
    if (!DinoGameController::Running()) {
        engine::WaitUntil started([] { return DinoGameController::Running(); });
        co_await started;
    }
    const float first = FirstDelay();
    period_ = Uniform(minSpawnRate, maxSpawnRate);
    // Each spawn is due a whole number of periods after the first, so the
    // spacing holds whatever the frame length.
    double due = time().time + first;
    for (;;) {
        // With a spawn due at 11.5, a period of 1.5 and a wake at 11.53, the next wait is 1.47 s.
        // A spawn already due is made without waiting, which is how SpawnerObstacle's zero first
        // delay takes effect.
        if (due > time().time) co_await engine::WaitSeconds(static_cast<float>(due - time().time));
        SpawnRandomObject();
        due += period_;
    }
}
