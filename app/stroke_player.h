// StrokePlayer: a pointer source that draws whole strokes given in world
// units: a press at the first point, one move per frame through every point,
// and a release at the last. The "draw_hint" script action and the level
// verifier drive the game through it, so they go through the same drawing
// step as a finger would.
#pragma once

#include <deque>
#include <vector>

#include "engine/core/math.h"
#include "engine/platform/input.h"

class StrokePlayer final : public engine::PointerSource {
public:
    /// Queues a stroke; strokes play one after another. Fewer than two points
    /// are ignored. Without `release` the finger stays down at the last point
    /// until Release().
    void Play(std::vector<engine::Vec2> worldPoints, bool release = true);
    /// Lifts a finger held down by Play(points, false) (in the next frame).
    void Release();
    /// True while a stroke is queued or being drawn.
    bool HasPending() const override { return !events_.empty(); }
    /// Queues this frame's event, turned into pixels by the main camera.
    void Poll(engine::Input& input, engine::Engine& engine) override;

private:
    enum class Kind { Press, Move, Release };
    struct Event {
        Kind kind;
        engine::Vec2 world;
    };
    std::deque<Event> events_;
    /// Where a finger left down rests.
    engine::Vec2 held_;
};

/// Points from `from` toward `to`, every `step` units, at most `maxLength`
/// long (both ends included when in reach).
std::vector<engine::Vec2> StraightStroke(engine::Vec2 from, engine::Vec2 to, float maxLength,
                                         float step = 0.15f);
