// How different the levels are from each other: the nearest other route
// of each level (mirrored too), copies, and the rules over ranges of levels
// (shared placements, goals level with or above the character, copies,
// lazy strokes, release windows).
#pragma once

#include <string>
#include <vector>

#include "app/verify_settings.h"
#include "engine/core/math.h"

struct LevelReport;

namespace playtest {

/// Mean distance between the points of `a` and `b` after resampling both to
/// `samples` points by arc length; `mirrored` compares with `b` mirrored in x.
float RouteDistance(const std::vector<engine::Vec2>& a, const std::vector<engine::Vec2>& b,
                    int samples, bool mirrored);

/// Fills in each report's nearest route and the earlier level it copies,
/// comparing with every other level of `all` (checked or facts only) that
/// is not pending a remake.
void CompareRoutes(std::vector<LevelReport>& all, const VerifySettings& settings);

/// The figures of one range of levels, and the range rules it breaks.
struct RangeReport {
    RangeRule rule;
    /// Levels of the range taken into account (existing, not pending).
    int levels = 0;
    /// The most common placement and how many levels share it.
    std::string commonPlacement;
    int commonCount = 0;
    int goalLevelOrAbove = 0;
    int copies = 0;
    /// Of the levels checked in this run: how many fall to a lazy stroke, and how many keep
    /// the release-window rules (shown; each level is held to them on its own).
    int checked = 0;
    int lazy = 0;
    int windowsKept = 0;
    /// True when the facts of every level of the range were read (a stopped run may miss
    /// some): only then are its rules enforced.
    bool whole = false;
    std::vector<std::string> broken;
};

/// The range rules of `settings` over `all` (every level; those outside
/// the run's range with their facts only).
std::vector<RangeReport> JudgeRanges(const std::vector<LevelReport>& all,
                                     const VerifySettings& settings);

}  // namespace playtest
