// Log listeners and threads: a line logged on another thread never reaches a
// listener after RemoveListener has returned, so its owner may be freed
// right away (the trace writer and log::Capture are, at the end of a run or
// a test, while worker threads still log).
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "engine/core/log.h"

namespace {

namespace log = engine::log;

// The first listener holds the logging thread inside its dispatch until
// released, after the thread has taken its copy of the listener list.
struct Gate {
    std::mutex mutex;
    std::condition_variable changed;
    bool entered = false;
    bool released = false;

    static void Hold(const log::Entry& entry, void* user) {
        if (entry.subsystem != "gate") return;
        auto* gate = static_cast<Gate*>(user);
        std::unique_lock lock(gate->mutex);
        gate->entered = true;
        gate->changed.notify_all();
        gate->changed.wait(lock, [gate] { return gate->released; });
    }
};

// Stands for an owner that is freed once its listener is removed.
struct Owner {
    std::atomic<bool> freed{false};
    std::atomic<int> callsAfterFree{0};

    static void OnLine(const log::Entry& entry, void* user) {
        auto* owner = static_cast<Owner*>(user);
        if (entry.subsystem == "gate" && owner->freed) ++owner->callsAfterFree;
    }
};

TEST(LogListenerTest, RemovalWaitsForALineAlreadyBeingHandedOut) {
    Gate gate;
    Owner owner;
    const int gateId = log::AddListener(&Gate::Hold, &gate);
    const int ownerId = log::AddListener(&Owner::OnLine, &owner);

    std::thread logging([] { log::Error("gate", "a worker's line"); });
    {
        std::unique_lock lock(gate.mutex);
        gate.changed.wait(lock, [&] { return gate.entered; });
    }
    // The worker is inside its dispatch, holding a copy that still lists the owner.
    std::atomic<bool> removed{false};
    std::thread removing([&] {
        log::RemoveListener(ownerId);
        removed = true;
        owner.freed = true;
    });
    // A removal that returns now, with the line still on its way, is the
    // fault; one that waits is released after a while. Load can only make
    // a faulty removal look slow, never a sound one look faulty.
    for (int i = 0; i < 100 && !removed; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    {
        std::lock_guard lock(gate.mutex);
        gate.released = true;
    }
    gate.changed.notify_all();
    logging.join();
    removing.join();
    log::RemoveListener(gateId);

    EXPECT_EQ(owner.callsAfterFree, 0) << "the listener was called after its removal returned";
}

// A listener may remove itself (or another) while a line is handed to it.
struct SelfRemover {
    int id = 0;
    int calls = 0;
    static void OnLine(const log::Entry& entry, void* user) {
        if (entry.subsystem != "self") return;
        auto* self = static_cast<SelfRemover*>(user);
        ++self->calls;
        log::RemoveListener(self->id);
    }
};

TEST(LogListenerTest, AListenerCanRemoveItselfWhileCalled) {
    SelfRemover remover;
    remover.id = log::AddListener(&SelfRemover::OnLine, &remover);
    log::Error("self", "first");
    log::Error("self", "second");
    EXPECT_EQ(remover.calls, 1);
}

}  // namespace
