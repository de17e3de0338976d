// How a window loop waits between frames, decided from what the last frame
// reported, so that nothing is drawn that would look the same:
//   Busy     something moves toward a change (a tween, physics, input, a
//            timed task): the next frame follows at the frame cap;
//   Ambient  only loops move (an idle animation): the next frame waits for
//            an event at most until kAmbientFps says it is due;
//   Idle     nothing moves: wait for an event, and a wait that ends with
//            none draws nothing and waits again.
#pragma once

namespace engine {

enum class FramePace { Busy, Ambient, Idle };

/// What the loop does before its next frame.
struct FrameWait {
    /// False: run the next frame without waiting for events.
    bool wait = false;
    /// Longest wait for an event, in milliseconds.
    int timeoutMs = 0;
    /// Whether a wait that ends without an event still runs a frame.
    bool frameOnTimeout = false;
};

/// The pace of the next frame from the last one's report.
FramePace PaceOf(bool busy, bool ambient, bool hadInput);

/// The wait before the next frame at `pace`, `sinceLastFrame` seconds after
/// the last frame began.
FrameWait PlanFrameWait(FramePace pace, double sinceLastFrame);

/// Frames per second of an ambient-only screen.
inline constexpr float kAmbientFps = 20.0f;
/// Longest single wait of an idle loop (it then checks for a stop request).
inline constexpr int kIdleWaitMs = 250;

}  // namespace engine
