// Printing a verifier run: the play table, the variety table, what each
// level breaks, the range rules and the summary line.
#include <fmt/format.h>

#include <algorithm>
#include <map>
#include <ostream>

#include "app/level_verifier.h"

namespace {

// The 100.0 makes the division floating point: 3 of 4 gives "3/4 (75%)". A whole of zero gives "-"
// instead of dividing.
std::string Percent(int part, int whole) {
    return whole > 0 ? fmt::format("{}/{} ({:.0f}%)", part, whole, 100.0 * part / whole) : "-";
}

// A dash means the level was not swept, which differs from 0% won. The fixed widths add up to the
// 11 characters of the table's column.
std::string Windows(const LevelReport& r) {
    if (r.sweep.moments == 0) return "-";
    return fmt::format("{:>3.0f}% {:>4.1f} s", r.sweep.winShare() * 100.0f,
                       r.sweep.longestLosingStretch);
}

// "none" says that no lazy stroke won, while "-" says that neither the sweep nor the strokes were
// played. An exempt level still shows its winner, marked as such.
std::string Lazy(const LevelReport& r) {
    if (r.sweep.moments == 0 && r.shortcut.tried == 0) return "-";
    if (r.shortcut.winner.empty()) return "none";
    return fmt::format("{}{} ({:.1f} ink)", r.shortcutExempt ? "exempt: " : "", r.shortcut.winner,
                       r.shortcut.winnerInk);
}

std::string Join(const std::vector<std::string>& parts, const char* sep) {
    std::string out;
    for (const std::string& p : parts) out += (out.empty() ? "" : sep) + p;
    return out;
}

}  // namespace

// The header and the rows use separate format strings whose widths must agree: the path and ink
// fields, 6 + 3 + 6, fill the 15 characters of "path / ink". A change to one needs the same change
// in the other.
void PrintVerifyTable(const std::vector<LevelReport>& reports, std::ostream& out) {
    out << fmt::format("{:<6} {:<44} {:>9} {:>15} {:>6} {:>11}  {}\n", "level", "result", "decided",
                       "path / ink", "timed", "windows", "lazy stroke");
    int failed = 0;
    for (const LevelReport& r : reports) {
        // The time starts at -1, so a level with no decision time prints a dash rather than a
        // negative number.
        const std::string decided =
            r.sweep.firstDecision >= 0 ? fmt::format("{:.2f} s", r.sweep.firstDecision) : "-";
        std::string result = r.result;
        // 41 characters and three dots fill the column's 44 exactly; a longer text would push the
        // later columns out of line.
        if (result.size() > 44) result = result.substr(0, 41) + "...";
        out << fmt::format("{:<6} {:<44} {:>9} {:>6.2f} / {:<6.2f} {:>6} {:>11}  {}\n", r.level,
                           result, decided, r.sweep.pathLength, r.facts.inkBudget,
                           r.timed ? "yes" : "no", Windows(r), Lazy(r));
        if (!r.passed) ++failed;
    }
    out << fmt::format("{} of {} levels pass\n", reports.size() - failed, reports.size());
}

void PrintVerifyReport(const VerifyRun& run, const VerifySettings& settings, std::ostream& out) {
    out << "Play: the hint after " << fmt::format("{:g}", settings.rules.readingDelay)
        << " s of reading at " << fmt::format("{:g}", settings.rules.fingerSpeed)
        << " units/s, let go every " << fmt::format("{:g}", settings.rules.sweepStep) << " s over "
        << fmt::format("{:g}", settings.rules.sweepSeconds)
        << " s (windows: share of moments won, longest losing stretch)\n";
    PrintVerifyTable(run.checked, out);

    out << "\nVariety (placement: start > goal; ^: goal level with or above the character)\n";
    out << fmt::format("{:<6} {:<30} {:>6} {:>18} {:>8}  {}\n", "level", "placement", "ink",
                       "nearest route", "copy of", "mechanics");
    for (const LevelReport& r : run.checked) {
        // A missing level has no placement or route to show, but it keeps its row in the play
        // table and its entry under the broken rules.
        if (!r.facts.exists) continue;
        const std::string nearest =
            r.nearestLevel > 0 ? fmt::format("{} {:.2f}{}", r.nearestLevel, r.nearestDistance,
                                             r.nearestMirrored ? " mirrored" : "")
                               : "-";
        // The ink share is the first moment's path over the budget, so a path of 6 with a budget
        // of 8 prints 75%.
        out << fmt::format(
            "{:<6} {:<30} {:>5.0f}% {:>18} {:>8}  {}\n", r.level,
            r.facts.Placement() + (r.facts.goalLevelOrAbove ? " ^" : ""), r.inkShare() * 100.0f,
            nearest, r.copyOf > 0 ? std::to_string(r.copyOf) : "-", Join(r.facts.mechanics, ", "));
    }

    // Holds the heading back until the first level with a broken rule, so a clean run prints no
    // empty section.
    bool any = false;
    for (const LevelReport& r : run.checked) {
        if (r.broken.empty()) continue;
        if (!any) out << "\nRules broken\n";
        any = true;
        out << fmt::format("level {}{}:\n", r.level, r.pending ? " (pending remake)" : "");
        for (const std::string& b : r.broken) out << "  - " << b << "\n";
        // Timed levels are judged by looser window rules, so when even those fail, the parts that
        // made the level count as timed are named. The list is a copy because the moving parts are
        // appended to it.
        if (r.timed && !r.WindowsKept(settings)) {
            std::vector<std::string> why = r.facts.clockParts;
            for (const std::string& m : r.movingParts) why.push_back(m + " moves by itself");
            out << "    timed by: " << Join(why, ", ") << "\n";
        }
    }

    for (const playtest::RangeReport& range : run.ranges) {
        // A range whose levels are all missing or pending has no shares to print.
        if (range.levels == 0 && range.checked == 0) continue;
        out << fmt::format(
            "\nlevels {}-{}{}: most common placement {} {}; goal level or above {}; copies {}",
            range.rule.from, range.rule.to, range.whole ? "" : " (levels missing: not enforced)",
            range.commonPlacement, Percent(range.commonCount, range.levels),
            Percent(range.goalLevelOrAbove, range.levels), Percent(range.copies, range.levels));
        // These two shares are taken of the levels played in this run, not of the whole range:
        // with 50 levels counted, 10 checked and 2 lazy, the line says 2/10.
        if (range.checked > 0)
            out << fmt::format("; lazy strokes {}; release windows kept {}",
                               Percent(range.lazy, range.checked),
                               Percent(range.windowsKept, range.checked));
        out << "\n";
        for (const std::string& b : range.broken) out << "  - " << b << "\n";
    }

    // The shares of the levels checked, pending or not.
    int lazy = 0, kept = 0, copies = 0, played = 0, passed = 0;
    std::map<std::string, int> placements;
    for (const LevelReport& r : run.checked) {
        // Counted before the missing levels are skipped, because the summary sets it against every
        // level checked. The other shares have smaller bases: copies and placements use the levels
        // that exist, lazy strokes and windows those with at least one release moment.
        if (r.passed) ++passed;
        if (!r.facts.exists) continue;
        ++placements[r.facts.Placement()];
        if (r.copyOf > 0) ++copies;
        if (r.sweep.moments == 0) continue;
        ++played;
        if (!r.shortcut.winner.empty() && !r.shortcutExempt) ++lazy;
        if (r.WindowsKept(settings)) ++kept;
    }
    // On a tie this picks the placement that sorts first, as the range rules do. With no existing
    // level the result is the end iterator, so it is tested before each use below.
    const auto common = std::max_element(placements.begin(), placements.end(),
                                         [](auto& a, auto& b) { return a.second < b.second; });
    const int existing = static_cast<int>(std::count_if(run.checked.begin(), run.checked.end(),
                                                        [](auto& r) { return r.facts.exists; }));
    if (run.stopped) out << "\nstopped: the levels not checked yet are left out\n";
    out << fmt::format(
        "\n{} of {} levels pass; lazy strokes win {}; release windows kept {}; copies {}; most "
        "common placement {} {}\n",
        passed, run.checked.size(), Percent(lazy, played), Percent(kept, played),
        Percent(copies, existing), common != placements.end() ? common->first : "-",
        common != placements.end() ? Percent(common->second, existing) : "-");
}

// A run that measured no time gives a rate of 0 instead of a division by zero. As an example, 6000
// frames covering 100 s of game time in 2 s of work print as 3000 frames/s and 50x real time.
void PrintVerifyTiming(const VerifyTiming& t, std::ostream& out) {
    auto perSecond = [](double count, double seconds) {
        return seconds > 0.0 ? count / seconds : 0.0;
    };
    out << fmt::format(
        "{} frames ({:.0f} s of game time) in {:.3f} s of frame work: {:.0f} frames/s, {:.0f}x "
        "real time\n",
        t.frames, t.gameSeconds, t.wallSeconds,
        perSecond(static_cast<double>(t.frames), t.wallSeconds),
        perSecond(t.gameSeconds, t.wallSeconds));
    // Divides by the time spent on these frames alone, so the rate can be compared with the
    // overall one above.
    out << fmt::format("while a character runs or falls: {} frames, {:.0f} frames/s\n",
                       t.runningFrames,
                       perSecond(static_cast<double>(t.runningFrames), t.runningWallSeconds));
}
