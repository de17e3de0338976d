/*
 * Attaches components to an object and runs their hooks as the object becomes active or inactive
 * in the hierarchy. SetActive compares the old and new hierarchy state, and a real change walks
 * the components first, then the children. Hooks may change the tree or the component during a
 * walk, so state flags are written before each hook and checked again after it.
 */
#include "engine/core/game_object.h"

#include <algorithm>
#include <cassert>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"

namespace engine {

GameObject::GameObject(Scene& scene, std::string name)
    : scene_(&scene), name_(std::move(name)), transform_(this) {}

GameObject::~GameObject() = default;

void GameObject::SetLayer(int layer) {
    if (layer < 0 || layer > 31) {
        log::Error("core", "Layer {} of object '{}' is outside 0..31; kept {}", layer, name_,
                   layer_);
        return;
    }
    layer_ = layer;
}

// The next GetComponent of that type searches again and finds the next live match. Entries that
// found nothing have a null owner and stay, since a death cannot give them a match.
void GameObject::ForgetComponent(const Component* component) {
    std::erase_if(lookups_, [component](const Lookup& l) { return l.owner == component; });
}

std::vector<Component*> GameObject::components() const {
    std::vector<Component*> out;
    for (const auto& c : components_)
        if (c && c->IsAlive()) out.push_back(c.get());
    return out;
}

void GameObject::AppendComponents(std::vector<Ref<Component>>& out) const {
    for (const auto& c : components_)
        if (c && c->IsAlive()) out.emplace_back(c.get());
}

void GameObject::Attach(std::unique_ptr<Component> component) {
    assert(component && "GameObject::AddComponent: null component");
    if (!IsAlive() || destroying_) {
        log::Error("core", "Component added to destroyed object '{}' was dropped", name_);
        return;
    }
    // The vector holds pointers, so this reference stays good when a hook attaches more components
    // and the vector grows.
    Component& c = *component;
    c.gameObject_ = this;
    components_.push_back(std::move(component));
    // Components are kept in attach order, so only a type without any yet
    // can gain its first one here.
    for (Lookup& l : lookups_)
        if (!l.owner)
            if (void* found = l.cast(&c)) {
                l.owner = &c;
                l.found = found;
            }
    // Comes last so that Awake and OnEnable can already find this component through GetComponent.
    if (activeInHierarchy_) ActivateComponent(c);
}

void GameObject::ActivateComponent(Component& c) {
    if (!c.IsAlive() || !activeInHierarchy_) return;
    if (!c.awoken_) {
        // Set before the call, so a hook that leads back here does not run Awake twice.
        c.awoken_ = true;
        c.Awake();
    }
    // Awake may have destroyed, disabled or deactivated the component, so everything is checked
    // again. If Awake calls SetEnabled(false), both OnEnable and the start request are skipped.
    if (c.IsAlive() && activeInHierarchy_ && c.enabled_ && !c.enableCalled_) {
        c.enableCalled_ = true;
        c.OnEnable();
    }
    if (c.IsAlive() && activeInHierarchy_ && c.enabled_ && !c.started_) scene_->QueueStart(c);
}

void GameObject::SetActive(bool active) {
    if (activeSelf_ == active) return;
    // Taken from the cached flag, which Activate or Deactivate updates only later. Under an
    // inactive parent it is false before and after, so no hook runs and just activeSelf_ changes.
    bool was = activeInHierarchy_;
    activeSelf_ = active;
    OnHierarchyActiveMaybeChanged(was);
}

void GameObject::RefreshActiveInHierarchy() {
    Transform* p = transform_.parent();
    // The parent's flag already covers all its ancestors, so one level is enough. This updates the
    // flag without running hooks.
    activeInHierarchy_ = activeSelf_ && (!p || p->gameObject()->activeInHierarchy_);
}

void GameObject::OnHierarchyActiveMaybeChanged(bool wasActive) {
    if (destroying_) return;
    Transform* p = transform_.parent();
    bool now = activeSelf_ && (!p || p->gameObject()->activeInHierarchy_);
    if (now == wasActive) return;
    if (now)
        Activate();
    else
        Deactivate();
}

namespace {

// The children snapshots of every activation walk share one stack, each walk
// using the part above where it started: once the stack has grown to the
// deepest walk, switching objects on and off allocates nothing.
std::vector<Ref<GameObject>>& ChildSnapshots() {
    thread_local std::vector<Ref<GameObject>> stack;
    return stack;
}

}  // namespace

void GameObject::Activate() {
    // Set first, so Attach activates a component added by a hook at once; when the loop reaches
    // it, its flags keep the hooks from running again.
    activeInHierarchy_ = true;
    // Hooks may add or destroy components and children: walk by index and
    // snapshot the children.
    for (size_t i = 0; i < components_.size() && activeInHierarchy_; ++i)
        if (components_[i]) ActivateComponent(*components_[i]);
    if (!activeInHierarchy_ || !IsAlive()) return;
    std::vector<Ref<GameObject>>& kids = ChildSnapshots();
    const size_t from = kids.size();
    for (Transform* t : transform_.children()) kids.emplace_back(t->gameObject());
    const size_t to = kids.size();
    for (size_t i = from; i < to; ++i) {
        // Read before the call: a child's walk may grow the stack and move its items.
        GameObject* child = kids[i].get();
        // An earlier hook may have destroyed this child or moved it to another parent.
        if (!child || child->transform_.parent() != &transform_) continue;
        if (child->activeSelf_ && !child->activeInHierarchy_ && activeInHierarchy_)
            child->Activate();
    }
    // Gives back this walk's part of the stack. A parent with three children uses slots 0 to 2; a
    // child with two uses 3 and 4, then shrinks the stack to three.
    kids.resize(from);
}

void GameObject::Deactivate() {
    // Cleared before the hooks, so a SetEnabled(true) made inside OnDisable cannot run OnEnable.
    activeInHierarchy_ = false;
    TaskScheduler& tasks = scene_->engine().tasks();
    for (size_t i = 0; i < components_.size(); ++i) {
        Component* c = components_[i].get();
        if (!c || !c->IsAlive()) continue;
        // Done even for a disabled component, because disabling alone leaves its tasks running.
        tasks.StopAll(*c);
        if (c->enableCalled_) {
            c->enableCalled_ = false;
            c->OnDisable();
        }
    }
    std::vector<Ref<GameObject>>& kids = ChildSnapshots();
    const size_t from = kids.size();
    for (Transform* t : transform_.children()) kids.emplace_back(t->gameObject());
    const size_t to = kids.size();
    for (size_t i = from; i < to; ++i) {
        GameObject* child = kids[i].get();
        // The child's activeSelf_ is left alone, so activating the parent again brings back just
        // the children that are switched on themselves.
        if (child && child->activeInHierarchy_) child->Deactivate();
    }
    kids.resize(from);
}

}  // namespace engine
