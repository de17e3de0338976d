/*
 * Paces frames against a running due time and returns the seconds between calls, sleep included.
 * The first call has no earlier time, so it returns a nominal step without waiting.
 */
#include "engine/core/clock.h"

#include <thread>

namespace engine {

FrameClock::FrameClock(float maxFps) : maxFps_(maxFps) {}

void FrameClock::SetMaxFps(float maxFps) { maxFps_ = maxFps; }

float FrameClock::WaitNextFrame() {
    auto now = Clock::now();
    if (first_) {
        first_ = false;
        last_ = now;
        nextDue_ = now;
        return maxFps_ > 0 ? 1.0f / maxFps_ : 1.0f / 60.0f;
    }
    if (maxFps_ > 0) {
        auto period = std::chrono::duration_cast<Clock::duration>(
            std::chrono::duration<double>(1.0 / maxFps_));
        // Counted from the last due time, not from now, so late wakes don't add up.
        nextDue_ += period;
        // Fell far behind (a stall): restart the schedule instead of bursting.
        if (nextDue_ < now - period) nextDue_ = now;
        if (nextDue_ > now) std::this_thread::sleep_until(nextDue_);
        now = Clock::now();
    }
    float dt = std::chrono::duration<float>(now - last_).count();
    last_ = now;
    return dt;
}

}  // namespace engine
