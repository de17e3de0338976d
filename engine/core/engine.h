// Engine: the frame loop. One running at a time; `Engine::Current()`
// reaches it from static helpers.
//
// Frame order:
//   1. advance time (virtual fixed delta, or a measured real delta)
//   2. systems BeginFrame
//   3. fixed steps: components FixedUpdate, then systems FixedStep (physics)
//   4. start phase: Start of pending components
//   5. components Update
//   6. timed tasks
//   7. systems Update (tweens and delayed calls)
//   8. components LateUpdate, then systems LateUpdate
//   9. deferred destroys
//  10. systems Render
#pragma once

#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "engine/core/check.h"
#include "engine/core/scene.h"
#include "engine/core/system.h"
#include "engine/core/time.h"
#include "engine/tasks/task.h"

namespace engine {

struct EngineConfig {
    /// Seconds per frame on the virtual clock (headless, deterministic runs).
    float virtualDeltaTime = 1.0f / 60.0f;
    /// Seconds of game time per physics step.
    float fixedDeltaTime = 1.0f / 60.0f;
    /// Most fixed steps one frame may run to catch up; the rest is dropped.
    int maxFixedStepsPerFrame = 8;
};

class Engine {
public:
    explicit Engine(EngineConfig config = {});
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    /// The engine most recently constructed and still alive.
    static Engine* Current();

    Scene& scene() { return *scene_; }
    Time& time() { return time_; }
    const Time& time() const { return time_; }
    TaskScheduler& tasks() { return *tasks_; }
    const EngineConfig& config() const { return config_; }

    /// Adds a system; lower `order` runs first within each phase. Safe during
    /// a frame: a system added then joins at the end of that frame.
    template <typename S, typename... Args>
    S& AddSystem(int order, Args&&... args) {
        auto s = std::make_unique<S>(std::forward<Args>(args)...);
        S& ref = *s;
        InsertSystem(std::move(s), order);
        return ref;
    }
    /// The first system of type S, or null. Components ask for theirs every
    /// frame, so an answer found among the running systems is remembered
    /// until the list changes.
    template <typename S>
    S* GetSystem() const {
        const std::type_info* type = &typeid(S);
        for (const CachedSystem& c : systemCache_)
            if (c.type == type) return static_cast<S*>(c.system);
        for (const auto& e : systems_)
            if (auto* s = dynamic_cast<S*>(e.system.get())) {
                if (cacheSystems_) systemCache_.push_back({type, s});
                return s;
            }
        for (const auto& e : pendingSystems_)
            if (auto* s = dynamic_cast<S*>(e.system.get())) return s;
        return nullptr;
    }
    /// True if any system reports work in progress (see System::IsBusy).
    bool AnySystemBusy() const;
    /// True if any system reports an ambient animation (see System::IsAmbient).
    bool AnySystemAmbient() const;

    /// Runs one frame of `unscaledDelta` real seconds (clamped to maximumDeltaTime).
    void Frame(float unscaledDelta);
    /// Runs one frame on the virtual clock.
    void Frame() { Frame(config_.virtualDeltaTime); }
    /// Runs `count` frames on the virtual clock.
    void RunFrames(int count);
    /// Runs virtual frames until at least `seconds` of game time have passed.
    void RunSeconds(float seconds);

    /// Asks the owner of the loop to stop after this frame.
    void RequestQuit() { quitRequested_ = true; }
    bool quitRequested() const { return quitRequested_; }

private:
    struct SystemEntry {
        int order;
        std::unique_ptr<System> system;
    };
    void InsertSystem(std::unique_ptr<System> system, int order);
    void MergePendingSystems();

    EngineConfig config_;
    Time time_;
    double fixedAccumulator_ = 0.0;
    bool quitRequested_ = false;
    // Declared before the scene so that they outlive it: objects may use
    // systems and tasks while they are destroyed.
    std::vector<SystemEntry> systems_;
    std::vector<SystemEntry> pendingSystems_;  // added during a frame
    struct CachedSystem {
        const std::type_info* type;
        void* system;  // the S* GetSystem<S> found
    };
    mutable std::vector<CachedSystem> systemCache_;
    bool cacheSystems_ = true;  // off while the engine is torn down
    bool inFrame_ = false;
    std::unique_ptr<TaskScheduler> tasks_;
    std::unique_ptr<Scene> scene_;
    Engine* previous_ = nullptr;
};

/// The system S of `engine`, for components that use one. Null, with a
/// contract failure logged, when the engine was built without S: systems
/// are added where the engine is built, never on first use. `name` names S
/// in the message.
template <typename S>
S* SystemOf(Engine& engine, const char* name) {
    S* system = engine.GetSystem<S>();
    INKWAY_CHECK_OR_RETURN(
        system != nullptr, nullptr,
        std::string("add the ") + name + " where the engine is built, before the scene needs it");
    return system;
}

/// The system S of Engine::Current(), for static helpers (`Input::Get`,
/// `Tweens()`...); as SystemOf, and null with a contract failure logged when
/// no engine is running.
template <typename S>
S* CurrentSystem(const char* name) {
    Engine* engine = Engine::Current();
    INKWAY_CHECK_OR_RETURN(engine != nullptr, nullptr,
                           std::string("build an engine::Engine before reaching its ") + name);
    return SystemOf<S>(*engine, name);
}

}  // namespace engine
