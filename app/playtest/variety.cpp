/*
 * Measures how alike the levels' routes are and holds ranges of levels to limits on sameness.
 * CompareRoutes writes the nearest level and the copied level into the reports, and JudgeRanges
 * then counts those copies, so it needs CompareRoutes to have run on the same reports. Both use
 * one test for which levels count, which leaves out missing and pending ones.
 */
#include "app/playtest/variety.h"

#include <fmt/format.h>

#include <algorithm>
#include <map>

#include "app/playtest/finger.h"
#include "app/playtest/level_report.h"

namespace playtest {
namespace {

bool Counted(const LevelReport& r, const VerifySettings& settings) {
    return r.facts.exists && !settings.Pending(r.level);
}

}  // namespace

// Points are paired by index, so direction matters: the same line drawn from its other end is far
// away, not at distance 0. Mirroring flips about x = 0, not about the route's own middle. Returns
// -1 when either route has fewer than two points, which callers must tell apart from a real
// distance.
float RouteDistance(const std::vector<engine::Vec2>& a, const std::vector<engine::Vec2>& b,
                    int samples, bool mirrored) {
    if (a.size() < 2 || b.size() < 2) return -1.0f;
    const std::vector<engine::Vec2> ra = ResampleByArcLength(a, samples);
    std::vector<engine::Vec2> rb = ResampleByArcLength(b, samples);
    if (mirrored)
        for (engine::Vec2& p : rb) p.x = -p.x;
    float sum = 0.0f;
    for (size_t i = 0; i < ra.size(); ++i) sum += engine::Vec2::Distance(ra[i], rb[i]);
    return sum / static_cast<float>(ra.size());
}

// Compares each pair of levels plain and mirrored. The copied level is the lowest-numbered one
// within copyDistance, not the nearest: if 3, 7 and 12 are all alike, 7 and 12 both point to 3,
// and 3 stays at 0.
void CompareRoutes(std::vector<LevelReport>& all, const VerifySettings& settings) {
    const PlaytestRules& rules = settings.rules;
    for (LevelReport& r : all) {
        r.nearestLevel = 0;
        r.nearestDistance = -1.0f;
        r.copyOf = 0;
        if (r.facts.route.size() < 2) continue;
        for (const LevelReport& other : all) {
            // Only the other level has to count. A pending level still gets its own nearest route
            // and copy, but no level is compared against it.
            if (other.level == r.level || !Counted(other, settings)) continue;
            for (bool mirrored : {false, true}) {
                const float d =
                    RouteDistance(r.facts.route, other.facts.route, rules.routeSamples, mirrored);
                if (d < 0.0f) continue;
                // A negative distance means nothing was found yet. The strict comparison keeps the
                // first of equal matches, so plain wins over mirrored.
                if (r.nearestDistance < 0.0f || d < r.nearestDistance) {
                    r.nearestDistance = d;
                    r.nearestLevel = other.level;
                    r.nearestMirrored = mirrored;
                }
                // The first of two alike routes is the original.
                if (other.level < r.level && d <= rules.copyDistance &&
                    (r.copyOf == 0 || other.level < r.copyOf))
                    r.copyOf = other.level;
            }
        }
    }
}

std::vector<RangeReport> JudgeRanges(const std::vector<LevelReport>& all,
                                     const VerifySettings& settings) {
    std::vector<RangeReport> out;
    for (const RangeRule& rule : settings.ranges) {
        RangeReport range;
        range.rule = rule;
        std::map<std::string, int> placements;
        int existing = 0, entries = 0, highest = 0;
        for (const LevelReport& r : all) {
            // Taken over all reports before the range filter, so that a rule reaching past the
            // last level can still be whole: for 41 to 999 with 60 as the highest level, 20
            // entries are expected.
            highest = std::max(highest, r.level);
            if (r.level < rule.from || r.level > rule.to) continue;
            ++entries;
            if (!r.facts.exists) continue;
            ++existing;
            if (!Counted(r, settings)) continue;
            ++range.levels;
            ++placements[r.facts.Placement()];
            if (r.facts.goalLevelOrAbove) ++range.goalLevelOrAbove;
            // The level copied may lie outside this range.
            if (r.copyOf != 0) ++range.copies;
        }
        // The map is sorted by name and the comparison is strict, so a tie goes to the placement
        // that sorts first.
        for (const auto& [placement, count] : placements)
            if (count > range.commonCount) {
                range.commonCount = count;
                range.commonPlacement = placement;
            }
        // A second pass for figures that need a level to have been played; levels with facts only
        // are left out here though they counted above.
        for (const LevelReport& r : all) {
            if (r.level < rule.from || r.level > rule.to || !r.facts.exists || r.factsOnly ||
                !Counted(r, settings))
                continue;
            ++range.checked;
            if (!r.shortcut.winner.empty() && !r.shortcutExempt) ++range.lazy;
            if (r.WindowsKept(settings)) ++range.windowsKept;
        }
        // The facts of every level of the range are read, whatever range was checked.
        range.whole = existing > 0 && existing == entries &&
                      entries == std::min(rule.to, highest) - rule.from + 1;
        // Guards the divisions below. Broken rules are listed even when the range is not whole, so
        // a reader of the result has to look at that flag as well.
        if (range.levels > 0) {
            const float n = static_cast<float>(range.levels);
            // Keeps a share that sits exactly on its limit from breaking the rule through float
            // rounding.
            const float eps = 1e-6f;
            if (range.commonCount / n > rule.maxPlacementShare + eps)
                range.broken.push_back(fmt::format(
                    "{} of {} levels share the placement {} (at most {:.0f}%)", range.commonCount,
                    range.levels, range.commonPlacement, rule.maxPlacementShare * 100.0f));
            if (range.goalLevelOrAbove / n + eps < rule.minGoalLevelOrAboveShare)
                range.broken.push_back(fmt::format(
                    "the goal is level with or above the character in {} of {} levels (at least "
                    "{:.0f}%)",
                    range.goalLevelOrAbove, range.levels, rule.minGoalLevelOrAboveShare * 100.0f));
            if (range.copies / n > rule.maxCopyShare + eps)
                range.broken.push_back(
                    fmt::format("{} of {} routes copy an earlier level's (at "
                                "most {:.0f}%)",
                                range.copies, range.levels, rule.maxCopyShare * 100.0f));
        }
        out.push_back(std::move(range));
    }
    return out;
}

}  // namespace playtest
