// LevelVerifier: plays levels headless on the virtual clock as a person
// would and checks that each one is fair and its own puzzle:
//   - left alone for `idleSeconds` it decides nothing (and shows whether
//     anything in it moves by itself, and what of it leaves the display);
//   - its hint, drawn after a reading delay at a finger's pace, held and
//     let go at moments swept over several seconds, wins often enough
//     (app/playtest/release_sweep.h);
//   - no lazy stroke wins it, and every drop is decided
//     (app/playtest/shortcut_fan.h);
//   - at its start every visible part lies on the 9:16 display, and the
//     character, its swing item and the goal clear the gameplay screen's
//     title and button bands, with the skin in use and with each other
//     skin of "skins" (a fresh start each, no playtests);
//   - its start, goal and route differ from the other levels'
//     (app/playtest/variety.h).
// The rules and their figures come from "Settings/verify" (app/verify_settings.h).
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

#include "app/playtest/level_player.h"
#include "app/playtest/level_report.h"
#include "app/playtest/variety.h"
#include "app/verify_settings.h"

namespace engine {
class Engine;
}
class GameWatch;
class Level;
class StrokePlayer;

/// Opens the gameplay screen (when the scene has one) and loads `level`
/// into it; false when there is no GameController or no such level.
bool StartLevelOnStage(int level);
/// The highest n for which "Levels/Level_<n>" exists, counting up from 1.
int LastLevelNumber();

using VerifyTiming = playtest::Timing;

/// A whole run: the reports of the levels checked, the facts of every
/// level, and the range rules over them.
struct VerifyRun {
    /// The levels from..to, checked.
    std::vector<LevelReport> checked;
    /// Every level from 1 to the last (the checked ones as in `checked`).
    std::vector<LevelReport> all;
    std::vector<playtest::RangeReport> ranges;
    bool stopped = false;
    bool Passed() const;
};

/// Compares the routes of `run.all`, judges each level and the ranges, and
/// copies the judged reports into `run.checked` (levels from..to).
void FinishRun(VerifyRun& run, const VerifySettings& settings, int from, int to);

class LevelVerifier {
public:
    LevelVerifier(engine::Engine& engine, GameWatch& watch, StrokePlayer& strokes);
    ~LevelVerifier();
    LevelVerifier(const LevelVerifier&) = delete;
    LevelVerifier& operator=(const LevelVerifier&) = delete;

    /// Checks settings.from .. settings.to in order and reads the facts of
    /// every other level; fewer reports when stopped.
    std::vector<LevelReport> Run(const VerifySettings& settings);
    /// The whole last Run, ranges included.
    const VerifyRun& lastRun() const { return run_; }
    /// One level: every check, or its facts only (unjudged).
    LevelReport Check(int level, const VerifySettings& settings, bool factsOnly);

    const VerifyTiming& timing() const { return player_.timing(); }
    /// True when the last Run ended early because stopRequested said so.
    bool stopped() const { return run_.stopped; }

private:
    /// The display and screen-band rules on `level` as it starts, into `report`.
    void LookAtStart(Level& level, const playtest::ViewRect& display,
                     const playtest::ViewRect& free, LevelReport& report);

    GameWatch& watch_;
    StrokePlayer& strokes_;
    playtest::LevelPlayer player_;
    VerifyRun run_;
};

/// The tables of a run: play (release windows, lazy strokes), variety
/// (placement, ink, nearest route, mechanics), what each level breaks, the
/// range rules, and the summary line with the shares.
void PrintVerifyReport(const VerifyRun& run, const VerifySettings& settings, std::ostream& out);
/// The play table only (the editor and the tests show it).
void PrintVerifyTable(const std::vector<LevelReport>& reports, std::ostream& out);
/// Frames per second overall and while characters run, and the speed-up over real time.
void PrintVerifyTiming(const VerifyTiming& timing, std::ostream& out);
