/*
 * Moves actions in and out of the deque under the mutex and republishes its size after each
 * change, so that size() can answer without the lock.
 */
#include "game/services/main_thread_queue.h"

void MainThreadQueue::Post(Callback action) {
    if (!action) return;
    std::lock_guard<std::mutex> lock(mutex_);
    actions_.push_back(std::move(action));
    waiting_.store(actions_.size(), std::memory_order_release);
}

bool MainThreadQueue::PopFront(Callback& out) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (actions_.empty()) return false;
    out = std::move(actions_.front());
    actions_.pop_front();
    waiting_.store(actions_.size(), std::memory_order_release);
    return true;
}
