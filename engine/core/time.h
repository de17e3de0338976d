// Frame time as game code sees it.
#pragma once

#include <cstdint>

namespace engine {

/// Time of the current frame. Written by the Engine only.
struct Time {
    /// Seconds of game time since the previous frame (scaled by timeScale).
    float deltaTime = 0.0f;
    /// Seconds since the previous frame, ignoring timeScale.
    float unscaledDeltaTime = 0.0f;
    /// Game seconds since the engine started (scaled).
    double time = 0.0;
    /// Real seconds since the engine started.
    double unscaledTime = 0.0;
    /// Multiplier of game time; 0 pauses tweens, tasks and physics.
    float timeScale = 1.0f;
    /// Seconds of game time per physics step.
    float fixedDeltaTime = 1.0f / 60.0f;
    /// Largest unscaled delta a frame accepts (a debugger pause or a stall
    /// does not become a huge jump).
    float maximumDeltaTime = 1.0f / 3.0f;
    /// Frames completed since start; the first frame has frameCount 1 while it runs.
    int64_t frameCount = 0;
    /// True while fixed steps run (FixedUpdate sees fixedDeltaTime as deltaTime).
    bool inFixedStep = false;
};

}  // namespace engine
