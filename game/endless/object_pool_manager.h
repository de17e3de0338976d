// ObjectPoolManager: recycles the runner's spawned objects. One first-in
// first-out queue of inactive objects per template, keyed by the name the
// template gives its root; every object the pool creates carries exactly
// that name, so DespawnObject finds the queue from the object alone (the
// templates used with one pool must therefore have distinct names).
//
// A queue keeps weak handles: an object destroyed while queued (the runner
// destroys its obstacles at a game over) is skipped with a warning when it
// comes up. A queue grows only when more objects are out of the pool than it
// ever held, so a steady run reuses the same objects without allocating.
#pragma once

#include <cstddef>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/object.h"

namespace engine {
class GameObject;
class Template;
template <typename T>
class ComponentType;
}  // namespace engine

/// A first-in first-out ring of object handles that doubles when full.
class PoolQueue {
public:
    explicit PoolQueue(size_t capacity = 0) : slots_(capacity > 0 ? capacity : 1) {}
    size_t size() const { return count_; }
    bool empty() const { return count_ == 0; }
    size_t capacity() const { return slots_.size(); }
    void Push(engine::Ref<engine::GameObject> object);
    /// The oldest entry; a null handle when empty.
    engine::Ref<engine::GameObject> Pop();
    void Clear();

private:
    std::vector<engine::Ref<engine::GameObject>> slots_;
    size_t head_ = 0;
    size_t count_ = 0;
};

class ObjectPoolManager : public engine::Component {
public:
    /// Capacity of each queue when it is made (default 32).
    int _initialCapacity = 32;

    /// Template field: _initialCapacity.
    static void Reflect(engine::ComponentType<ObjectPoolManager>& type);
    std::string_view typeName() const override { return "ObjectPoolManager"; }

    void SetInitialCapacity(int initialCapacity) { _initialCapacity = initialCapacity; }

    /// An object made from `tmpl`, reused from its queue when one waits
    /// there, else created at the scene root; its active state becomes `setActive`.
    engine::GameObject* SpawnObject(const engine::Template& tmpl, bool setActive);
    /// The same, placed at world `position` with z rotation `rotation` (degrees).
    engine::GameObject* SpawnObject(const engine::Template& tmpl, engine::Vec3 position,
                                    float rotation, bool setActive);
    /// Deactivates `object`, tells its IDespawnedPoolObject components, and
    /// appends it to the queue of its name. Nothing for null.
    void DespawnObject(engine::GameObject* object);
    /// Destroys every queued object of `tmpl` (deactivated first) and empties its queue.
    void PermanentlyDestroyObjectsOfType(const engine::Template& tmpl);
    /// Destroys the queued objects of `tmpl` and clears its queue.
    void EmptyPool(const engine::Template& tmpl);
    /// Destroys every queued object and removes all queues.
    void EmptyPool();

    /// The oldest queued object of `tmpl`, told it is retrieved; null when
    /// the queue is empty or its first entry was destroyed (logged).
    engine::GameObject* DequeObject(const engine::Template& tmpl);
    /// A new object from `tmpl` at the scene root, named like it (its queue is made first).
    engine::GameObject* InstantiateObject(const engine::Template& tmpl, bool setActive);
    /// A new object from `tmpl` at world `position` and z `rotation`.
    engine::GameObject* InstantiateObject(const engine::Template& tmpl, engine::Vec3 position,
                                          float rotation, bool setActive);
    /// The queue of `tmpl`'s name, made empty with _initialCapacity when missing.
    PoolQueue& GetPool(const engine::Template& tmpl);

    /// Objects the pool has created so far (for benchmarks and tests).
    size_t createdCount() const { return created_; }
    /// Objects waiting in the queue of `name`; 0 when there is none.
    size_t QueuedCount(std::string_view name) const;

private:
    PoolQueue& QueueNamed(const std::string& name);
    engine::GameObject* Create(const engine::Template& tmpl, const engine::Vec3* position,
                               float rotation, bool setActive);

    std::map<std::string, PoolQueue, std::less<>> _pool;
    size_t created_ = 0;
};
