// Despawn: moves an object of the runner's world left at the game speed
// while the run is under way, and hands it back to the object pool in the
// frame it passes `leftEdge` (2 units beyond the left side of the view).
// Obstacle marks what ends the run (with a trigger tagged "DinoObstacle");
// back in the pool it waits at its spawner's origin.
#pragma once

#include <string_view>

#include "engine/core/component.h"
#include "game/endless/pool_objects.h"

namespace engine {
template <typename T>
class ComponentType;
}

class Despawn : public engine::Component {
public:
    /// Distance beyond the left side of the view at which objects leave.
    static constexpr float kBeyondView = 2.0f;
    /// World x below which the object goes back to the pool.
    float leftEdge = 0.0f;

    static void Reflect(engine::ComponentType<Despawn>& type);
    std::string_view typeName() const override { return "Despawn"; }

    /// Takes leftEdge from the main camera.
    void Start() override;
    void Update() override;
};

class Obstacle : public engine::Component, public IDespawnedPoolObject {
public:
    static void Reflect(engine::ComponentType<Obstacle>& type);
    std::string_view typeName() const override { return "Obstacle"; }

    /// Back at local position zero.
    void ReturnedToPool() override;
};
