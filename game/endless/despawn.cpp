/*
 * Scrolls runner objects and retires them through the live controller. Start fixes the exit edge
 * once, Update moves the object and compares its new x with that edge, and the pool's
 * DespawnObject then deactivates it and calls ReturnedToPool on an Obstacle.
 */
#include "game/endless/despawn.h"

#include <limits>

#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/render/camera.h"
#include "engine/resources/type_registry.h"
#include "game/endless/dino_game_controller.h"
#include "game/endless/object_pool_manager.h"

void Despawn::Reflect(engine::ComponentType<Despawn>&) {}

void Despawn::Start() {
    const engine::Camera* camera = engine::Camera::main();
    // Without a camera there is no view to leave.
    leftEdge = camera ? camera->ScreenToWorldPoint({0.0f, 0.0f, 0.0f}).x - kBeyondView
                      : -std::numeric_limits<float>::infinity();
}

void Despawn::Update() {
    if (!DinoGameController::Running()) return;
    // The sign turns the move against the object's own right axis: speed 5 and a 0.02 s frame give
    // a step of -0.1.
    const float step = -DinoGameController::CurrentSpeed() * time().unscaledDeltaTime;
    engine::Transform& t = transform();
    const engine::Vec2 axis = t.right();
    const engine::Vec3 p = t.position();
    t.SetPosition({p.x + axis.x * step, p.y + axis.y * step, p.z});
    if (t.position().x < leftEdge)
        if (DinoGameController* game = DinoGameController::Instance.get())
            if (game->objectPoolManager) game->objectPoolManager->DespawnObject(gameObject());
}

void Obstacle::Reflect(engine::ComponentType<Obstacle>&) {}

void Obstacle::ReturnedToPool() { transform().SetLocalPosition({}); }
