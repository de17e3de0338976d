/*
 * Turns the measurements in a report into a verdict. JudgeLevel collects broken rules as text,
 * first those that hold for every level and then the playtest rules, which only warn while a level
 * is pending. The first entry that is not a mere warning fails the level and becomes its result.
 */
#include "app/playtest/level_report.h"

#include <fmt/format.h>

#include <nlohmann/json.hpp>

#include "app/verify_settings.h"

bool LevelReport::WindowsKept(const VerifySettings& settings) const {
    const PlaytestRules& rules = settings.rules;
    // Without any sampled moment there is no evidence, so the windows do not count as kept.
    if (sweep.moments == 0) return false;
    if (!timed) return sweep.wins == sweep.moments;
    // The small margins keep a value that sits exactly on a limit from failing through float
    // rounding.
    return sweep.winShare() + 1e-6f >= rules.minWinShare &&
           sweep.longestLosingStretch <= rules.maxLosingStretch + 1e-4f;
}

void JudgeLevel(LevelReport& r, const VerifySettings& settings) {
    r.broken.clear();
    // A fault stands alone: the checks below are skipped, since their measurements may not exist.
    // A facts-only report without a fault passes with an empty list.
    if (!r.fault.empty()) r.broken.push_back(r.fault);
    if (r.fault.empty() && !r.factsOnly) {
        // Rules every level keeps, pending or not.
        if (r.sweep.wins == 0 && !r.pending)
            r.broken.push_back("the hint never wins: " + r.sweep.firstLoss);
        if (r.pending && !r.quickHint.empty()) r.broken.push_back(r.quickHint);
        if (!r.facts.hasGoal) r.broken.push_back("no BoxWin");
        // The playtest rules.
        std::vector<std::string> playtest;
        if (!r.shortcut.undecidedDrop.empty()) playtest.push_back(r.shortcut.undecidedDrop);
        // Asked only when the hint wins at least once; a hint that never wins has its own entry
        // and is not reported twice.
        if (r.sweep.wins > 0 && !r.WindowsKept(settings)) {
            playtest.push_back(
                r.timed ? fmt::format("release windows: wins at {:.0f}% of moments, loses {:.1f} s "
                                      "in a row (needs {:.0f}% and at most {:.1f} s)",
                                      r.sweep.winShare() * 100.0f, r.sweep.longestLosingStretch,
                                      settings.rules.minWinShare * 100.0f,
                                      settings.rules.maxLosingStretch)
                        : fmt::format("release windows: no timed hazards, yet loses at {} of {} "
                                      "moments ({})",
                                      r.sweep.moments - r.sweep.wins, r.sweep.moments,
                                      r.sweep.firstLoss));
        }
        if (!r.shortcut.winner.empty() && !r.shortcutExempt)
            playtest.push_back(fmt::format("a lazy stroke wins: {} ({:.1f} ink)", r.shortcut.winner,
                                           r.shortcut.winnerInk));
        for (const auto& [name, out] : r.offDisplay)
            playtest.push_back(fmt::format("off the 9:16 display: {} ({:.2f} out)", name, out));
        for (const auto& [name, in] : r.underBands)
            playtest.push_back(
                fmt::format("under the screen's title or buttons: {} ({:.2f} in)", name, in));
        if (r.pending) {
            // This prefix is what the test below looks for, so both texts must stay identical or
            // pending levels would start to fail.
            for (std::string& p : playtest) p = "(pending remake) " + p;
            if (r.sweep.wins == 0) playtest.push_back("(pending remake) the hint never wins late");
        }
        r.broken.insert(r.broken.end(), playtest.begin(), playtest.end());
    }
    auto enforced = [](const std::string& b) { return b.rfind("(pending remake)", 0) != 0; };
    r.passed = true;
    r.result = "ok";
    // The order of the entries decides the headline: with a missing goal and a lazy stroke that
    // wins, the result names the missing goal. The full list stays in the report.
    for (const std::string& b : r.broken) {
        if (!enforced(b)) continue;
        r.passed = false;
        r.result = b;
        break;
    }
    // Reached with entries left only when all of them are pending warnings.
    if (r.passed && !r.broken.empty()) r.result = "ok (pending remake)";
}
