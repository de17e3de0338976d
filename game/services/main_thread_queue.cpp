#include "game/services/main_thread_queue.h"

void MainThreadQueue::Post(Callback action) {
    if (!action) return;
    std::lock_guard<std::mutex> lock(mutex_);
    actions_.push_back(std::move(action));
}

int MainThreadQueue::Drain() {
    return DrainWhile([] { return true; });
}

int MainThreadQueue::DrainWhile(const std::function<bool()>& condition) {
    int ran = 0;
    while (condition()) {
        Callback next;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (actions_.empty()) return ran;
            next = std::move(actions_.front());
            actions_.pop_front();
        }
        next();
        ++ran;
    }
    return ran;
}

size_t MainThreadQueue::size() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return actions_.size();
}
