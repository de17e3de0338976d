// Lazy strokes: what a player tries before reading a level. A straight
// stroke at the goal, a tap, drops along the stage (a short stroke sideways,
// then let go), and a fan of straight strokes from the character every few
// degrees at several lengths up to the ink budget, each clipped where a
// finger leaves the display, for the tallest and the widest display.
#pragma once

#include <string>
#include <vector>

#include "app/playtest/finger.h"
#include "app/playtest/level_player.h"

struct PlaytestRules;
struct VerifySettings;

namespace playtest {

struct LevelFacts;

struct ShortcutResult {
    /// Strokes tried (after dropping the ones that end where another does).
    int tried = 0;
    /// The first lazy stroke that wins, as "fan 35° on 3:4" or "drop at x 1.5"; empty if none.
    std::string winner;
    /// Its ink as the game took it.
    float winnerInk = 0.0f;
    /// A drop whose fall is never decided ("a fall from x 1.5 stays undecided"), or empty.
    std::string undecidedDrop;
};

/// One display shape the fan is clipped to.
struct FanDisplay {
    std::string name;  ///< "9:19.5"
    ViewRect view;
};

/// The views of `rules.fanDisplays` around the main camera of the level on stage.
std::vector<FanDisplay> FanDisplays(const PlaytestRules& rules);

/// Tries the lazy strokes on `level`, let go at once or, when `timed`,
/// after the holds of the rules; stops at the first that wins (the drops
/// are all tried, as each fall must be decided).
ShortcutResult RunShortcuts(LevelPlayer& player, const LevelFacts& facts,
                            const VerifySettings& settings, bool timed);

}  // namespace playtest
