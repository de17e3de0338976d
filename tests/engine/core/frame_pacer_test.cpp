// The window loop's pace: what the last frame reported decides whether the
// next one follows at once, at the ambient rate, or only on an event.
#include "engine/core/frame_pacer.h"

#include <gtest/gtest.h>

namespace {

using engine::FramePace;

TEST(FramePacer, PaceFollowsTheStrongestReport) {
    struct Case {
        bool busy, ambient, input;
        FramePace pace;
    };
    const Case cases[] = {
        {false, false, false, FramePace::Idle}, {false, true, false, FramePace::Ambient},
        {true, true, false, FramePace::Busy},   {false, true, true, FramePace::Busy},
        {false, false, true, FramePace::Busy},
    };
    for (const Case& c : cases)
        EXPECT_EQ(engine::PaceOf(c.busy, c.ambient, c.input), c.pace)
            << c.busy << c.ambient << c.input;
}

TEST(FramePacer, WaitsMatchThePace) {
    struct Case {
        FramePace pace;
        double since;
        bool wait;
        int timeoutMs;
        bool frameOnTimeout;
    };
    const Case cases[] = {
        {FramePace::Busy, 0.0, false, 0, false},
        // An ambient frame is due 1/20 s after the last one began.
        {FramePace::Ambient, 0.01, true, 40, true},
        {FramePace::Ambient, 0.2, true, 0, true},
        // Idle: a wait with no event draws nothing.
        {FramePace::Idle, 5.0, true, engine::kIdleWaitMs, false},
    };
    for (const Case& c : cases) {
        const engine::FrameWait w = engine::PlanFrameWait(c.pace, c.since);
        EXPECT_EQ(w.wait, c.wait) << static_cast<int>(c.pace) << " " << c.since;
        EXPECT_EQ(w.timeoutMs, c.timeoutMs) << static_cast<int>(c.pace) << " " << c.since;
        EXPECT_EQ(w.frameOnTimeout, c.frameOnTimeout) << static_cast<int>(c.pace);
    }
}

}  // namespace
