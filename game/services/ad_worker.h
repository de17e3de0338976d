// AdWorker: one thread that runs jobs in the order they fall due, each
// after a delay on the services' clock. The local ad networks call back from
// it, as a phone ad SDK calls back from threads of its own. On a real clock a
// job runs when its time comes; on a driven clock (see service_clock.h) jobs
// run only while the clock settles the worker after an advance, so they run
// at the same frame every run. Stop (and the destructor) drops the jobs not
// yet run and joins the thread.
#pragma once

#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

#include "game/services/service_clock.h"

class AdWorker {
public:
    explicit AdWorker(std::shared_ptr<ServiceClock> clock);
    ~AdWorker();
    AdWorker(const AdWorker&) = delete;
    AdWorker& operator=(const AdWorker&) = delete;

    /// Runs `job` on the worker after `delaySeconds`; jobs due at the same
    /// time run in the order posted. Ignored once stopped. Any thread.
    void Post(std::function<void()> job, float delaySeconds = 0.0f);
    void Stop();
    bool onWorkerThread() const { return std::this_thread::get_id() == thread_.get_id(); }

private:
    using TimePoint = ServiceClock::TimePoint;
    void Run();
    /// Driven clock: lets the thread run every job now due and waits until it has.
    void Settle();
    bool DueJob() const;  // with mutex_ held

    std::shared_ptr<ServiceClock> clock_;
    std::mutex mutex_;
    std::condition_variable wake_, idle_;
    std::multimap<TimePoint, std::function<void()>> jobs_;  // guarded by mutex_
    bool stopping_ = false;                                 // guarded by mutex_
    bool settling_ = false;                                 // guarded by mutex_
    bool running_ = false;                                  // guarded by mutex_
    ServiceClock::Subscription subscription_;
    std::thread thread_;
};
