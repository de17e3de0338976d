/*
 * Hands out and takes back objects through one ring queue per name. SpawnObject tries DequeObject
 * first and falls back to InstantiateObject and Create; DespawnObject is the way back and finds
 * the queue by the object's name. Create therefore gives each object the key that GetPool uses,
 * and renaming a pooled object would send it to another queue. While the component is being
 * destroyed, spawning returns null and the emptying calls do nothing.
 */
#include "game/endless/object_pool_manager.h"

#include <algorithm>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/core/transform.h"
#include "engine/resources/resources.h"
#include "engine/resources/type_registry.h"
#include "game/endless/pool_objects.h"

// --- PoolQueue ---

void PoolQueue::Push(engine::Ref<engine::GameObject> object) {
    if (count_ == slots_.size()) {
        // Full: unroll into a ring twice as large, oldest first.
        std::vector<engine::Ref<engine::GameObject>> grown(slots_.size() * 2);
        // With 4 full slots and head_ 3, slots 3, 0, 1, 2 move to 0, 1, 2, 3; the new object then
        // goes to slot 4 of 8. The constructor makes at least one slot, so doubling always gives
        // room and the modulo never divides by zero.
        for (size_t i = 0; i < count_; ++i) grown[i] = slots_[(head_ + i) % slots_.size()];
        slots_ = std::move(grown);
        head_ = 0;
    }
    slots_[(head_ + count_) % slots_.size()] = std::move(object);
    ++count_;
}

engine::Ref<engine::GameObject> PoolQueue::Pop() {
    if (count_ == 0) return {};
    engine::Ref<engine::GameObject> out = std::move(slots_[head_]);
    slots_[head_].Reset();
    // The head wraps: after slot 3 of 4 comes slot 0.
    head_ = (head_ + 1) % slots_.size();
    --count_;
    return out;
}

void PoolQueue::Clear() {
    while (!empty()) Pop();
    // The slots themselves are kept, so the grown capacity survives a clear.
    head_ = 0;
}

// --- ObjectPoolManager ---

namespace {

/// The name every object made from `tmpl` carries, and its queue's key.
const std::string& PoolName(const engine::Template& tmpl) { return tmpl.root().name; }

void Destroy(engine::GameObject& object) {
    // Deactivating takes effect right here, ahead of the destruction requested on the next line.
    if (object.activeSelf()) object.SetActive(false);
    object.scene().Destroy(&object);
}

}  // namespace

void ObjectPoolManager::Reflect(engine::ComponentType<ObjectPoolManager>& type) {
    type.Field("_initialCapacity", &ObjectPoolManager::_initialCapacity);
}

PoolQueue& ObjectPoolManager::QueueNamed(const std::string& name) {
    auto it = _pool.find(name);
    // The capacity is raised to at least 1 before the cast, because a negative int would turn into
    // a huge size_t. Map references stay valid when other names are added, but not after
    // EmptyPool() clears the map.
    if (it == _pool.end())
        it = _pool.emplace(name, PoolQueue(static_cast<size_t>(std::max(_initialCapacity, 1))))
                 .first;
    return it->second;
}

PoolQueue& ObjectPoolManager::GetPool(const engine::Template& tmpl) {
    return QueueNamed(PoolName(tmpl));
}

size_t ObjectPoolManager::QueuedCount(std::string_view name) const {
    auto it = _pool.find(name);
    // Handles whose object was destroyed while queued are counted too, until they are popped.
    return it == _pool.end() ? 0 : it->second.size();
}

engine::GameObject* ObjectPoolManager::DequeObject(const engine::Template& tmpl) {
    PoolQueue& queue = GetPool(tmpl);
    if (queue.empty()) return nullptr;
    engine::GameObject* object = queue.Pop().get();
    // Only one dead entry is used up per call. SpawnObject then creates a new object, even if live
    // ones wait further back in the queue.
    if (!object) {
        engine::log::Warning("endless", "Took an empty entry from the pool of ({})",
                             PoolName(tmpl));
        return nullptr;
    }
    // The object hears of its retrieval before SpawnObject places and activates it, so it must not
    // rely on its new position here.
    if (auto* retrieved = object->GetComponent<IRetrievedPoolObject>())
        retrieved->RetrievedFromPool(tmpl);
    return object;
}

engine::GameObject* ObjectPoolManager::Create(const engine::Template& tmpl,
                                              const engine::Vec3* position, float rotation,
                                              bool setActive) {
    std::string error;
    engine::GameObject* object = engine::Resources::Instantiate(tmpl, scene(), nullptr, error);
    if (!object) {
        engine::log::Error("endless", "Cannot create a pooled \"{}\": {}", tmpl.name(), error);
        return nullptr;
    }
    ++created_;
    // DespawnObject looks the queue up by this name, so it must equal the template's key exactly.
    object->SetName(PoolName(tmpl));
    if (position) {
        object->transform().SetPosition(*position);
        object->transform().SetLocalRotation(rotation);
    }
    // Set after the placement, so an object activated here is already at its position.
    object->SetActive(setActive);
    return object;
}

engine::GameObject* ObjectPoolManager::InstantiateObject(const engine::Template& tmpl,
                                                         bool setActive) {
    // Makes the queue in advance, so the first DespawnObject of this name finds it ready.
    GetPool(tmpl);
    return Create(tmpl, nullptr, 0.0f, setActive);
}

engine::GameObject* ObjectPoolManager::InstantiateObject(const engine::Template& tmpl,
                                                         engine::Vec3 position, float rotation,
                                                         bool setActive) {
    return Create(tmpl, &position, rotation, setActive);
}

engine::GameObject* ObjectPoolManager::SpawnObject(const engine::Template& tmpl, bool setActive) {
    if (isDestroying()) return nullptr;
    if (engine::GameObject* reused = DequeObject(tmpl)) {
        reused->SetActive(setActive);
        return reused;
    }
    return InstantiateObject(tmpl, setActive);
}

engine::GameObject* ObjectPoolManager::SpawnObject(const engine::Template& tmpl,
                                                   engine::Vec3 position, float rotation,
                                                   bool setActive) {
    if (isDestroying()) return nullptr;
    if (engine::GameObject* reused = DequeObject(tmpl)) {
        // A reused object still has the transform of its last use or of ReturnedToPool, so both
        // values are set before it is activated.
        reused->transform().SetPosition(position);
        reused->transform().SetLocalRotation(rotation);
        reused->SetActive(setActive);
        return reused;
    }
    return InstantiateObject(tmpl, position, rotation, setActive);
}

void ObjectPoolManager::DespawnObject(engine::GameObject* object) {
    if (!object) return;
    object->SetActive(false);
    if (auto* despawned = object->GetComponent<IDespawnedPoolObject>()) despawned->ReturnedToPool();
    // Queued last, once the object is inactive and reset. Hand each object in once per spawn: the
    // queue does not look for duplicates, and a second entry would be given out as a second
    // object.
    QueueNamed(object->name()).Push(engine::Ref<engine::GameObject>(object));
}

void ObjectPoolManager::PermanentlyDestroyObjectsOfType(const engine::Template& tmpl) {
    if (isDestroying()) return;
    PoolQueue& queue = GetPool(tmpl);
    // Pop gives a null handle for an object already destroyed; such entries are dropped without a
    // warning.
    while (!queue.empty())
        if (engine::GameObject* object = queue.Pop().get()) Destroy(*object);
}

void ObjectPoolManager::EmptyPool(const engine::Template& tmpl) {
    if (isDestroying()) return;
    PoolQueue& queue = GetPool(tmpl);
    while (!queue.empty())
        if (engine::GameObject* object = queue.Pop().get()) object->scene().Destroy(object);
}

void ObjectPoolManager::EmptyPool() {
    if (isDestroying()) return;
    for (auto& [name, queue] : _pool)
        while (!queue.empty())
            if (engine::GameObject* object = queue.Pop().get()) object->scene().Destroy(object);
    // Removes the queues along with their grown capacity; the next use of a name starts again from
    // _initialCapacity.
    _pool.clear();
}
