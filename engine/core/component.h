// Component: the base of all behaviour attached to a GameObject.
//
// Lifecycle, in order, for each component (fixed; tests hold it):
//   Awake      once, when the component first exists on an object that is
//              active in the hierarchy (at once on creation, or when the
//              object is first activated). Templates: after all fields of
//              the whole tree are set.
//   OnEnable   after Awake, and again every time the component becomes
//              enabled while its object is active in the hierarchy.
//   Start      once, in a start phase, before its first Update. A component
//              that is enabled and active before the start phase ends
//              (made between frames, in FixedUpdate, or by another Start)
//              starts in this frame's start phase; one made after it (in
//              Update, tasks, tweens, LateUpdate) starts in the next frame.
//   FixedUpdate  every fixed step (before physics), once started.
//   Update     every frame, once started, while enabled and active.
//   LateUpdate every frame after tasks and tweens.
//   OnDisable  when disabled, deactivated, or before OnDestroy.
//   OnDestroy  once, when destroyed, if Awake ran.
// Across a tree of objects:
//   activation  an object's components in attach order (each Awake then
//               OnEnable), then its children, depth first; Start runs in
//               the same order.
//   deactivation  OnDisable in the same order: parent before children.
//   destruction   OnDisable for the whole subtree first, then OnDestroy,
//               parent before children; a component that never woke gets
//               neither. Deferred destroys run at the end of the frame.
// Deactivating the object (or destroying it) stops the component's timed
// tasks; disabling the component alone does not.
#pragma once

#include <string>
#include <string_view>

#include "engine/core/object.h"
#include "engine/core/time.h"
#include "engine/tasks/task.h"

namespace engine {

class GameObject;
class Transform;
class Engine;
class Scene;

// Physics event payloads, defined by engine/physics.
class Collider2D;
struct Collision2D;

class Component : public Object {
public:
    Component() = default;
    ~Component() override = default;

    GameObject* gameObject() const { return gameObject_; }
    Transform& transform() const;
    Engine& engine() const;
    Scene& scene() const;
    /// Shortcut for engine().time().
    const Time& time() const;

    /// The component's own switch; Update and friends run only while enabled.
    bool enabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    /// Enabled, and its object is active in the hierarchy.
    bool isActiveAndEnabled() const;
    /// True once Destroy was requested (the object may still be alive until frame end).
    bool isDestroying() const { return destroying_; }

    /// Starts a timed task owned by this component; runs it to its first wait.
    TaskHandle StartTask(Task task);
    void StopTask(TaskHandle handle);
    /// Stops every timed task this component started.
    void StopAllTasks();

    /// Registered type name (set by the template registry), for messages;
    /// "Component" for a type never registered.
    virtual std::string_view typeName() const;
    /// Installs the lookup typeName() uses (the template registry does, once).
    using TypeNameLookup = std::string_view (*)(const Component&);
    static void SetTypeNameLookup(TypeNameLookup lookup);

    // --- Lifecycle hooks (see header comment for order) ---
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    // The base versions take the component off their phase's list (nothing
    // to run there), so an override never calls them.
    virtual void FixedUpdate();
    virtual void Update();
    virtual void LateUpdate();
    virtual void OnDisable() {}
    virtual void OnDestroy() {}

    // --- Physics events, delivered after each fixed step ---
    virtual void OnCollisionEnter2D(const Collision2D&) {}
    virtual void OnCollisionExit2D(const Collision2D&) {}
    virtual void OnTriggerEnter2D(Collider2D&) {}
    virtual void OnTriggerExit2D(Collider2D&) {}

private:
    friend class GameObject;
    friend class Scene;

    GameObject* gameObject_ = nullptr;
    bool enabled_ = true;
    bool awoken_ = false;
    bool enableCalled_ = false;  // OnEnable ran and OnDisable has not since
    bool started_ = false;
    bool startQueued_ = false;
    bool destroying_ = false;
    int phaseIndex_[3] = {-1, -1, -1};  // slot in each of the scene's phase lists once started
};

}  // namespace engine
