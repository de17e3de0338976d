// Real-time frame pacing for window loops: holds a frame-rate cap with a
// real wait (the loop never spins).
#pragma once

#include <chrono>

namespace engine {

class FrameClock {
public:
    /// `maxFps` of 0 or less means uncapped.
    explicit FrameClock(float maxFps = 60.0f);
    /// Sleeps until the next frame is due and returns the real seconds since
    /// the previous call (the first call returns one frame's worth).
    float WaitNextFrame();
    void SetMaxFps(float maxFps);
    /// Forgets the previous frame (after an idle wait), so the next delta is one frame.
    void Reset() { first_ = true; }
    float maxFps() const { return maxFps_; }

private:
    using Clock = std::chrono::steady_clock;
    float maxFps_;
    Clock::time_point last_;
    Clock::time_point nextDue_;
    bool first_ = true;
};

}  // namespace engine
