// AdWorker: jobs run on its own thread in the order they fall due, and
// stopping drops what has not run yet.
#include "game/services/ad_worker.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

// Checks ordering, stopping and posting from inside a job. Jobs report through a mutex-guarded
// list, an atomic counter or a promise, since they run on another thread than the checks. Waits on
// a promise are capped at five seconds, so a lost job fails the test instead of hanging it.
TEST(AdWorkerTest, RunsJobsByDueTimeAndSameTimeJobsInPostOrderOnItsThread) {
    AdWorker worker;
    std::mutex mutex;
    std::vector<std::string> order;
    std::vector<std::thread::id> threads;
    std::promise<void> done;
    auto record = [&](std::string name) {
        return [&, name] {
            std::lock_guard<std::mutex> lock(mutex);
            order.push_back(name);
            threads.push_back(std::this_thread::get_id());
        };
    };
    worker.Post(record("late"), 0.06f);
    worker.Post(record("first now"));
    worker.Post(record("second now"));
    worker.Post(record("soon"), 0.02f);
    // At 0.08 s this job falls due after the one at 0.06 s, so its promise means the four recorded
    // jobs have run.
    worker.Post([&] { done.set_value(); }, 0.08f);
    ASSERT_EQ(done.get_future().wait_for(std::chrono::seconds(5)), std::future_status::ready);
    std::lock_guard<std::mutex> lock(mutex);
    EXPECT_EQ(order, (std::vector<std::string>{"first now", "second now", "soon", "late"}));
    for (const auto& id : threads) EXPECT_NE(id, std::this_thread::get_id());
}

TEST(AdWorkerTest, StopDropsPendingJobsAndLaterPosts) {
    AdWorker worker;
    std::atomic<int> ran{0};
    // Half a second leaves this job still pending when Stop is called.
    worker.Post([&] { ++ran; }, 0.5f);
    worker.Stop();
    worker.Post([&] { ++ran; });
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(ran.load(), 0);
}

TEST(AdWorkerTest, AJobMayPostAnother) {
    AdWorker worker;
    std::promise<void> done;
    // The inner job is posted from the worker's own thread.
    worker.Post([&] { worker.Post([&] { done.set_value(); }); });
    EXPECT_EQ(done.get_future().wait_for(std::chrono::seconds(5)), std::future_status::ready);
}

}  // namespace
