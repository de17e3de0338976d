// ContextInstance<T>: a scene singleton ("the first GameController to wake")
// kept in the current engine::Context instead of a static, so two engines
// in one process, each inside its own context, never see each other's.
// It reads like the engine::Ref it holds: null once the object is destroyed.
#pragma once

#include "engine/core/context.h"
#include "engine/core/object.h"

template <typename T>
class ContextInstance {
public:
    T* get() const { return Slot().ref.get(); }
    T* operator->() const { return Slot().ref.operator->(); }
    T& operator*() const { return *Slot().ref; }
    explicit operator bool() const { return get() != nullptr; }
    bool operator==(std::nullptr_t) const { return get() == nullptr; }
    bool operator==(const T* p) const { return get() == p; }

    ContextInstance& operator=(const engine::Ref<T>& ref) {
        Slot().ref = ref;
        return *this;
    }
    void Reset() { Slot().ref.Reset(); }
    /// The held reference, for code that keeps it.
    engine::Ref<T> ref() const { return Slot().ref; }

private:
    struct Held {
        engine::Ref<T> ref;
    };
    static Held& Slot() { return engine::Context::Current().Get<Held>(); }
};
