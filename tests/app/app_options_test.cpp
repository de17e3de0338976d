/*
 * Checks how ParseAppOptions turns a command line into AppOptions or refuses it. Parse builds an
 * argv from plain strings, captures what is written to stderr and hands back the optional exit
 * code: a value means stop with that code, no value means the run goes on. Two tests walk tables
 * of bad arguments and look for a telling piece of the message, the second using real files on
 * disk. The last test checks accepted options and the defaults field by field.
 */
#include "app/app_options.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/test_support.h"

namespace {

std::optional<int> Parse(std::vector<std::string> args, AppOptions& out, std::string& errors) {
    // The program name goes in before the pointers are taken, because inserting moves the strings.
    // The argv entries point into args, which must stay unchanged until the parser returns.
    args.insert(args.begin(), "inkway");
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    ::testing::internal::CaptureStderr();
    auto code = ParseAppOptions(static_cast<int>(argv.size()), argv.data(), out);
    // Ends the capture and replaces the previous text in errors, so one string can serve several
    // calls.
    errors = ::testing::internal::GetCapturedStderr();
    return code;
}

// The message is matched as a substring, so the wording around it may change without breaking a
// case.
struct BadArgs {
    std::vector<std::string> args;
    const char* message;  // part of what the user is told
};

TEST(AppOptions, BadArgumentsStopWithAMessageNamingTheProblem) {
    // The numbers probe the edges of parsing. 2147483648 is one more than a 32-bit int holds and
    // must be told the upper limit, while twenty nines, too large even for 64 bits, must get the
    // same "decimal digits" message as 0x10 and +5.
    const BadArgs cases[] = {
        {{"--frames", "-3"}, "must not be negative"},
        {{"--size", "12x12"}, "WIDTHxHEIGHT"},
        {{"--headless", "--screenshot", "a.png"}, "exclude each other"},
        {{"--from", "2"}, "--verify-levels"},
        {{"--verify-levels", "--from", "5", "--to", "2"}, "--from 5 is after --to 2"},
        {{"--verify-levels", "--from", "0"}, "--from: must be 1 or more"},
        {{"--verify-levels", "--to", "2147483648"}, "--to: must be at most 2147483647"},
        {{"--frames", "99999999999999999999"}, "decimal digits"},
        {{"--frames", "0x10"}, "decimal digits"},
        {{"--frames", "+5"}, "decimal digits"},
        {{"--data-dir", ""}, "--data-dir needs a folder"},
        {{"--verify-levels", "--screenshot", "a.png"}, "cannot take --screenshot"},
        {{"--log-level", "loud"}, "loud"},
        {{"--scene", ""}, "--scene"},
        {{"--bogus"}, "--bogus"},
        {{"--level", "0"}, "--level"},
        {{"--level", "12", "--verify-levels"}, "excludes"},
        {{"--level-sheet", "sheets", "--headless"}, "offscreen by itself"},
        {{"--level-sheet", "sheets", "--verify-levels"}, "exclude each other"},
        {{"--record", "run.json", "--script", "run.json"}, "overwrite"},
        {{"--record", "run.json", "--verify-levels"}, "excludes"},
        {{"--verify-levels", "--trace", "t.jsonl"}, "writes no --trace"},
        {{"--verify-levels", "--jobs", "0"}, "--jobs: must be 1 or more"},
        {{"--jobs", "2"}, "--jobs requires --verify-levels"},
        {{"--ignore-pending"}, "--ignore-pending requires --verify-levels"},
    };
    for (const BadArgs& c : cases) {
        SCOPED_TRACE(c.args.front());
        // Fresh options for each case keep a field set by one command line from affecting the
        // next.
        AppOptions out;
        std::string errors;
        auto code = Parse(c.args, out, errors);
        // The next line dereferences code, so a missing value has to end the test here.
        ASSERT_TRUE(code.has_value());
        // main returns this code as the exit status, where 0 would pass for success.
        EXPECT_NE(*code, 0);
        EXPECT_NE(errors.find(c.message), std::string::npos) << errors;
    }
}

// File names are checked as files: one script under two spellings is one
// file, an empty name is no name, and a recording only replaces a regular file.
TEST(AppOptions, FileArgumentsAreCheckedAsFiles) {
    const std::filesystem::path dir = engine::testing::ScratchPath("options");
    std::filesystem::create_directories(dir);
    std::ofstream(dir / "run.json") << "{}";
    // A hard link gives one file a second name. The two paths stay different however they are
    // normalized, so the "same.json" case needs a comparison of the files themselves, unlike the
    // "." spelling.
    std::filesystem::create_hard_link(dir / "run.json", dir / "same.json");
    const std::string run = (dir / "run.json").string();
    const BadArgs cases[] = {
        {{"--record", (dir / "." / "run.json").string(), "--script", run}, "same file"},
        {{"--record", (dir / "same.json").string(), "--script", run}, "same file"},
        {{"--record", "/dev/full"}, "/dev/full is a character device, not a regular file"},
        {{"--record", dir.string()}, "is a folder"},
        {{"--script", ""}, "--script needs a file name"},
        {{"--trace", ""}, "--trace needs a file name"},
        {{"--record", ""}, "--record needs a file name"},
        {{"--screenshot", ""}, "--screenshot needs a file name"},
        {{"--level-sheet", ""}, "--level-sheet needs a folder"},
    };
    for (const BadArgs& c : cases) {
        // Several cases share "--record", so the trace adds the value. Each case in this table has
        // at least two arguments, which the indexing relies on.
        SCOPED_TRACE(c.args[0] + " " + c.args[1]);
        AppOptions out;
        std::string errors;
        auto code = Parse(c.args, out, errors);
        ASSERT_TRUE(code.has_value());
        EXPECT_NE(*code, 0);
        EXPECT_NE(errors.find(c.message), std::string::npos) << errors;
    }
    // Refusing the path must also leave the device in place: a recording replaces its target,
    // which would turn this into a regular file.
    EXPECT_EQ(std::filesystem::status("/dev/full").type(), std::filesystem::file_type::character);
    AppOptions fine;
    std::string errors;
    // The counterpart to the refusals: a recording to a name that does not exist yet, next to a
    // different script file, is accepted.
    EXPECT_FALSE(
        Parse({"--record", (dir / "new.json").string(), "--script", run}, fine, errors).has_value())
        << errors;
    std::filesystem::remove_all(dir);
}

TEST(AppOptions, NewOptionsReachTheirFields) {
    AppOptions out;
    std::string errors;
    // The numbers 2, 4 and 3 all differ, so a value stored in the wrong field shows up.
    auto code = Parse({"--verify-levels", "--from", "2", "--to", "4", "--scene", "Scenes/Demo",
                       "--jobs", "3", "--ignore-pending"},
                      out, errors);
    ASSERT_FALSE(code.has_value()) << errors;
    EXPECT_TRUE(out.verifyLevels);
    EXPECT_EQ(out.verifyFrom, 2);
    EXPECT_EQ(out.verifyTo, 4);
    EXPECT_EQ(out.scene, "Scenes/Demo");
    EXPECT_EQ(out.verifyJobs, 3);
    EXPECT_TRUE(out.verifyIgnorePending);
    // Tracing needs its own parse because --verify-levels refuses --trace, as the first table
    // checks.
    AppOptions traced;
    ASSERT_FALSE(Parse({"--trace", "t.jsonl"}, traced, errors).has_value()) << errors;
    EXPECT_EQ(traced.trace, "t.jsonl");

    AppOptions defaults;
    // With no arguments argv holds just the program name, so these are the values a plain start
    // gets.
    ASSERT_FALSE(Parse({}, defaults, errors).has_value());
    EXPECT_EQ(defaults.scene, "Scenes/Main");
    EXPECT_FALSE(defaults.verifyLevels);
    EXPECT_EQ(defaults.verifyTo, 0);  // the last level that exists
    // "--level 0" is refused above, so 0 can stand for no level asked for.
    EXPECT_EQ(defaults.level, 0);

    AppOptions looking;
    ASSERT_FALSE(Parse({"--level", "12", "--screenshot", "l12.png"}, looking, errors).has_value())
        << errors;
    EXPECT_EQ(looking.level, 12);
    AppOptions sheet;
    // --from and --to are accepted here without --verify-levels, and a level sheet shares the
    // verifyFrom and verifyTo fields with verification.
    ASSERT_FALSE(
        Parse({"--level-sheet", "sheets", "--from", "11", "--to", "12"}, sheet, errors).has_value())
        << errors;
    EXPECT_EQ(sheet.levelSheet, "sheets");
    EXPECT_EQ(sheet.verifyFrom, 11);
    EXPECT_EQ(sheet.verifyTo, 12);
}

}  // namespace
