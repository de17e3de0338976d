// A first-in first-out queue of parameterless actions handed to the main
// thread. Any thread may post; the owner's per-frame step drains it on the
// main thread. The lock guards the queue only: actions run outside it, so
// an action may post more, and those run in the same drain.
#pragma once

#include <deque>
#include <functional>
#include <mutex>

#include "game/ui/callback.h"

class MainThreadQueue {
public:
    /// Appends `action`; an empty one is ignored. Safe from any thread.
    void Post(Callback action);
    /// Runs every queued action in order, including those posted meanwhile.
    /// Main thread only. Returns how many ran.
    int Drain();
    /// Runs queued actions in order while `condition` holds before each one;
    /// the rest stay queued. Main thread only. Returns how many ran.
    int DrainWhile(const std::function<bool()>& condition);
    /// Number of actions waiting.
    size_t size() const;

private:
    mutable std::mutex mutex_;
    std::deque<Callback> actions_;
};
