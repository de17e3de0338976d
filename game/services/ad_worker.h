// AdWorker: one thread that runs jobs in the order they fall due, each
// after a delay in real seconds. The local ad networks call back from it,
// as a phone ad SDK calls back from threads of its own. Stop (and the
// destructor) drops the jobs not yet run and joins the thread.
#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <thread>

class AdWorker {
public:
    AdWorker();
    ~AdWorker();
    AdWorker(const AdWorker&) = delete;
    AdWorker& operator=(const AdWorker&) = delete;

    /// Runs `job` on the worker after `delaySeconds`; jobs due at the same
    /// time run in the order posted. Ignored once stopped. Any thread.
    void Post(std::function<void()> job, float delaySeconds = 0.0f);
    void Stop();
    bool onWorkerThread() const { return std::this_thread::get_id() == thread_.get_id(); }

private:
    using Clock = std::chrono::steady_clock;
    void Run();

    std::mutex mutex_;
    std::condition_variable wake_;
    std::multimap<Clock::time_point, std::function<void()>> jobs_;  // guarded by mutex_
    bool stopping_ = false;                                         // guarded by mutex_
    std::thread thread_;
};
