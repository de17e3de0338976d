/*
 * Runs delayed jobs on one thread from a map sorted by due time, with mutex_ guarding the queue
 * and the state flags. Post wakes the thread through wake_, and the thread answers a waiting
 * Settle through idle_. With a real clock the thread sleeps until the earliest job is due; with a
 * driven clock it waits for Settle to raise settling_.
 */
#include "game/services/ad_worker.h"

AdWorker::AdWorker(std::shared_ptr<ServiceClock> clock) : clock_(std::move(clock)) {
    if (clock_->driven())
        subscription_ = clock_->Subscribe(
            mutex_, wake_, [this] { Settle(); },
            [this] {
                std::lock_guard<std::mutex> lock(mutex_);
                return !stopping_ && !jobs_.empty();
            });
    thread_ = std::thread([this] { Run(); });
}

AdWorker::~AdWorker() {
    Stop();
    subscription_.Reset();
}

void AdWorker::Post(std::function<void()> job, float delaySeconds) {
    if (!job) return;
    const auto due = clock_->After(std::chrono::duration_cast<ServiceClock::Duration>(
        std::chrono::duration<float>(delaySeconds > 0.0f ? delaySeconds : 0.0f)));
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (stopping_) return;
        jobs_.emplace(due, std::move(job));
    }
    wake_.notify_one();
}

void AdWorker::Stop() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
        jobs_.clear();
    }
    wake_.notify_one();
    idle_.notify_all();
    // A thread cannot join itself, so a job that calls Stop leaves the join to a later call from
    // another thread.
    if (thread_.joinable() && !onWorkerThread()) thread_.join();
}

bool AdWorker::DueJob() const { return !jobs_.empty() && jobs_.begin()->first <= clock_->Now(); }

void AdWorker::Settle() {
    std::unique_lock<std::mutex> lock(mutex_);
    if (stopping_ || !thread_.joinable() || onWorkerThread()) return;
    // Nothing fell due: the frame goes on without a round trip to the worker.
    if (!running_ && !DueJob()) return;
    settling_ = true;
    wake_.notify_one();
    // DueJob is asked again after a job ends, so one posted without delay by a running job still
    // belongs to this settle.
    idle_.wait(lock, [this] { return stopping_ || (!running_ && !DueJob()); });
    settling_ = false;
}

void AdWorker::Run() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        if (stopping_) return;
        if (clock_->driven()) {
            // Jobs run only while the clock settles this worker.
            if (!settling_ || !DueJob()) {
                idle_.notify_all();
                wake_.wait(lock);
                continue;
            }
        } else if (jobs_.empty()) {
            wake_.wait(lock);
            continue;
        } else if (!DueJob()) {
            // Post's notify also ends this wait, so a newly posted earlier job is picked up on the
            // next pass.
            wake_.wait_until(lock, jobs_.begin()->first);
            continue;
        }
        std::function<void()> job = std::move(jobs_.begin()->second);
        jobs_.erase(jobs_.begin());
        running_ = true;
        // Jobs run outside the lock, so they may post more.
        lock.unlock();
        job();
        lock.lock();
        running_ = false;
    }
}
