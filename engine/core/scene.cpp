/*
 * Owns the scene's game objects and drives their components through the start, fixed, update and
 * late phases. QueueStart lines a component up; RunStartPhase starts it and enters it in the phase
 * lists that the Run methods walk. Destroy only queues, and FlushDestroys later runs the hooks,
 * empties the slots, compacts the lists and frees the memory. Slots are nulled rather than erased
 * until then, which keeps indices valid, so neither FlushDestroys nor DestroyAll may run inside a
 * walk.
 */
#include "engine/core/scene.h"

#include <algorithm>

#include "engine/core/engine.h"
#include "engine/core/log.h"

namespace engine {

Scene::Scene(Engine& engine) : engine_(engine) {}

Scene::~Scene() { DestroyAll(); }

GameObject* Scene::CreateObject(std::string name, Transform* parent, bool active) {
    auto owned = std::make_unique<GameObject>(*this, std::move(name));
    GameObject* o = owned.get();
    o->sceneIndex_ = static_cast<int>(objects_.size());
    o->activeSelf_ = active;
    objects_.push_back(std::move(owned));
    ++liveCount_;
    ++createdCount_;
    if (parent) {
        o->transform_.parent_ = parent;
        parent->children_.push_back(&o->transform_);
    }
    // Comes after activeSelf_ and the parent link are set, so the refresh can see both.
    o->RefreshActiveInHierarchy();
    // Nothing to wake yet: components arrive through AddComponent.
    return o;
}

void Scene::QueueStart(Component& c) {
    if (c.startQueued_ || c.started_) return;
    c.startQueued_ = true;
    pendingStart_.emplace_back(&c);
}

void Scene::RunStartPhase() {
    // Start may create components that must start this same phase.
    while (!pendingStart_.empty()) {
        std::vector<Ref<Component>> batch;
        // Start may queue more components, which would invalidate a loop over pendingStart_
        // itself. The swap sends them to the next round of the outer loop.
        batch.swap(pendingStart_);
        for (auto& ref : batch) {
            Component* c = ref.get();
            if (!c) continue;
            // Cleared before the checks, so a component skipped for being inactive can be queued
            // again later.
            c->startQueued_ = false;
            if (c->started_ || !c->isActiveAndEnabled()) continue;
            c->started_ = true;
            // The component enters the lists before Start runs. If Start destroys it,
            // RemoveFromUpdate finds its indices; adding it afterwards would leave a dead pointer
            // in the lists.
            for (int phase = 0; phase < kPhaseCount; ++phase) {
                PhaseList& list = phases_[phase];
                c->phaseIndex_[phase] = static_cast<int>(list.items.size());
                list.items.push_back(c);
            }
            c->Start();
        }
    }
}

template <typename Run>
void Scene::RunPhase(Phase phase, Run run) {
    // Components started during the walk wait for the next frame.
    std::vector<Component*>& items = phases_[phase].items;
    const size_t n = items.size();
    // Walks by index because a component started meanwhile may make the vector reallocate. With n
    // = 3, a fourth item lands at index 3 and is not reached.
    for (size_t i = 0; i < n; ++i) {
        Component* c = items[i];
        // Null items are holes left by LeavePhase. The flags are read just before each call, so a
        // component switched off earlier in the same walk is skipped.
        if (c && c->enabled_ && c->gameObject_->activeInHierarchy_) run(*c);
    }
}

void Scene::RunFixedUpdate() {
    RunPhase(kFixedPhase, [](Component& c) { c.FixedUpdate(); });
}

void Scene::RunUpdate() {
    RunPhase(kUpdatePhase, [](Component& c) { c.Update(); });
}

void Scene::RunLateUpdate() {
    RunPhase(kLatePhase, [](Component& c) { c.LateUpdate(); });
}

void Scene::LeavePhase(Component& c, Phase phase) {
    int& index = c.phaseIndex_[phase];
    // A negative index means the component is not in this list, so leaving twice does not count a
    // second hole.
    if (index < 0) return;
    PhaseList& list = phases_[phase];
    list.items[static_cast<size_t>(index)] = nullptr;
    index = -1;
    ++list.holes;
}

void Scene::RemoveFromUpdate(Component& c) {
    for (int phase = 0; phase < kPhaseCount; ++phase) LeavePhase(c, static_cast<Phase>(phase));
}

void Scene::CompactUpdateList() {
    for (int phase = 0; phase < kPhaseCount; ++phase) {
        PhaseList& list = phases_[phase];
        if (list.holes == 0) continue;
        std::erase(list.items, nullptr);
        // Closing holes shifts later items: [A, null, B] becomes [A, B] and B's index goes from 2
        // to 1. A stale index would make LeavePhase clear another component's slot.
        for (size_t i = 0; i < list.items.size(); ++i)
            list.items[i]->phaseIndex_[phase] = static_cast<int>(i);
        list.holes = 0;
    }
}

void Scene::Destroy(GameObject* object) {
    if (!object || !object->IsAlive() || object->destroying_ || object->destroyQueued_) return;
    object->destroyQueued_ = true;
    destroyQueue_.emplace_back(object);
}

void Scene::Destroy(Component* component) {
    if (!component || !component->IsAlive() || component->destroying_) return;
    // For components destroying_ doubles as the queued mark. DestroyImmediate does not test it, so
    // a queued component still gets its hooks.
    component->destroying_ = true;
    destroyComponentQueue_.emplace_back(component);
}

void Scene::TearDown(GameObject& o) {
    // Hooks first, for the whole subtree, while every handle still reads live.
    o.destroying_ = true;
    if (o.activeInHierarchy_) o.Deactivate();
    TaskScheduler& tasks = engine_.tasks();
    // The size is read again on each pass because OnDestroy may add components or, by destroying
    // the object outright, clear the list.
    for (size_t i = 0; i < o.components_.size(); ++i) {
        Component* c = o.components_[i].get();
        if (!c || !c->IsAlive()) continue;
        c->destroying_ = true;
        tasks.StopAll(*c);
        if (c->awoken_) c->OnDestroy();
    }
    // Hooks may destroy siblings or change the child list, so the recursion walks a copy made of
    // handles.
    std::vector<Ref<GameObject>> kids;
    for (Transform* t : o.transform_.children()) kids.emplace_back(t->gameObject());
    for (auto& k : kids)
        if (GameObject* child = k.get(); child && !child->destroying_) TearDown(*child);
}

void Scene::Release(GameObject& o) {
    // Children first, then this object; handles read null from here on.
    while (!o.transform_.children_.empty()) {
        Transform* t = o.transform_.children_.back();
        Release(*t->gameObject());
    }
    // Takes this object out of its parent's child list, which is what ends the parent's loop
    // above.
    o.transform_.DetachFromParent();
    for (auto& c : o.components_) {
        if (!c) continue;
        RemoveFromUpdate(*c);
        // Catches tasks begun in OnDestroy, after TearDown had already stopped the earlier ones.
        engine_.tasks().StopAll(*c);
        c->MarkDead();
        // Kept until the next flush, because the component's own method may still be on the call
        // stack.
        deadComponents_.push_back(std::move(c));
    }
    o.components_.clear();
    o.lookups_.clear();
    o.MarkDead();
    // The slot stays empty until the next flush, so creation order is kept
    // and walks over objects_ never see indices move.
    size_t idx = static_cast<size_t>(o.sceneIndex_);
    deadObjects_.push_back(std::move(objects_[idx]));
    --liveCount_;
}

void Scene::DestroyImmediate(GameObject* object) {
    if (!object || !object->IsAlive()) return;
    // When a hook calls this on an object already being torn down, the hooks are not started again
    // and the object is released at once. The outer call then finds it dead and skips Release.
    if (!object->destroying_) TearDown(*object);
    if (object->IsAlive()) Release(*object);
}

void Scene::DestroyImmediate(Component* component) {
    if (!component || !component->IsAlive()) return;
    GameObject* o = component->gameObject_;
    component->destroying_ = true;
    engine_.tasks().StopAll(*component);
    if (component->enableCalled_) {
        // Cleared before the hook, so a nested destroy from OnDisable does not call it again.
        component->enableCalled_ = false;
        component->OnDisable();
    }
    if (component->awoken_) component->OnDestroy();
    // A hook may have destroyed the component or its object already, and then the steps below are
    // done.
    if (!component->IsAlive()) return;
    RemoveFromUpdate(*component);
    component->MarkDead();
    o->ForgetComponent(component);
    for (auto& slot : o->components_) {
        if (slot.get() == component) {
            deadComponents_.push_back(std::move(slot));
            break;
        }
    }
    // The slot stays empty until the next flush so indices held by a walk stay valid.
}

void Scene::FlushDestroys() {
    // Hooks may queue further destroys; the loop runs until both queues stay empty.
    while (!destroyQueue_.empty() || !destroyComponentQueue_.empty()) {
        std::vector<Ref<Component>> comps;
        comps.swap(destroyComponentQueue_);
        for (auto& c : comps) DestroyImmediate(c.get());
        std::vector<Ref<GameObject>> objs;
        objs.swap(destroyQueue_);
        for (auto& o : objs) DestroyImmediate(o.get());
    }
    // Slots are emptied only by moving their contents to the dead lists, so
    // a frame that destroyed nothing has nothing to compact.
    if (!deadComponents_.empty() || !deadObjects_.empty()) CompactObjects();
    // The phase lists drop their holes before the dead components are freed.
    CompactUpdateList();
    deadComponents_.clear();
    deadObjects_.clear();
}

void Scene::CompactObjects() {
    // Equal counts mean no object slot is empty, so only component slots need cleaning. With 5
    // slots and 4 live objects, one slot is erased and the later objects are renumbered.
    if (liveCount_ == objects_.size()) {
        for (auto& o : objects_) std::erase(o->components_, nullptr);
        return;
    }
    std::erase(objects_, nullptr);
    for (size_t i = 0; i < objects_.size(); ++i) {
        objects_[i]->sceneIndex_ = static_cast<int>(i);
        std::erase(objects_[i]->components_, nullptr);
    }
}

void Scene::DestroyAll() {
    // Roots one by one; a hook that creates new objects during unload gets them destroyed too.
    for (int guard = 0; guard < 8 && !objects_.empty(); ++guard) {
        std::vector<Ref<GameObject>> rootsNow;
        for (auto& o : objects_)
            if (o && !o->transform_.parent()) rootsNow.emplace_back(o.get());
        for (auto& r : rootsNow) DestroyImmediate(r.get());
        CompactObjects();
    }
    pendingStart_.clear();
    destroyQueue_.clear();
    destroyComponentQueue_.clear();
    CompactUpdateList();
    deadComponents_.clear();
    deadObjects_.clear();
}

GameObject* Scene::Find(std::string_view nameOrPath) const {
    size_t slash = nameOrPath.find('/');
    if (slash == std::string_view::npos) {
        for (const auto& o : objects_)
            if (o && o->IsAlive() && o->activeInHierarchy() && o->name() == nameOrPath)
                return o.get();
        return nullptr;
    }
    std::string_view rootName = nameOrPath.substr(0, slash);
    for (const auto& o : objects_) {
        if (!o || !o->IsAlive() || o->transform_.parent() || o->name() != rootName) continue;
        // For "A/B/C" the root is "A" and "B/C" is looked up below it. If that fails or the result
        // is inactive, the next root with the same name is tried.
        Transform* t = o->transform_.Find(nameOrPath.substr(slash + 1));
        if (t && t->gameObject()->activeInHierarchy()) return t->gameObject();
    }
    return nullptr;
}

GameObject* Scene::FindWithTag(std::string_view tag) const {
    for (const auto& o : objects_)
        if (o && o->IsAlive() && o->activeInHierarchy() && o->tag() == tag) return o.get();
    return nullptr;
}

std::vector<GameObject*> Scene::FindObjectsWithTag(std::string_view tag) const {
    std::vector<GameObject*> out;
    for (const auto& o : objects_)
        if (o && o->IsAlive() && o->activeInHierarchy() && o->tag() == tag) out.push_back(o.get());
    return out;
}

std::vector<GameObject*> Scene::roots() const {
    std::vector<GameObject*> out;
    // Unlike the searches above, this includes inactive objects.
    for (const auto& o : objects_)
        if (o && o->IsAlive() && !o->transform_.parent()) out.push_back(o.get());
    return out;
}

}  // namespace engine
