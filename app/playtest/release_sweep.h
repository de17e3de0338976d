// The release sweep: the hint drawn as a person draws it (after reading the
// level, at a finger's pace), then held and let go at moments a step apart.
// Every moment replays the level from its start, so each one is the same
// run up to its release.
#pragma once

#include <string>
#include <vector>

#include "app/playtest/level_player.h"

struct PlaytestRules;

namespace playtest {

struct SweepResult {
    /// Release moments tried and won.
    int moments = 0;
    int wins = 0;
    /// Seconds from the level's start to the first release moment.
    float firstRelease = 0.0f;
    /// Seconds of the longest run of moments in a row that do not win.
    float longestLosingStretch = 0.0f;
    /// The first moment's run: seconds to the decision, and the path as the game took it.
    double firstDecision = -1.0;
    float pathLength = 0.0f;
    /// How the first losing moment ended ("lose Boom at 3.4 s"), empty when none lost.
    std::string firstLoss;

    float winShare() const { return moments > 0 ? static_cast<float>(wins) / moments : 0.0f; }
};

/// Plays the hint of `level` (`route`, from the character) at every release
/// moment of `rules`; fewer moments when the player is asked to stop.
SweepResult RunReleaseSweep(LevelPlayer& player, int level, const std::vector<engine::Vec2>& route,
                            const PlaytestRules& rules, float limit);

}  // namespace playtest
