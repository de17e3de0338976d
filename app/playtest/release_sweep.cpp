/*
 * Replays one level's hint with a longer hold before each release and tallies which moments win.
 * The route becomes finger positions once, and after that only the hold changes. The level is
 * loaded again before each attempt, so a failed load or a stop request ends the sweep with the
 * figures gathered so far.
 */
#include "app/playtest/release_sweep.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "app/playtest/finger.h"
#include "app/verify_settings.h"

namespace playtest {

SweepResult RunReleaseSweep(LevelPlayer& player, int level, const std::vector<engine::Vec2>& route,
                            const PlaytestRules& rules, float limit) {
    SweepResult result;
    Gesture gesture;
    gesture.finger = FingerPositions(route, rules.fingerSpeed, player.frameSeconds());
    gesture.delay = rules.readingDelay;
    gesture.limit = limit;
    // Press, one move per position, release: each a frame.
    result.firstRelease =
        rules.readingDelay + static_cast<float>(gesture.finger.size() + 1) * player.frameSeconds();
    // The small subtraction keeps a ratio such as 20.00001, a rounding error, at 20 steps. The
    // loop includes both ends, so 20 steps give 21 moments.
    const int steps = static_cast<int>(std::ceil(rules.sweepSeconds / rules.sweepStep - 1e-4f));
    int losingRun = 0, longestRun = 0;
    for (int k = 0; k <= steps && !player.StopRequested(); ++k) {
        if (!player.Load(level)) break;
        gesture.hold = static_cast<float>(k) * rules.sweepStep;
        const Attempt a = player.Play(gesture);
        // A run cut short by a stop request must not count as a loss, so it is dropped before the
        // tally.
        if (player.StopRequested()) break;
        ++result.moments;
        if (k == 0) {
            result.firstDecision = a.decisionTime;
            result.pathLength = a.pathLength;
        }
        if (a.outcome == Outcome::Win) {
            ++result.wins;
            losingRun = 0;
            continue;
        }
        longestRun = std::max(longestRun, ++losingRun);
        if (result.firstLoss.empty())
            result.firstLoss = a.outcome == Outcome::Lose
                                   ? fmt::format("released at {:.1f} s: lose{}{}",
                                                 result.firstRelease + gesture.hold,
                                                 a.loseType.empty() ? "" : " ", a.loseType)
                                   : fmt::format("released at {:.1f} s: undecided",
                                                 result.firstRelease + gesture.hold);
    }
    // Undecided runs count as losing too: three in a row at a step of 0.1 s give 0.3 s.
    result.longestLosingStretch = static_cast<float>(longestRun) * rules.sweepStep;
    return result;
}

}  // namespace playtest
