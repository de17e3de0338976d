// Context: the one owner of engine state that is not part of a scene — the
// component type registry, resource roots, template and asset caches, layer
// names, the collision matrix, sorting layers, fonts, the screen size and
// the installed preference store. Each module keeps its state in a slot of
// the live context, so a fresh Context starts from defaults everywhere and
// destroying it drops everything it held.
//
// Contexts nest: the most recently built one that is still alive is
// Current(). main() builds one before anything else; every test runs inside
// a fresh one (tests/support). Main thread only.
#pragma once

#include <cstddef>
#include <memory>
#include <vector>

namespace engine {

class Context {
public:
    Context();
    ~Context();
    Context(const Context&) = delete;
    Context& operator=(const Context&) = delete;

    /// The live context. With none built, a contract failure is logged once
    /// and a context that lives until the process ends stands in.
    static Context& Current();
    /// The live context, or null.
    static Context* CurrentOrNull();

    /// This context's state of type T, made from defaults on first use.
    template <typename T>
    T& Get() {
        const void* key = &kSlotKey<T>;
        // Per-frame code reads some state many times a frame (the screen
        // size): the slot where T was last found answers without a search.
        size_t& hint = slotHint<T>;
        if (hint < slots_.size() && slots_[hint].key == key)
            return *static_cast<T*>(slots_[hint].object);
        for (size_t i = 0; i < slots_.size(); ++i) {
            if (slots_[i].key != key) continue;
            hint = i;
            return *static_cast<T*>(slots_[i].object);
        }
        T* object = new T();
        hint = slots_.size();
        slots_.push_back(Slot{key, object, [](void* p) { delete static_cast<T*>(p); }});
        return *object;
    }

private:
    struct Slot {
        const void* key;
        void* object;
        void (*destroy)(void*);
    };
    // One address per state type, the same in every library.
    template <typename T>
    static constexpr char kSlotKey = 0;
    // Index of T's slot in the context that last looked it up (checked
    // against the key before use, so another context's index is harmless).
    template <typename T>
    static inline size_t slotHint = 0;

    std::vector<Slot> slots_;
    Context* previous_ = nullptr;
};

}  // namespace engine
