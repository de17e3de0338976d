/*
 * Turns the last frame's report into a pace, where busy work or input outranks ambient motion, and
 * the pace into a wait.
 */
#include "engine/core/frame_pacer.h"

#include <algorithm>
#include <cmath>

namespace engine {

FramePace PaceOf(bool busy, bool ambient, bool hadInput) {
    if (busy || hadInput) return FramePace::Busy;
    return ambient ? FramePace::Ambient : FramePace::Idle;
}

FrameWait PlanFrameWait(FramePace pace, double sinceLastFrame) {
    switch (pace) {
        case FramePace::Busy:
            return {};
        case FramePace::Ambient: {
            // A 20 fps period is 50 ms: 30 ms after the last frame began, 20 ms are left; after 60
            // ms the wait is 0.
            const double left = 1.0 / kAmbientFps - sinceLastFrame;
            return {true, std::max(0, static_cast<int>(std::lround(left * 1000.0))), true};
        }
        case FramePace::Idle:
            return {true, kIdleWaitMs, false};
    }
    return {};
}

}  // namespace engine
