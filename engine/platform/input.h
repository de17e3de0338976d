// One pointer: the primary touch or the left mouse button, in screen pixels
// (origin top-left, y down). Sources (SDL events, a scripted replay) queue
// pointer events; the Input system applies them at the start of each frame,
// so game code sees a stable state for the whole frame.
#pragma once

#include <memory>
#include <vector>

#include "engine/core/math.h"
#include "engine/core/signal.h"
#include "engine/core/system.h"

namespace engine {

class Engine;
class Input;

/// Something that feeds pointer events into Input once per frame.
class PointerSource {
public:
    virtual ~PointerSource() = default;
    /// Called at the start of every frame, before the state is latched.
    virtual void Poll(Input& input, Engine& engine) = 0;
    /// True while the source still has events to deliver (scripts).
    virtual bool HasPending() const { return false; }
};

/// What one pointer event did.
enum class PointerEventKind { Press, Move, Release };

class Input final : public System {
public:
    /// System order: first thing in the frame.
    static constexpr int kSystemOrder = -100;

    /// The Input of the current engine; null (a contract failure, logged)
    /// without an engine or when the engine was built without one.
    static Input* Get();
    /// The Input of `engine`, added if it has none (where the engine is built).
    static Input& Of(Engine& engine);

    explicit Input(Engine& engine) : engine_(engine) {}

    // --- State for the current frame ---
    /// Pointer position in screen pixels (last known, also while not held).
    Vec2 pointerPosition() const { return position_; }
    /// The pointer went down during this frame.
    bool pointerDown() const { return down_; }
    /// The pointer is held (includes the frame it went down).
    bool pointerHeld() const { return held_; }
    /// The pointer went up during this frame.
    bool pointerUp() const { return up_; }
    /// True when any pointer event arrived this frame (for idle detection).
    bool hadEventThisFrame() const { return hadEvent_; }

    // --- Event queue, filled by sources (or tests) between frames ---
    void QueuePress(Vec2 screen);
    void QueueMove(Vec2 screen);
    void QueueRelease(Vec2 screen);

    void AddSource(std::unique_ptr<PointerSource> source);
    /// True while any source has events left to deliver.
    bool AnySourcePending() const;

    /// Raised for every pointer event as it is applied at the start of a frame,
    /// in order, whatever queued it (a recording observes the run through it).
    Signal<PointerEventKind, Vec2> eventApplied;

    void BeginFrame() override;
    bool IsBusy() const override { return held_ || AnySourcePending(); }

private:
    using Kind = PointerEventKind;
    struct Event {
        Kind kind;
        Vec2 position;
    };

    Engine& engine_;
    std::vector<std::unique_ptr<PointerSource>> sources_;
    std::vector<Event> queue_;
    Vec2 position_{};
    bool down_ = false, held_ = false, up_ = false, hadEvent_ = false;
};

}  // namespace engine
