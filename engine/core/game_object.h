// GameObject: a named node of the scene with one Transform and components.
// The Scene owns every GameObject; a GameObject owns its components.
// Hold other objects as Ref<GameObject> / Ref<SomeComponent>, never as
// raw pointers across frames.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/transform.h"

namespace engine {

class Scene;

class GameObject final : public Object {
public:
    GameObject(Scene& scene, std::string name);
    ~GameObject() override;

    const std::string& name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }
    const std::string& tag() const { return tag_; }
    void SetTag(std::string tag) { tag_ = std::move(tag); }
    bool CompareTag(std::string_view tag) const { return tag_ == tag; }
    /// Physics and rendering layer, 0..31.
    int layer() const { return layer_; }
    void SetLayer(int layer);

    Transform& transform() { return transform_; }
    const Transform& transform() const { return transform_; }
    Scene& scene() const { return *scene_; }

    bool activeSelf() const { return activeSelf_; }
    /// Active itself and every ancestor active.
    bool activeInHierarchy() const { return activeInHierarchy_; }
    /// Activates or deactivates the object (and so its subtree).
    void SetActive(bool active);
    /// True once a destroy of this object was requested or has begun (the
    /// object may still be alive until the end of the frame).
    bool isDestroying() const { return destroying_ || destroyQueued_; }

    /// Creates and attaches a component. If the object is active in the
    /// hierarchy, Awake and OnEnable run before this returns.
    template <typename T, typename... Args>
    T* AddComponent(Args&&... args) {
        auto c = std::make_unique<T>(std::forward<Args>(args)...);
        T* raw = c.get();
        Attach(std::move(c));
        return raw;
    }
    /// Attaches an existing component (used by the template loader).
    Component* AddComponent(std::unique_ptr<Component> component) {
        Component* raw = component.get();
        Attach(std::move(component));
        return raw;
    }

    /// The first live component that is a T. Remembered per type, so asking
    /// again costs no walk over the components (an object may hold thousands).
    template <typename T>
    T* GetComponent() const {
        const std::type_index type(typeid(T));
        for (const Lookup& l : lookups_)
            if (l.type == type) return static_cast<T*>(l.found);
        Lookup l{type, &CastTo<T>, nullptr, nullptr};
        for (const auto& c : components_)
            if (c && c->IsAlive())
                if (T* t = dynamic_cast<T*>(c.get())) {
                    l.owner = c.get();
                    l.found = t;
                    break;
                }
        lookups_.push_back(l);
        return static_cast<T*>(l.found);
    }
    /// Calls `visit(T&)` for every live component of type T, in attach order,
    /// without building a list (for code that runs on every switch on or off).
    /// `visit` must not add or remove components of this object.
    template <typename T, typename Visit>
    void ForEachComponent(Visit&& visit) const {
        for (const auto& c : components_)
            if (c && c->IsAlive())
                if (auto* t = dynamic_cast<T*>(c.get())) visit(*t);
    }
    template <typename T>
    std::vector<T*> GetComponents() const {
        std::vector<T*> out;
        for (const auto& c : components_)
            if (c && c->IsAlive())
                if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
        return out;
    }
    /// Depth-first search of this object and its descendants.
    template <typename T>
    T* GetComponentInChildren(bool includeInactive = false) const;
    template <typename T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
    template <typename T>
    T* GetComponentInParent() const;

    /// Every live component, in attach order.
    std::vector<Component*> components() const;
    /// Appends handles to the live components, in order, to `out` (no
    /// allocation once `out` has room).
    void AppendComponents(std::vector<Ref<Component>>& out) const;

private:
    friend class Scene;
    friend class Transform;
    friend class Component;

    void Attach(std::unique_ptr<Component> component);
    // Drops what GetComponent remembered about `component` (it is dying).
    void ForgetComponent(const Component* component);

    // One remembered GetComponent<T>: the first live T (`found`, as a T*)
    // and the component it is, or nothing yet. Attach fills empty entries;
    // a component's death drops the entries naming it.
    struct Lookup {
        std::type_index type;
        void* (*cast)(Component*);
        Component* owner;
        void* found;
    };
    template <typename T>
    static void* CastTo(Component* c) {
        return dynamic_cast<T*>(c);
    }
    // Runs the hooks implied by a change of activeInHierarchy.
    void OnHierarchyActiveMaybeChanged(bool wasActive);
    void RefreshActiveInHierarchy();
    void Activate();    // this object just became active in hierarchy
    void Deactivate();  // this object just became inactive in hierarchy
    void ActivateComponent(Component& c);

    Scene* scene_;
    std::string name_;
    std::string tag_ = "Untagged";
    int layer_ = 0;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = false;
    bool destroying_ = false;     // teardown has begun
    bool destroyQueued_ = false;  // Scene::Destroy asked for the end of the frame
    int sceneIndex_ = -1;
    Transform transform_;
    std::vector<std::unique_ptr<Component>> components_;
    mutable std::vector<Lookup> lookups_;
};

template <typename T>
T* GameObject::GetComponentInChildren(bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy_) return nullptr;
    if (T* t = GetComponent<T>()) return t;
    for (Transform* child : transform_.children())
        if (T* t = child->gameObject()->GetComponentInChildren<T>(includeInactive)) return t;
    return nullptr;
}

template <typename T>
std::vector<T*> GameObject::GetComponentsInChildren(bool includeInactive) const {
    std::vector<T*> out;
    if (!includeInactive && !activeInHierarchy_) return out;
    for (T* t : GetComponents<T>()) out.push_back(t);
    for (Transform* child : transform_.children())
        for (T* t : child->gameObject()->GetComponentsInChildren<T>(includeInactive))
            out.push_back(t);
    return out;
}

template <typename T>
T* GameObject::GetComponentInParent() const {
    for (const Transform* t = &transform_; t; t = t->parent())
        if (T* c = t->gameObject()->GetComponent<T>()) return c;
    return nullptr;
}

}  // namespace engine
