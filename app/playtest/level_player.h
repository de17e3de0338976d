// LevelPlayer: plays attempts at the level on stage as a person would, on
// the virtual clock: load the level, wait, press at the character, move
// the finger one position per frame, hold, let go, and follow the game's
// signals until the attempt is decided. Every check of the verifier is a
// series of such attempts.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/core/math.h"
#include "engine/core/signal.h"

namespace engine {
class Engine;
}
class StrokePlayer;

namespace playtest {

/// How fast the checks ran (wall clock): every frame, and the frames while a
/// character travels or falls.
struct Timing {
    long long frames = 0;
    long long runningFrames = 0;
    double wallSeconds = 0.0;
    double runningWallSeconds = 0.0;
    double gameSeconds = 0.0;
    Timing& operator+=(const Timing& o);
    Timing& operator-=(const Timing& o);
};

enum class Outcome { Undecided, Win, Lose };

struct Attempt {
    Outcome outcome = Outcome::Undecided;
    /// Game seconds from the release (or the start of the wait) to the decision; -1 undecided.
    double decisionTime = -1.0;
    /// The path as the game took it; 0 when nothing was released.
    float pathLength = 0.0f;
    std::string loseType;
};

/// How one attempt is played.
struct Gesture {
    /// Finger positions, one per frame; fewer than two: the level is left alone.
    std::vector<engine::Vec2> finger;
    /// Seconds from the level's start to the press.
    float delay = 0.0f;
    /// Seconds the finger stays down at the end of the stroke before it lifts.
    float hold = 0.0f;
    /// Seconds after the release (or the wait) before the attempt counts as undecided.
    float limit = 20.0f;
};

class LevelPlayer {
public:
    /// Follows the game's level, path and outcome signals while it lives.
    LevelPlayer(engine::Engine& engine, StrokePlayer& strokes);
    ~LevelPlayer();
    LevelPlayer(const LevelPlayer&) = delete;
    LevelPlayer& operator=(const LevelPlayer&) = delete;

    void SetStopRequest(std::function<bool()> stop) { stopRequest_ = std::move(stop); }
    /// True once the stop request said so (it is asked between frames).
    bool StopRequested();

    /// Puts `level` on stage fresh and runs the frame it starts in; false when it is missing.
    bool Load(int level);
    /// Plays `gesture` on the level on stage. `eachFrame`, when set, runs after every frame.
    Attempt Play(const Gesture& gesture, const std::function<void()>& eachFrame = {});
    /// Seconds of game time of one frame.
    float frameSeconds() const;

    const Timing& timing() const { return timing_; }
    void Frame();

private:
    engine::Engine& engine_;
    StrokePlayer& strokes_;
    std::function<bool()> stopRequest_;
    bool stopped_ = false;
    Timing timing_;
    engine::ConnectionList connections_;
    /// The attempt in progress, filled in by the signals.
    Attempt attempt_;
    double releasedAt_ = 0.0;
    /// Between a path's release and the decision.
    bool running_ = false;
};

}  // namespace playtest
