// Object identity and weak handles.
//
// Every scene object and component derives from `Object`. The scene owns
// them; everything else that keeps a reference beyond one call holds a
// `Ref<T>`, which reads as null once the object has been destroyed. That is
// the rule that makes delayed calls, tasks and tweens safe: they re-read
// their targets through a Ref and do nothing when it is gone.
#pragma once

#include <cassert>
#include <memory>
#include <type_traits>

namespace engine {

/// Shared liveness flag between an object and its weak handles.
struct LifeToken {
    bool alive = true;
};

/// Base of everything that lives in a scene (game objects and components).
class Object {
public:
    Object() : life_(std::make_shared<LifeToken>()) {}
    virtual ~Object() { life_->alive = false; }
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    /// False once the object has been destroyed (its handles read null).
    bool IsAlive() const { return life_->alive; }
    const std::shared_ptr<LifeToken>& lifeToken() const { return life_; }

protected:
    /// Called by the owner at the moment of destruction, before the memory goes.
    void MarkDead() { life_->alive = false; }

private:
    std::shared_ptr<LifeToken> life_;
};

/// Weak handle to an Object-derived T. Cheap to copy; never dangles.
template <typename T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* object) : ptr_(object), life_(object ? object->lifeToken() : nullptr) {}
    template <typename U, typename = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Ref(const Ref<U>& other) : ptr_(other.getUnchecked()), life_(other.token()) {}

    /// The object, or null if it is gone (or was never set).
    T* get() const { return (life_ && life_->alive) ? ptr_ : nullptr; }
    T* operator->() const {
        T* p = get();
        assert(p && "Ref: dereferencing a destroyed or empty handle");
        return p;
    }
    T& operator*() const { return *operator->(); }
    explicit operator bool() const { return get() != nullptr; }

    /// True when both name the same object (even if it is gone).
    bool SameAs(const Ref& o) const { return ptr_ == o.ptr_ && life_ == o.life_; }
    bool operator==(std::nullptr_t) const { return get() == nullptr; }
    bool operator==(const T* p) const { return get() == p; }
    void Reset() {
        ptr_ = nullptr;
        life_.reset();
    }

    // For conversions and casts; callers outside this header use get().
    T* getUnchecked() const { return ptr_; }
    const std::shared_ptr<LifeToken>& token() const { return life_; }

private:
    T* ptr_ = nullptr;
    std::shared_ptr<LifeToken> life_;
};

/// dynamic_cast through a handle; empty if the object is gone or of another type.
template <typename T, typename U>
Ref<T> RefCast(const Ref<U>& r) {
    return Ref<T>(dynamic_cast<T*>(r.get()));
}

}  // namespace engine
