// AdWorker: jobs run on its own thread in the order they fall due, and
// stopping drops what has not run yet. On a driven clock a job runs in the
// advance that reaches its time, and the advance returns only after it ran.
#include "game/services/ad_worker.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

// Notes which jobs ran, in what order and on which thread. Jobs write from the worker's thread
// while the test reads from its own, so every access takes the mutex and the readers return
// copies.
class Journal {
public:
    std::function<void()> Record(std::string name) {
        // The name is captured by value because the job runs after Record has returned.
        return [this, name] {
            std::lock_guard<std::mutex> lock(mutex_);
            order_.push_back(name);
            threads_.push_back(std::this_thread::get_id());
        };
    }
    std::vector<std::string> order() {
        std::lock_guard<std::mutex> lock(mutex_);
        return order_;
    }
    std::vector<std::thread::id> threads() {
        std::lock_guard<std::mutex> lock(mutex_);
        return threads_;
    }

private:
    std::mutex mutex_;
    std::vector<std::string> order_;
    std::vector<std::thread::id> threads_;
};

using Names = std::vector<std::string>;

TEST(AdWorkerTest, OnADrivenClockEachJobRunsInTheAdvanceThatReachesItsTime) {
    auto clock = ServiceClock::Driven();
    AdWorker worker(clock);
    Journal journal;
    // Posted first but due last, so the order checked below can only come from the due times.
    worker.Post(journal.Record("late"), 0.06f);
    worker.Post(journal.Record("first now"));
    worker.Post(journal.Record("second now"));
    worker.Post(journal.Record("soon"), 0.02f);
    EXPECT_TRUE(journal.order().empty()) << "nothing runs until the clock moves";
    EXPECT_TRUE(clock->HasPendingWork());

    // The two jobs without a delay are both due and keep the order in which they were posted.
    clock->Advance(0.01);
    EXPECT_EQ(journal.order(), (Names{"first now", "second now"}));
    // The clock now stands at 0.02 s, exactly the due time of "soon"; reaching the time is enough.
    clock->Advance(0.01);
    EXPECT_EQ(journal.order(), (Names{"first now", "second now", "soon"}));
    clock->Advance(0.039);
    EXPECT_EQ(journal.order().size(), 3u) << "0.059 s is not yet 0.06 s";
    clock->Advance(0.001);
    EXPECT_EQ(journal.order(), (Names{"first now", "second now", "soon", "late"}));
    EXPECT_FALSE(clock->HasPendingWork());
    for (const auto& id : journal.threads()) EXPECT_NE(id, std::this_thread::get_id());
}

TEST(AdWorkerTest, AJobPostedByAJobRunsInTheSameAdvanceWhenItIsDue) {
    auto clock = ServiceClock::Driven();
    AdWorker worker(clock);
    Journal journal;
    worker.Post([&] {
        // Record only builds a job; the second pair of parentheses runs it at once, inside the
        // outer job.
        journal.Record("outer")();
        worker.Post(journal.Record("inner now"));
        // The delay counts from the moment the outer job posts it. That job ran with the clock at
        // 0.5 s, so this one is due at 1.5 s: not yet at 1.49, but after the last advance.
        worker.Post(journal.Record("inner later"), 1.0f);
    });
    clock->Advance(0.5);
    EXPECT_EQ(journal.order(), (Names{"outer", "inner now"}));
    clock->Advance(0.99);
    EXPECT_EQ(journal.order().size(), 2u) << "a second after the outer job ran";
    clock->Advance(0.01);
    EXPECT_EQ(journal.order(), (Names{"outer", "inner now", "inner later"}));
}

TEST(AdWorkerTest, StopDropsPendingJobsAndLaterPosts) {
    auto clock = ServiceClock::Driven();
    AdWorker worker(clock);
    // Atomic because a job that did run would increment it on the worker's thread.
    std::atomic<int> ran{0};
    worker.Post([&] { ++ran; }, 0.5f);
    worker.Stop();
    worker.Post([&] { ++ran; });
    // Goes past the due times of both jobs, so a count of 0 means they were dropped and not merely
    // waiting.
    clock->Advance(1.0);
    EXPECT_EQ(ran.load(), 0);
    EXPECT_FALSE(clock->HasPendingWork());
}

TEST(AdWorkerTest, OnRealTimeJobsRunByThemselvesInDueOrder) {
    AdWorker worker(ServiceClock::Real());
    Journal journal;
    std::promise<void> done;
    worker.Post(journal.Record("later"), 0.02f);
    worker.Post(journal.Record("now"));
    // Due after both recorded jobs. As one thread runs the jobs in due order, the wait below ends
    // only when the journal is complete, without relying on a sleep.
    worker.Post([&] { done.set_value(); }, 0.03f);
    done.get_future().wait();
    EXPECT_EQ(journal.order(), (Names{"now", "later"}));
}

}  // namespace
