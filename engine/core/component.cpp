/*
 * Holds the component's on/off switch and reaches the scene, engine, clock and task scheduler
 * through the owning object.
 */
#include "engine/core/component.h"

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/scene.h"

namespace engine {
namespace {
Component::TypeNameLookup g_typeNameLookup = nullptr;
}

void Component::SetTypeNameLookup(TypeNameLookup lookup) { g_typeNameLookup = lookup; }

std::string_view Component::typeName() const {
    if (g_typeNameLookup)
        if (std::string_view name = g_typeNameLookup(*this); !name.empty()) return name;
    return "Component";
}

// gameObject_ stays null until GameObject::Attach sets it, so these accessors cannot be used in a
// component's constructor.
Transform& Component::transform() const { return gameObject_->transform(); }
Scene& Component::scene() const { return gameObject_->scene(); }
Engine& Component::engine() const { return gameObject_->scene().engine(); }
const Time& Component::time() const { return engine().time(); }

bool Component::isActiveAndEnabled() const {
    return enabled_ && gameObject_ && gameObject_->activeInHierarchy() && IsAlive();
}

void Component::SetEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    // Before Awake only the flag is stored; ActivateComponent reads it later and decides then
    // whether OnEnable runs.
    if (!gameObject_ || !awoken_ || !IsAlive()) return;
    if (enabled && gameObject_->activeInHierarchy() && !enableCalled_) {
        // Set before the hook, so an OnEnable that calls SetEnabled(false) gets its matching
        // OnDisable at once.
        enableCalled_ = true;
        OnEnable();
        if (!started_ && IsAlive()) scene().QueueStart(*this);
    } else if (!enabled && enableCalled_) {
        // Cleared first, so OnDisable runs once for each OnEnable even if the hook switches the
        // component again.
        enableCalled_ = false;
        OnDisable();
    }
}

TaskHandle Component::StartTask(Task task) {
    return engine().tasks().Start(*this, std::move(task));
}

void Component::StopTask(TaskHandle handle) { engine().tasks().Stop(handle); }

void Component::StopAllTasks() { engine().tasks().StopAll(*this); }

// Not overridden: nothing to run in this phase, so the scene stops calling it.
void Component::FixedUpdate() {
    if (gameObject_) gameObject_->scene().LeavePhase(*this, Scene::kFixedPhase);
}

void Component::Update() {
    if (gameObject_) gameObject_->scene().LeavePhase(*this, Scene::kUpdatePhase);
}

void Component::LateUpdate() {
    if (gameObject_) gameObject_->scene().LeavePhase(*this, Scene::kLatePhase);
}

}  // namespace engine
