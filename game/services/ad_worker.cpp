/*
 * Runs delayed jobs on one thread: Post files a job under its due time, Run sleeps until the
 * earliest is due, and Stop clears the rest and ends the loop.
 */
#include "game/services/ad_worker.h"

// thread_ is declared last, so the mutex, queue and flag exist before Run touches them.
AdWorker::AdWorker() : thread_([this] { Run(); }) {}

AdWorker::~AdWorker() { Stop(); }

void AdWorker::Post(std::function<void()> job, float delaySeconds) {
    if (!job) return;
    const auto due = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                        std::chrono::duration<float>(delaySeconds));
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
    // A job may call Stop, and a thread cannot join itself.
    if (thread_.joinable() && !onWorkerThread()) thread_.join();
}

void AdWorker::Run() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        if (stopping_) return;
        if (jobs_.empty()) {
            wake_.wait(lock);
            continue;
        }
        const auto due = jobs_.begin()->first;
        if (Clock::now() < due) {
            // Looping re-reads the queue, since an earlier job may have arrived.
            wake_.wait_until(lock, due);
            continue;
        }
        std::function<void()> job = std::move(jobs_.begin()->second);
        jobs_.erase(jobs_.begin());
        // Jobs run outside the lock, so they may post more.
        lock.unlock();
        job();
        lock.lock();
    }
}
