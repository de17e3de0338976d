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

#include <cstdint>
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
        // Where this thread last found T, in which context: a repeated
        // look-up (the screen size, every frame) is one compare, not a scan.
        thread_local LastFound last;
        if (serial_ != 0 && last.serial == serial_) return *static_cast<T*>(last.object);
        T* object = Find<T>();
        if (!object) {
            object = new T();
            slots_.push_back(
                Slot{&kSlotKey<T>, object, [](void* p) { delete static_cast<T*>(p); }});
        }
        // Not while the context is torn down: its slots are going away.
        if (serial_ != 0) last = LastFound{serial_, object};
        return *object;
    }

private:
    struct LastFound {
        uint64_t serial = 0;
        void* object = nullptr;
    };
    template <typename T>
    T* Find() const {
        for (const Slot& s : slots_)
            if (s.key == &kSlotKey<T>) return static_cast<T*>(s.object);
        return nullptr;
    }

    struct Slot {
        const void* key;
        void* object;
        void (*destroy)(void*);
    };
    // One address per state type, the same in every library.
    template <typename T>
    static constexpr char kSlotKey = 0;

    std::vector<Slot> slots_;
    Context* previous_ = nullptr;
    // Unique to this context for the life of the process; 0 once it is torn down.
    uint64_t serial_ = 0;
};

}  // namespace engine
