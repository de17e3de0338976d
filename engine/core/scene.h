// Scene: owns every GameObject and runs the per-frame phases of components.
//
// Changes made while the scene is being walked are safe: components created
// during a phase start in the next start phase; deferred destroys happen at
// the end of the frame; immediate destroys run the hooks at once and null
// every handle, but the memory is kept until the end of the frame, so a
// component that destroys its own object from a hook does not pull the
// floor from under the caller.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/object.h"

namespace engine {

class Engine;

class Scene {
public:
    explicit Scene(Engine& engine);
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    Engine& engine() const { return engine_; }

    /// Creates an object under `parent` (or at the root). With `active`
    /// false the object starts inactive and its components do not wake
    /// until it is activated (used to build a tree before waking it).
    GameObject* CreateObject(std::string name, Transform* parent = nullptr, bool active = true);

    /// Destroys the object and its subtree at the end of this frame.
    void Destroy(GameObject* object);
    void Destroy(Component* component);
    /// Destroys now: OnDisable and OnDestroy run and handles read null before
    /// this returns; memory is released at the end of the frame.
    void DestroyImmediate(GameObject* object);
    void DestroyImmediate(Component* component);
    /// Destroys every object (scene unload).
    void DestroyAll();

    /// First active object with this name, or with this path ("Root/Child").
    GameObject* Find(std::string_view nameOrPath) const;
    GameObject* FindWithTag(std::string_view tag) const;
    std::vector<GameObject*> FindObjectsWithTag(std::string_view tag) const;
    template <typename T>
    T* FindObjectOfType(bool includeInactive = false) const {
        for (const auto& o : objects_)
            if (o && o->IsAlive() && (includeInactive || o->activeInHierarchy()))
                if (T* t = o->GetComponent<T>()) return t;
        return nullptr;
    }
    /// Root objects in creation order.
    std::vector<GameObject*> roots() const;
    /// Number of live objects.
    size_t objectCount() const { return liveCount_; }
    /// Number of objects created since the scene began (never decreases).
    size_t createdCount() const { return createdCount_; }

    // --- Frame phases, called by the Engine in this order ---
    void RunStartPhase();
    void RunFixedUpdate();
    void RunUpdate();
    void RunLateUpdate();
    /// Runs deferred destroys and releases memory of destroyed objects.
    void FlushDestroys();

private:
    friend class GameObject;
    friend class Component;

    // The per-frame phases a started component runs in.
    enum Phase { kFixedPhase, kUpdatePhase, kLatePhase, kPhaseCount };
    // The components of one phase in start order. A component whose class
    // does not override that phase's method leaves the list the first time
    // it is called (the base method does it), so frames walk only those
    // that do something there. Removed entries turn null until compaction.
    struct PhaseList {
        std::vector<Component*> items;
        size_t holes = 0;
    };

    void QueueStart(Component& c);
    void RemoveFromUpdate(Component& c);
    void LeavePhase(Component& c, Phase phase);
    template <typename Run>
    void RunPhase(Phase phase, Run run);
    void TearDown(GameObject& o);
    void Release(GameObject& o);
    void CompactUpdateList();
    void CompactObjects();

    Engine& engine_;
    std::vector<std::unique_ptr<GameObject>> objects_;
    PhaseList phases_[kPhaseCount];
    std::vector<Ref<Component>> pendingStart_;
    std::vector<Ref<GameObject>> destroyQueue_;
    std::vector<Ref<Component>> destroyComponentQueue_;
    std::vector<std::unique_ptr<GameObject>> deadObjects_;
    std::vector<std::unique_ptr<Component>> deadComponents_;
    size_t liveCount_ = 0;
    size_t createdCount_ = 0;
};

}  // namespace engine
