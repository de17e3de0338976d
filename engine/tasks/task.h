// Timed tasks: C++20 coroutines owned by a component.
//
//   engine::Task Blink(Ref<SpriteRenderer> sprite) {
//       for (int i = 0; i < 3; ++i) {
//           co_await engine::WaitSeconds{0.2f};
//           if (!sprite) co_return;          // re-check handles after every wait
//           sprite->SetVisible(!sprite->visible());
//       }
//   }
//   StartTask(Blink(Ref(sprite)));           // from inside a component
//
// A task runs synchronously until its first wait, then resumes in the
// task phase of later frames (after Update). It ends when its body returns,
// when stopped by handle (`StopTask`) or all at once (`StopAllTasks`), and
// when its owner component's object is deactivated or destroyed; its
// frame (locals included) is destroyed then, and the body never runs on.
//
// Capture rules: a task's body may use `this` of its owner freely, since the
// owner outlives the task. Anything else that lives in the scene must be
// held as a Ref<T> and re-checked after each co_await. Never hold raw
// pointers or references to other scene objects across a wait.
//
// `co_await OtherTask()` runs the nested task at once and continues when it
// finishes; stopping the outer task stops the nested one.
//
// Compiler caveat (g++ 12): a temporary with a non-trivial destructor built
// inside a co_await expression, such as a capturing lambda passed to
// WaitUntil, is destroyed twice. Build such awaiters as named locals:
//   WaitUntil ready([target] { return !target || target->done(); });
//   co_await ready;
// Plain waits (NextFrame{}, WaitSeconds{s}) have no such temporaries.
#pragma once

#include <coroutine>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/block_pool.h"
#include "engine/core/object.h"

namespace engine {

class Component;
class Engine;
struct TaskEntry;

/// What a suspended task waits for.
struct TaskWait {
    enum class Kind { None, NextFrame, GameSeconds, RealSeconds, Condition };
    Kind kind = Kind::None;
    float seconds = 0.0f;  ///< Requested wait, resolved into `until` on suspend.
    int64_t frame = 0;     ///< Frame in which the wait began.
    double until = 0.0;    ///< Game or real time at which to resume.
    std::function<bool()> condition;
};

/// The coroutine type of timed tasks. Move-only; owns its coroutine frame.
class Task {
public:
    struct promise_type {
        TaskEntry* entry = nullptr;  ///< Root bookkeeping (set when scheduled).
        std::coroutine_handle<promise_type>
            continuation;  ///< Parent awaiting this task, if nested.

        Task get_return_object() { return Task{Handle::from_promise(*this)}; }
        std::suspend_always initial_suspend() noexcept { return {}; }
        struct FinalAwaiter {
            bool await_ready() noexcept { return false; }
            std::coroutine_handle<> await_suspend(std::coroutine_handle<promise_type> h) noexcept;
            void await_resume() noexcept {}
        };
        FinalAwaiter final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception();
        // Coroutine frames come from the pooled blocks: a task started again
        // and again (a cycle, a pooled object's animation) reuses its memory.
        static void* operator new(size_t size) { return AllocatePooledBlock(size); }
        static void operator delete(void* frame, size_t size) noexcept {
            FreePooledBlock(frame, size);
        }
    };
    using Handle = std::coroutine_handle<promise_type>;

    Task() = default;
    explicit Task(Handle h) : handle_(h) {}
    Task(Task&& o) noexcept : handle_(o.handle_) { o.handle_ = nullptr; }
    Task& operator=(Task&& o) noexcept;
    ~Task();

    bool valid() const { return static_cast<bool>(handle_); }

    // Awaiting a task runs it nested in the awaiting one.
    bool await_ready() const noexcept { return !handle_ || handle_.done(); }
    std::coroutine_handle<> await_suspend(std::coroutine_handle<promise_type> parent) noexcept;
    void await_resume() const noexcept {}

    Handle release() {
        Handle h = handle_;
        handle_ = nullptr;
        return h;
    }

private:
    Handle handle_;
};

/// Base of the awaitables below: records the wait on the running task.
struct TaskWaitAwaiter {
    TaskWait wait;
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<Task::promise_type> h);
    void await_resume() const noexcept {}
};

/// Resume in the next frame's task phase.
struct NextFrame : TaskWaitAwaiter {
    NextFrame() { wait.kind = TaskWait::Kind::NextFrame; }
};
/// Resume once `seconds` of game time (scaled) have passed.
struct WaitSeconds : TaskWaitAwaiter {
    explicit WaitSeconds(float seconds) {
        wait.kind = TaskWait::Kind::GameSeconds;
        wait.seconds = seconds;
    }
};
/// Resume once `seconds` of real time (unscaled) have passed.
struct WaitSecondsRealtime : TaskWaitAwaiter {
    explicit WaitSecondsRealtime(float seconds) {
        wait.kind = TaskWait::Kind::RealSeconds;
        wait.seconds = seconds;
    }
};
/// Resume in the first task phase in which `condition()` is true (checked
/// once per frame, starting with the next frame). Capture Refs, not pointers.
struct WaitUntil : TaskWaitAwaiter {
    explicit WaitUntil(std::function<bool()> condition) {
        wait.kind = TaskWait::Kind::Condition;
        wait.condition = std::move(condition);
    }
};

/// Identifies a started task; default-constructed handles name no task.
struct TaskHandle {
    uint64_t id = 0;
    explicit operator bool() const { return id != 0; }
    bool operator==(const TaskHandle&) const = default;
};

/// Bookkeeping for one started (root) task.
struct TaskEntry {
    static void* operator new(size_t size) { return AllocatePooledBlock(size); }
    static void operator delete(void* entry, size_t size) noexcept { FreePooledBlock(entry, size); }

    uint64_t id = 0;
    Engine* engine = nullptr;
    Task::Handle root;
    std::coroutine_handle<Task::promise_type> leaf;  ///< Innermost running coroutine.
    Ref<Component> owner;
    const Component* ownerKey = nullptr;  ///< Identity for stop-by-owner after owner is gone.
    TaskWait wait;
    bool running = false;
    bool finished = false;
    bool cancelled = false;
    bool failed = false;  ///< The body threw; the task ends without resuming its parents.
};

/// Runs every started task. Owned by the Engine; one per engine.
class TaskScheduler {
public:
    explicit TaskScheduler(Engine& engine) : engine_(engine) {}
    ~TaskScheduler();
    TaskScheduler(const TaskScheduler&) = delete;
    TaskScheduler& operator=(const TaskScheduler&) = delete;

    /// Starts `task` owned by `owner` and runs it to its first wait.
    TaskHandle Start(Component& owner, Task task);
    /// Stops one task; no effect if it already ended.
    void Stop(TaskHandle handle);
    /// Stops every task owned by `owner`.
    void StopAll(const Component& owner);
    /// True while the task has not ended.
    bool IsRunning(TaskHandle handle) const;
    /// Number of live tasks (for tests and diagnostics).
    size_t count() const;

    /// Task phase of a frame: resumes every task whose wait is over.
    void Tick();
    /// Destroys every task (engine shutdown).
    void Clear();

private:
    void Resume(TaskEntry& e);
    bool Ready(const TaskEntry& e) const;
    void Sweep();

    Engine& engine_;
    std::vector<std::unique_ptr<TaskEntry>> entries_;
    std::vector<std::unique_ptr<TaskEntry>> doomed_;  // scratch of Sweep
    uint64_t nextId_ = 1;
    int tickDepth_ = 0;
};

}  // namespace engine
