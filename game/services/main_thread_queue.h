// A first-in first-out queue of parameterless actions handed to the main
// thread. Any thread may post; the owner's per-frame step drains it on the
// main thread. The lock guards the queue only: actions run outside it, so
// an action may post more, and those run in the same drain.
#pragma once

#include <atomic>
#include <deque>
#include <mutex>

#include "game/common/callback.h"

class MainThreadQueue {
public:
    /// Appends `action`; an empty one is ignored. Safe from any thread.
    void Post(Callback action);
    /// Runs every queued action in order, including those posted meanwhile.
    /// Main thread only. Returns how many ran.
    int Drain() {
        return DrainWhile([] { return true; });
    }
    /// Runs queued actions in order while `condition()` holds before each
    /// one; the rest stay queued. `condition` is not asked while nothing
    /// waits. Main thread only. Returns how many ran.
    template <typename Condition>
    int DrainWhile(Condition&& condition) {
        int ran = 0;
        // Most queues are empty most frames: the count answers without the lock.
        while (size() > 0 && condition()) {
            Callback next;
            if (!PopFront(next)) break;
            next();
            ++ran;
        }
        return ran;
    }
    /// Number of actions waiting.
    size_t size() const { return waiting_.load(std::memory_order_acquire); }

private:
    // Moves the first action into `out`; false when there was none.
    bool PopFront(Callback& out);

    std::mutex mutex_;
    std::deque<Callback> actions_;
    // actions_.size(), written under the lock. A post racing with a drain's
    // check runs in the next drain, as it would had it come a moment later.
    std::atomic<size_t> waiting_{0};
};
