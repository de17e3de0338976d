// SingletonServices<T>: the find-or-create singleton of the service objects
// (AdsManager, and Bridge with an error instead of a warning on quit).
//
// Instance(): once the registered instance of T has been destroyed (the
// application quits), logs "[Singleton] Instance 'T' already destroyed on
// application quit. Won't create again - returning null." and returns null
// for the rest of that engine's life. Otherwise it returns the registered
// instance (no lock), or under the class's lock registers the first active
// one found in the scene, or creates a scene object named T::kName carrying
// a new T, which registers itself as it wakes.
//
// Awake: a second instance destroys its object and stays unregistered (a
// derived Awake checks isRegistered() before doing more). OnDestroy: the
// registered instance going away marks the quit. The quit belongs to one
// engine: a later engine (the next test) starts with no instance again.
#pragma once

#include <memory>
#include <mutex>
#include <string>

#include "engine/core/component.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/core/scene.h"

namespace singleton_detail {

/// A token that lives exactly as long as `engine` (held by a system of it).
std::weak_ptr<int> EngineLife(engine::Engine& engine);

}  // namespace singleton_detail

template <typename T>
class SingletonServices : public engine::Component {
public:
    /// The registered instance (empty before the first wakes and after it is destroyed).
    static inline engine::Ref<T> instance;

    /// The one instance, found or created; null (after logging) once the
    /// registered one has been destroyed, and null without an engine.
    static T* Instance() {
        if (!QuitMark().expired()) {
            engine::log::Write(T::kQuitLogLevel, "services",
                               "[Singleton] Instance '" + std::string(T::kName) +
                                   "' already destroyed on application quit. Won't create "
                                   "again - returning null.");
            return nullptr;
        }
        if (T* live = instance.get()) return live;
        std::lock_guard<std::mutex> lock(LockObject());
        if (T* live = instance.get()) return live;
        engine::Engine* current = engine::Engine::Current();
        if (!current) return nullptr;
        engine::Scene& scene = current->scene();
        if (T* found = scene.FindObjectOfType<T>()) {
            instance = engine::Ref<T>(found);
            return found;
        }
        // Awake registers it.
        return scene.CreateObject(std::string(T::kName))->template AddComponent<T>();
    }

    /// The wake-up step: registers the first instance, removes a later one.
    void Awake() override {
        if (instance && instance.get() != this) {
            scene().Destroy(gameObject());
            return;
        }
        instance = engine::Ref<T>(static_cast<T*>(this));
    }

    /// The destroy step: the registered instance going away marks the quit.
    void OnDestroy() override {
        if (!isRegistered()) return;
        instance.Reset();
        QuitMark() = singleton_detail::EngineLife(engine());
    }

    /// True for the registered instance.
    bool isRegistered() const { return instance.get() == this; }

protected:
    /// How the accessor's refusal after the quit is logged.
    static constexpr engine::log::Level kQuitLogLevel = engine::log::Level::Warning;

private:
    static std::mutex& LockObject() {
        static std::mutex lock;
        return lock;
    }
    static std::weak_ptr<int>& QuitMark() {
        static std::weak_ptr<int> mark;
        return mark;
    }
};
