// LevelVerifier: plays levels headless on the virtual clock and checks that
// each one is fair: left alone for `idleSeconds` it decides nothing; its
// hint, drawn as a finger would, wins within `timeLimit`; and a straight
// stroke from the character toward the win zone's centre (as far as the ink
// goes) does not win, unless the level is listed as a teaching level; and
// wherever the character is let go across the stage, its fall is decided.
#pragma once

#include <filesystem>
#include <functional>
#include <iosfwd>
#include <set>
#include <string>
#include <vector>

#include "engine/core/math.h"
#include "engine/core/signal.h"

namespace engine {
class Engine;
}
class GameWatch;
class StrokePlayer;

struct VerifySettings {
    int from = 1;
    /// Last level checked; 0: the last level that exists.
    int to = 0;
    /// Game seconds an attempt may take after its stroke before it counts as undecided.
    float timeLimit = 20.0f;
    /// Game seconds a level is left alone.
    float idleSeconds = 10.0f;
    /// Teaching levels: a straight stroke may win them.
    std::set<int> straightLineExempt;
    /// Drops are tried every `dropSpacing` units across the stage, from x = -dropReach to
    /// dropReach.
    float dropSpacing = 0.5f;
    float dropReach = 5.0f;
    /// Polled between frames; when it returns true the run ends early (a signal).
    std::function<bool()> stopRequested;
};

/// Opens the gameplay screen (when the scene has one) and loads `level`
/// into it; false when there is no GameController or no such level.
bool StartLevelOnStage(int level);
/// The highest n for which "Levels/Level_<n>" exists, counting up from 1.
int LastLevelNumber();

/// Reads the teaching levels from the resource "Settings/verify"
/// ({"straightLineExempt": [1, 2]}); a missing or bad file is reported in `error`.
bool LoadVerifyExemptions(VerifySettings& settings, std::string& error);

/// How one level did.
struct LevelReport {
    int level = 0;
    bool passed = false;
    /// "ok", or what failed ("missing", "hint did not win: lose (Boom)", ...).
    std::string result;
    /// Game seconds from the hint's release to the decision; negative when undecided.
    double decisionTime = -1.0;
    /// Length of the hint path as drawn, and the level's ink budget.
    float pathLength = 0.0f;
    float inkBudget = 0.0f;
    /// What the straight stroke at the goal did ("lose", "undecided", "exempt").
    std::string straight;
};

/// How fast the checks ran (wall clock): every frame, and the frames while a character travels or
/// falls.
struct VerifyTiming {
    long long frames = 0;
    long long runningFrames = 0;
    double wallSeconds = 0.0;
    double runningWallSeconds = 0.0;
    double gameSeconds = 0.0;
};

class LevelVerifier {
public:
    /// Follows the game's level, path and outcome signals while it lives.
    LevelVerifier(engine::Engine& engine, GameWatch& watch, StrokePlayer& strokes);
    ~LevelVerifier();
    LevelVerifier(const LevelVerifier&) = delete;
    LevelVerifier& operator=(const LevelVerifier&) = delete;

    /// Checks settings.from .. settings.to in order; fewer reports when stopped.
    std::vector<LevelReport> Run(const VerifySettings& settings);
    const VerifyTiming& timing() const { return timing_; }
    /// True when the last Run ended early because stopRequested said so.
    bool stopped() const { return stopped_; }

private:
    enum class Outcome { Undecided, Win, Lose };
    struct Attempt {
        Outcome outcome = Outcome::Undecided;
        double decisionTime = -1.0;
        float pathLength = 0.0f;
        std::string loseType;
    };
    /// Loads `level` and runs until it has started; false when it is missing.
    bool Load(int level);
    /// Draws `stroke` (nothing when empty) and runs until decided or `seconds` pass.
    Attempt Play(const std::vector<engine::Vec2>& stroke, float seconds);
    LevelReport Check(int level, const VerifySettings& settings);

    /// One virtual frame, timed.
    void Frame();
    /// Polls settings.stopRequested (once true, stays true).
    bool StopRequested();

    engine::Engine& engine_;
    VerifyTiming timing_;
    std::function<bool()> stopRequested_;
    bool stopped_ = false;
    GameWatch& watch_;
    StrokePlayer& strokes_;
    engine::ConnectionList connections_;
    /// The attempt in progress, filled in by the signals.
    Attempt attempt_;
    double releasedAt_ = 0.0;
    /// Between a path's release and the decision.
    bool running_ = false;
};

/// The table: level, result, decision time, path length / ink, what a straight stroke did.
void PrintVerifyTable(const std::vector<LevelReport>& reports, std::ostream& out);
/// Frames per second overall and while characters run, and the speed-up over real time.
void PrintVerifyTiming(const VerifyTiming& timing, std::ostream& out);
