/*
 * Turns the command line into a filled AppOptions, or into an exit code when the program should
 * not run. CLI11 checks single values and simple pairs of options while it parses; the rules that
 * need several values at once follow by hand, each printing one line to stderr and returning 106.
 * Numbers and flags are bound straight to the caller's struct, while most texts land in locals
 * first, so that an empty one can be told from a missing one. Those locals are copied over only
 * after the checks have passed.
 */
#include "app/app_options.h"

#include <CLI/CLI.hpp>
#include <iostream>
#include <limits>
#include <regex>

#include "engine/prefs/data_dir.h"
#include "engine/resources/file_write.h"

namespace {

// "540x960" -> width and height; both 16..8192.
bool ParseSize(const std::string& text, int& w, int& h) {
    // regex_match must cover the whole text, so "540x960px" fails. Five digits at most keep stoi
    // in range: the largest value is 99999. "8193x600" passes the pattern and fails the range test
    // below, with w and h already overwritten, so use them only after a true result.
    static const std::regex pattern(R"((\d{1,5})[xX](\d{1,5}))");
    std::smatch m;
    if (!std::regex_match(text, m, pattern)) return false;
    w = std::stoi(m[1]);
    h = std::stoi(m[2]);
    return w >= 16 && h >= 16 && w <= 8192 && h <= 8192;
}

// A count written as plain decimal digits, from `min` to `max`: CLI11 alone
// would also take "0x10", "+5" or a number too large for the field.
CLI::Validator DecimalCount(long long min, long long max) {
    // The lambda outlives this call inside the option, so it captures the bounds by copy. An empty
    // string tells CLI11 the value is good; other text is the error shown.
    return CLI::Validator(
        [min, max](std::string& v) -> std::string {
            // Eighteen digits stay below the long long limit of about 9.2e18, so stoll cannot
            // overflow. Leading zeros count as digits too.
            static const std::regex digits(R"(\d{1,18})");
            if (!std::regex_match(v, digits)) return "expected a whole number in decimal digits";
            const long long n = std::stoll(v);
            // With bounds 1 and 256, "0" gives "must be 1 or more" and "300" gives "must be at
            // most 256".
            if (n < min) return "must be " + std::to_string(min) + " or more";
            if (n > max) return "must be at most " + std::to_string(max);
            return {};
        },
        "COUNT");
}

}  // namespace

// Options that are not given leave their fields as they were, and the checks below compare with
// the defaults, so pass a fresh AppOptions. After an exit code `out` may be partly filled; use it
// only when nullopt comes back.
std::optional<int> ParseAppOptions(int argc, char** argv, AppOptions& out) {
    CLI::App cli{"Inkway: draw a path, swing the character to the goal."};
    cli.set_version_flag("--version", std::string("inkway ") + INKWAY_VERSION);

    // CLI11 keeps references to these strings and writes them during parse(), so they must live as
    // long as `cli` is used.
    std::string dataDir, logLevel = "info", size, screenshot, script;
    cli.add_option("--data-dir", dataDir,
                   "Folder for saved progress (default: $XDG_DATA_HOME/inkway)");
    cli.add_flag("--headless", out.headless,
                 "Run on the virtual clock without a window or drawing");
    // The each() step runs before the check, so "-5" is told it must not be negative instead of
    // getting the general message about digits. The upper bound is the largest number of 18
    // digits, the most DecimalCount reads.
    cli.add_option("--frames", out.frames, "Stop after N frames (0: run until quit)")
        ->each([](const std::string& v) {
            if (!v.empty() && v[0] == '-')
                throw CLI::ValidationError("--frames", "must not be negative");
        })
        ->check(DecimalCount(0, 999'999'999'999'999'999));
    cli.add_option("--screenshot", screenshot,
                   "Render offscreen (no display needed) after --frames frames and write a PNG");
    cli.add_option("--size", size, "Window or screenshot size, WIDTHxHEIGHT (default 540x960)")
        ->each([](const std::string& v) {
            // These two are thrown away: this step only rejects bad text during parsing. The size
            // itself is read again at the end.
            int w, h;
            if (!ParseSize(v, w, h))
                throw CLI::ValidationError("--size", "expected WIDTHxHEIGHT, 16..8192 each");
        });
    cli.add_option("--script", script, "Play scripted pointer events from a JSON file");
    cli.add_flag("--software", out.softwareRenderer, "Window: draw with the software renderer");
    // This list decides which names can reach ParseLevel below, where the result is not looked at.
    // A name added there has to be added here as well.
    cli.add_option("--log-level", logLevel, "info, warning, error or off")
        ->check(CLI::IsMember({"info", "warning", "warn", "error", "off"}));
    cli.add_option("--scene", out.scene,
                   "Resource path of the scene to start with (default Scenes/Main)");
    std::string trace;
    cli.add_option("--trace", trace, "Write every game event as one JSON object per line to FILE");
    auto* verify =
        cli.add_flag("--verify-levels", out.verifyLevels,
                     "Play every level's hint headless, check it, print a table and exit");
    // needs() makes --jobs without --verify-levels a parse error, which is why the flag's pointer
    // is kept above.
    cli.add_option("--jobs", out.verifyJobs,
                   "With --verify-levels: worker processes (default: one per core)")
        ->check(DecimalCount(1, 256))
        ->needs(verify);
    cli.add_flag("--ignore-pending", out.verifyIgnorePending,
                 "With --verify-levels: enforce every rule on the levels listed as pending a "
                 "remake too")
        ->needs(verify);
    cli.add_flag("--events", out.listEvents,
                 "List the analytics events waiting in the data folder's outbox and exit");
    std::string levelSheet;
    auto* sheet = cli.add_option("--level-sheet", levelSheet,
                                 "Write a picture of each level at its start, with its hint line, "
                                 "and one when its hint run is decided, into DIR; then exit");
    // The limit of int keeps the conversion from overflowing. Starting at 1 leaves 0 free for
    // verifyTo, where it stands for the last level; defaults are not run through the check.
    cli.add_option("--from", out.verifyFrom, "First level to verify or picture (default 1)")
        ->check(DecimalCount(1, std::numeric_limits<int>::max()));
    cli.add_option("--to", out.verifyTo,
                   "Last level to verify or picture (default: the last level that exists)")
        ->check(DecimalCount(1, std::numeric_limits<int>::max()));
    std::string record;
    auto* recordOption = cli.add_option(
        "--record", record,
        "Write every pointer event of the run, with the level and save it started from, to "
        "FILE; --script FILE replays it");
    // CLI11 applies an exclusion in both directions, so it is enough to state it on one of the two
    // options.
    recordOption->excludes(verify)->excludes(sheet);
    cli.add_option("--level", out.level,
                   "Start level N on the gameplay screen; progress is kept in memory only")
        ->check(DecimalCount(1, std::numeric_limits<int>::max()))
        ->excludes(verify)
        ->excludes(sheet);

    std::string editLevel;
    // expected(0, 1) lets --edit stand alone. The text is then empty, so whether the option was
    // given is read from its count further down.
    auto* edit = cli.add_option("--edit", editLevel,
                                "Open level N (or, without N, a new level) in the level editor")
                     ->expected(0, 1)
                     ->excludes(verify)
                     ->excludes(sheet)
                     ->excludes(recordOption);
    cli.add_option("--select", out.editSelect, "With --edit: select this object at the start")
        ->needs(edit);

    try {
        cli.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        // Help and version requests also arrive as ParseError; exit() prints them and returns 0
        // for those, and an error code for real mistakes.
        return cli.exit(e, std::cout, std::cerr);
    }
    if (!screenshot.empty() && out.headless) {
        std::cerr
            << "--screenshot and --headless exclude each other: a screenshot draws offscreen\n";
        return 106;
    }
    if (out.verifyLevels && !trace.empty()) {
        std::cerr << "--verify-levels plays in worker processes and writes no --trace\n";
        return 106;
    }
    if (out.verifyLevels && !screenshot.empty()) {
        std::cerr << "--verify-levels runs headless: it cannot take --screenshot\n";
        return 106;
    }
    // A range is recognised by differing from the defaults 1 and 0. The user cannot enter 0 for
    // --to, so 0 means it was left out.
    const bool ranged = out.verifyLevels || !levelSheet.empty();
    if (!ranged && (out.verifyFrom != 1 || out.verifyTo != 0)) {
        std::cerr << "--from and --to need --verify-levels or --level-sheet\n";
        return 106;
    }
    if (out.verifyLevels && !levelSheet.empty()) {
        std::cerr << "--verify-levels and --level-sheet exclude each other\n";
        return 106;
    }
    if (!levelSheet.empty() && (!screenshot.empty() || out.headless)) {
        std::cerr << "--level-sheet draws offscreen by itself: drop --screenshot and --headless\n";
        return 106;
    }
    // "--from 5 --to 3" is refused, while "--from 5" alone passes because verifyTo is still 0, an
    // open end.
    if (out.verifyTo != 0 && out.verifyFrom > out.verifyTo) {
        std::cerr << "--from " << out.verifyFrom << " is after --to " << out.verifyTo << "\n";
        return 106;
    }
    // The count tells --data-dir "" from no --data-dir at all; only the latter may fall back to
    // the default folder.
    if (cli.count("--data-dir") > 0 && dataDir.empty()) {
        std::cerr << "--data-dir needs a folder; leave it out to use the default one\n";
        return 106;
    }
    // The field starts as Scenes/Main, so it is empty only if the user passed an empty text.
    if (out.scene.empty()) {
        std::cerr << "--scene needs a resource path such as Scenes/Main\n";
        return 106;
    }
    // A name given as "" would otherwise mean "no file" without a word.
    const std::pair<const char*, const std::string*> files[] = {{"--script", &script},
                                                                {"--trace", &trace},
                                                                {"--record", &record},
                                                                {"--screenshot", &screenshot},
                                                                {"--level-sheet", &levelSheet}};
    for (auto [name, value] : files) {
        if (cli.count(name) > 0 && value->empty()) {
            // `name` is a char pointer; wrapping one side in std::string compares the letters, not
            // the addresses.
            std::cerr << name
                      << (name == std::string("--level-sheet") ? " needs a folder\n"
                                                               : " needs a file name\n");
            return 106;
        }
    }
    if (!record.empty()) {
        // Files, not spellings: "x" and "./x" are one script.
        const std::filesystem::path recordPath(record), scriptPath(script);
        // The normalised spellings are compared first, which turns "./x" into "x" without touching
        // the disk. Without --script the second path is empty and cannot equal the record path.
        if (recordPath.lexically_normal() == scriptPath.lexically_normal() ||
            engine::SameFile(recordPath, scriptPath)) {
            std::cerr << "--record and --script name the same file: the replay would overwrite "
                         "it\n";
            return 106;
        }
        // An empty reason means the target may be replaced. Asking here reports a bad target
        // before the run starts.
        if (std::string why = engine::WhyNotReplaceable(record); !why.empty()) {
            std::cerr << "--record: " << why << "; a recording replaces a regular file only\n";
            return 106;
        }
    }
    out.edit = edit->count() > 0;
    if (out.edit && !editLevel.empty()) {
        // At most nine digits fit an int, and the || calls stoi only on text that matched. "0"
        // matches but is refused as below 1. Without a number editLevel stays 0, a new level.
        static const std::regex digits(R"(\d{1,9})");
        if (!std::regex_match(editLevel, digits) || std::stoi(editLevel) < 1) {
            std::cerr << "--edit takes a level number from 1, got " << editLevel << "\n";
            return 106;
        }
        out.editLevel = std::stoi(editLevel);
    }
    if (out.edit && out.headless) {
        std::cerr << "--edit needs a window or --screenshot, not --headless\n";
        return 106;
    }
    // The editor's panels sit beside the stage: a landscape window by default.
    if (out.edit && size.empty()) {
        // Only a missing --size gets here; a given one is applied further down, in the editor too.
        out.width = 1440;
        out.height = 900;
    }
    out.record = record;
    out.trace = trace;
    out.levelSheet = levelSheet;
    engine::log::ParseLevel(logLevel, out.logLevel);
    // The result can be ignored because the same function already accepted this text during
    // parsing. Without --size the defaults, or the editor's size set above, remain.
    if (!size.empty()) ParseSize(size, out.width, out.height);
    out.screenshot = screenshot;
    out.script = script;
    out.dataDir = dataDir.empty() ? engine::DefaultDataDirectory() : std::filesystem::path(dataDir);
    return std::nullopt;
}
