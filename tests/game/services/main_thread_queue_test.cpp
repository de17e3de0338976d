// The main-thread queue: first in, first out; actions posted while it drains
// run in that same drain; posts from other threads all arrive in their order.
#include "game/services/main_thread_queue.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace {

// Each action leaves a mark in a string or a vector, so the order in which a MainThreadQueue runs
// its actions can be compared with the order of posting. Posting only stores an action; it runs on
// the thread that calls Drain or DrainWhile, and both return how many they ran.
TEST(MainThreadQueue, DrainsInPostOrderIncludingActionsPostedMeanwhile) {
    MainThreadQueue queue;
    std::string ran;
    queue.Post([&] {
        ran += 'a';
        queue.Post([&] {
            ran += 'd';
            queue.Post([&] { ran += 'e'; });
        });
    });
    queue.Post([&] { ran += 'b'; });
    queue.Post(nullptr);  // ignored
    queue.Post([&] { ran += 'c'; });
    EXPECT_EQ(queue.size(), 3u);

    // Three queued actions become five: a puts d behind b and c, and d then puts e behind itself.
    EXPECT_EQ(queue.Drain(), 5);
    EXPECT_EQ(ran, "abcde");
    EXPECT_EQ(queue.size(), 0u);
    EXPECT_EQ(queue.Drain(), 0);
}

TEST(MainThreadQueue, DrainWhileStopsWhenTheConditionFailsAndKeepsTheRest) {
    MainThreadQueue queue;
    std::string ran;
    for (char c : std::string("abc")) queue.Post([&ran, c] { ran += c; });
    // The condition is asked before each action: it holds at lengths 0 and 1 and fails at 2, so c
    // stays queued.
    EXPECT_EQ(queue.DrainWhile([&] { return ran.size() < 2; }), 2);
    EXPECT_EQ(ran, "ab");
    EXPECT_EQ(queue.size(), 1u);
    EXPECT_EQ(queue.DrainWhile([] { return false; }), 0);
    EXPECT_EQ(queue.Drain(), 1);
    EXPECT_EQ(ran, "abc");
    EXPECT_EQ(queue.size(), 0u);
}

TEST(MainThreadQueue, PostsFromOtherThreadsAllArriveInTheirOrder) {
    MainThreadQueue queue;
    constexpr int kThreads = 4, kPosts = 200;
    std::vector<std::vector<int>> seen(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            // The actions run in the Drain after the joins, so seen needs no lock.
            for (int i = 0; i < kPosts; ++i) queue.Post([&seen, t, i] { seen[t].push_back(i); });
        });
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(queue.Drain(), kThreads * kPosts);
    for (int t = 0; t < kThreads; ++t) {
        ASSERT_EQ(seen[t].size(), static_cast<size_t>(kPosts));
        for (int i = 0; i < kPosts; ++i) EXPECT_EQ(seen[t][i], i);
    }
}

}  // namespace
