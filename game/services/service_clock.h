// ServiceClock: the time the services' worker threads wait on (the local ad
// networks' latencies, retry and back-off delays, the gap between push polls).
//
// Real time in windowed play. Everywhere else (headless runs, replays,
// recordings, tests) the clock is driven: it stands still until the engine's
// frames advance it by their unscaled delta (ServiceClockStep, added to an
// engine by the first service that waits on the clock), so a delay of 0.5 s
// ends in the same frame whatever the machine's speed. Workers whose jobs
// only compute (AdWorker) are also settled on every advance: the jobs that
// fell due have run, on their own thread, before the frame goes on, so their
// answers reach the main thread at the same game moment every run. Workers
// that wait on the network are only woken; their answers come when the
// network gives them.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace engine {
class Engine;
}

class ServiceClock {
public:
    using Duration = std::chrono::steady_clock::duration;
    using TimePoint = std::chrono::steady_clock::time_point;

    /// Real (steady) time.
    static std::shared_ptr<ServiceClock> Real();
    /// Time that moves only through Advance, from 0.
    static std::shared_ptr<ServiceClock> Driven();

    ~ServiceClock();
    ServiceClock(const ServiceClock&) = delete;
    ServiceClock& operator=(const ServiceClock&) = delete;

    bool driven() const { return driven_; }
    TimePoint Now() const;
    TimePoint After(Duration delay) const { return Now() + delay; }

    /// Moves a driven clock on by `by` (0 included; ignored on a real clock),
    /// wakes every waiter and settles the workers that asked to be. Main thread.
    void Advance(Duration by);
    void Advance(double seconds);

    /// A worker's registration: its mutex and condition variable, notified
    /// when driven time moves, and optionally a settle step run after each
    /// advance (it returns once the worker has done what fell due) with a
    /// question whether it holds work for later. Ends with the object;
    /// register and end it on the thread that advances the clock.
    class Subscription {
    public:
        Subscription() = default;
        ~Subscription() { Reset(); }
        Subscription(Subscription&& other) noexcept { *this = std::move(other); }
        Subscription& operator=(Subscription&& other) noexcept;
        void Reset();

    private:
        friend class ServiceClock;
        ServiceClock* clock_ = nullptr;
        uint64_t id_ = 0;
    };
    Subscription Subscribe(std::mutex& mutex, std::condition_variable& wake,
                           std::function<void()> settle = {}, std::function<bool()> hasWork = {});

    /// Waits on `wake` (with `lock` of the subscribed mutex held) until
    /// `done()` holds or this clock reaches `due`; true when `done()` held.
    template <typename Done>
    bool WaitUntil(std::unique_lock<std::mutex>& lock, std::condition_variable& wake, TimePoint due,
                   Done done) {
        if (!driven_) return wake.wait_until(lock, due, done);
        wake.wait(lock, [&] { return done() || Now() >= due; });
        return done();
    }

    /// True while a settled worker has a job waiting for a later time (a
    /// window keeps drawing frames until it has run).
    bool HasPendingWork() const;

private:
    explicit ServiceClock(bool driven) : driven_(driven) {}
    void Unsubscribe(uint64_t id);

    struct Entry {
        uint64_t id;
        std::mutex* mutex;
        std::condition_variable* wake;
        std::function<void()> settle;
        std::function<bool()> hasWork;
    };
    const bool driven_;
    std::atomic<int64_t> nowNs_{0};
    mutable std::mutex mutex_;
    std::vector<Entry> entries_;  // guarded by mutex_
    uint64_t nextId_ = 1;         // guarded by mutex_
};

/// The services' clock of the current context (ServicesEnvironment::clock,
/// a driven one unless the app chose real time). For a driven clock, makes
/// sure `engine` advances it every frame.
std::shared_ptr<ServiceClock> ServiceClockFor(engine::Engine& engine);
