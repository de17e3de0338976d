// Engine systems: per-frame services (physics, tweens, input, rendering)
// that the Engine calls at fixed points of the frame. A system that keeps
// references to scene objects holds them as Refs.
#pragma once

namespace engine {

class System {
public:
    virtual ~System() = default;
    /// Before anything else in the frame (input polling, audio clocks).
    virtual void BeginFrame() {}
    /// Once per fixed step, after components' FixedUpdate. `dt` in seconds.
    virtual void FixedStep(float /*dt*/) {}
    /// After components' Update and timed tasks (tweens, delayed calls).
    virtual void Update() {}
    /// After components' LateUpdate.
    virtual void LateUpdate() {}
    /// After deferred destroys: draw the frame.
    virtual void Render() {}
    /// True while the system has work that needs frames (an animation, a
    /// tween); lets a window loop sleep when nothing moves.
    virtual bool IsBusy() const { return false; }
    /// True while the picture changes only by loops with nothing ahead (an
    /// idle animation): no state waits on those frames, so a window may draw
    /// them at a lower rate.
    virtual bool IsAmbient() const { return false; }
};

}  // namespace engine
