/*
 * Runs coroutine tasks on behalf of components: a started task gets a heap entry, runs at once to
 * its first wait, and is resumed from Tick when that wait is over. Awaiters write their wait into
 * the entry, and the entry's leaf handle follows control down into nested tasks and back up.
 * Returning, throwing or being stopped just sets flags; Sweep destroys the frame afterwards, and
 * sweeps are put off while tickDepth_ is above zero.
 */
#include "engine/tasks/task.h"

#include <algorithm>
#include <exception>

#include "engine/core/component.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"

namespace engine {

// --- Task ------------------------------------------------------------------

Task& Task::operator=(Task&& o) noexcept {
    // The old frame is destroyed first because this handle is its owner; the self check keeps a
    // self-move from destroying the frame it should keep.
    if (this != &o) {
        if (handle_) handle_.destroy();
        handle_ = o.handle_;
        o.handle_ = nullptr;
    }
    return *this;
}

Task::~Task() {
    if (handle_) handle_.destroy();
}

// The child shares the parent's entry, so its waits are recorded on the same root task, and it
// becomes the leaf that Tick resumes. await_ready has already ruled out an empty or completed
// child.
std::coroutine_handle<> Task::await_suspend(std::coroutine_handle<promise_type> parent) noexcept {
    promise_type& child = handle_.promise();
    child.entry = parent.promise().entry;
    child.continuation = parent;
    if (child.entry) child.entry->leaf = handle_;
    return handle_;  // start the nested task now
}

std::coroutine_handle<> Task::promise_type::FinalAwaiter::await_suspend(
    std::coroutine_handle<promise_type> h) noexcept {
    promise_type& p = h.promise();
    TaskEntry* e = p.entry;
    // A nested task hands control back to its parent. After an exception it does not: the no-op
    // handle returns control to Resume, and the waiting parents are destroyed with the root.
    if (p.continuation && e && !e->failed) {
        e->leaf = p.continuation;
        return p.continuation;
    }
    if (e && !p.continuation) e->finished = true;
    return std::noop_coroutine();
}

// The bare throw raises the current exception again so its type can be sorted out here. It travels
// no further, so a parent task cannot catch what its nested task threw.
void Task::promise_type::unhandled_exception() {
    std::string what = "unknown exception";
    try {
        throw;
    } catch (const std::exception& ex) {
        what = ex.what();
    } catch (...) {
    }
    log::Error("tasks", "A timed task threw and was stopped: {}", what);
    if (entry) {
        entry->failed = true;
        entry->finished = true;
    }
}

void TaskWaitAwaiter::await_suspend(std::coroutine_handle<Task::promise_type> h) {
    TaskEntry* e = h.promise().entry;
    if (!e) return;  // not scheduled: nothing will resume it
    const Time& t = e->engine->time();
    // Durations become absolute times: at game time 10.0, a wait of 0.5 s gives until = 10.5.
    // NextFrame and Condition go by the frame number instead.
    wait.frame = t.frameCount;
    if (wait.kind == TaskWait::Kind::GameSeconds) wait.until = t.time + wait.seconds;
    if (wait.kind == TaskWait::Kind::RealSeconds) wait.until = t.unscaledTime + wait.seconds;
    e->wait = std::move(wait);
}

// --- TaskScheduler ---------------------------------------------------------

TaskScheduler::~TaskScheduler() { Clear(); }

TaskHandle TaskScheduler::Start(Component& owner, Task task) {
    if (!task.valid()) return {};
    GameObject* go = owner.gameObject();
    if (!go || !go->activeInHierarchy()) {
        log::Warning("tasks", "Task not started: object '{}' is inactive",
                     go ? go->name() : std::string("?"));
        return {};
    }
    auto entry = std::make_unique<TaskEntry>();
    entry->id = nextId_++;
    entry->engine = &engine_;
    // From here the entry holds the frame, and destroying the entry does not free it;
    // root.destroy() must be called first.
    entry->root = task.release();
    entry->leaf = entry->root;
    entry->owner = Ref<Component>(&owner);
    entry->ownerKey = &owner;
    entry->root.promise().entry = entry.get();
    TaskEntry& e = *entry;
    entries_.push_back(std::move(entry));
    // Copied before running, since a task that ends without waiting may be swept below, taking e
    // with it. The caller then holds a non-empty handle for which IsRunning is false.
    TaskHandle handle{e.id};
    Resume(e);
    if (tickDepth_ == 0) Sweep();
    return handle;
}

void TaskScheduler::Resume(TaskEntry& e) {
    // Cleared before the resume, because the body records its next wait during that call.
    e.wait = {};
    e.running = true;
    e.leaf.resume();
    e.running = false;
}

bool TaskScheduler::Ready(const TaskEntry& e) const {
    const Time& t = engine_.time();
    // Small tolerance: game time is a sum of float steps.
    constexpr double kEps = 1e-6;
    switch (e.wait.kind) {
        case TaskWait::Kind::None:
            return true;
        case TaskWait::Kind::NextFrame:
            // A wait begun in frame 7 ends in frame 8 at the earliest. Timed waits lack this
            // check, so WaitSeconds{0} begun before the tick can end in the same frame.
            return t.frameCount > e.wait.frame;
        case TaskWait::Kind::GameSeconds:
            return t.time + kEps >= e.wait.until;
        case TaskWait::Kind::RealSeconds:
            return t.unscaledTime + kEps >= e.wait.until;
        case TaskWait::Kind::Condition:
            return t.frameCount > e.wait.frame && (!e.wait.condition || e.wait.condition());
    }
    return true;
}

void TaskScheduler::Tick() {
    ++tickDepth_;
    // Tasks started during this phase have already run to their first wait;
    // the snapshot keeps them from being resumed twice in one frame.
    size_t n = entries_.size();
    for (size_t i = 0; i < n; ++i) {
        // The entry stays put on the heap even if a resumed task starts another and entries_
        // reallocates.
        TaskEntry* e = entries_[i].get();
        if (e->finished || e->cancelled) continue;
        if (!e->owner) {  // owner gone without telling us
            e->cancelled = true;
            continue;
        }
        if (Ready(*e)) Resume(*e);
    }
    --tickDepth_;
    if (tickDepth_ == 0) Sweep();
}

void TaskScheduler::Stop(TaskHandle handle) {
    if (!handle) return;
    for (auto& e : entries_)
        if (e->id == handle.id) e->cancelled = true;
    if (tickDepth_ == 0) Sweep();
}

// The owner's address is compared but never followed, so this also matches tasks whose Ref is
// already empty.
void TaskScheduler::StopAll(const Component& owner) {
    for (auto& e : entries_)
        if (e->ownerKey == &owner) e->cancelled = true;
    if (tickDepth_ == 0) Sweep();
}

bool TaskScheduler::IsRunning(TaskHandle handle) const {
    return std::any_of(entries_.begin(), entries_.end(), [&](const auto& e) {
        return e->id == handle.id && !e->finished && !e->cancelled;
    });
}

size_t TaskScheduler::count() const {
    return static_cast<size_t>(std::count_if(entries_.begin(), entries_.end(), [](const auto& e) {
        return !e->finished && !e->cancelled;
    }));
}

void TaskScheduler::Sweep() {
    // A running task (stopping itself or its caller) is destroyed once
    // control has come back out of it.
    auto dead = [](const std::unique_ptr<TaskEntry>& e) {
        return (e->finished || e->cancelled) && !e->running;
    };
    if (std::none_of(entries_.begin(), entries_.end(), dead)) return;
    // The list is taken out while in use (a nested sweep gets its own) and
    // kept for the next sweep.
    std::vector<std::unique_ptr<TaskEntry>> doomed = std::move(doomed_);
    for (auto& e : entries_)
        if (dead(e)) doomed.push_back(std::move(e));
    // Emptied slots go before any destructor runs, because a Stop called from one reads every
    // entry in the list.
    std::erase_if(entries_, [](const auto& e) { return !e; });
    // Destroying frames runs destructors of locals, which may stop other tasks.
    for (auto& e : doomed) e->root.destroy();
    doomed.clear();
    doomed_ = std::move(doomed);
}

void TaskScheduler::Clear() {
    for (auto& e : entries_) e->cancelled = true;
    ++tickDepth_;
    auto all = std::move(entries_);
    entries_.clear();
    for (auto& e : all)
        if (!e->running) e->root.destroy();
    --tickDepth_;
}

}  // namespace engine
