// Bad input around the game's start: a trace file that cannot be written, a
// missing scene, a broken verifier settings file. Each stops with a message
// naming what was wrong and where.
#include <gtest/gtest.h>

#include <fstream>

#include "app/level_verifier.h"
#include "engine/core/log.h"
#include "engine/resources/resource_paths.h"
#include "tests/app/app_fixture.h"
#include "tests/support/test_support.h"

namespace apptest {
namespace {

// Each row changes one option in a fresh copy of the fixture's options, so a bad value never
// reaches the next row. The game has to refuse the start by returning false and also name the
// offending path on stderr.
TEST_F(AppTest, StartRefusesWhatItCannotUse) {
    struct Case {
        const char* what;
        // A plain function pointer, so a row's lambda may capture nothing and works only on the
        // options passed in.
        void (*setUp)(AppOptions&);
        const char* message;
    };
    const Case cases[] = {
        {"trace", [](AppOptions& o) { o.trace = "/nonexistent-folder/trace.jsonl"; },
         "cannot write the trace file /nonexistent-folder/trace.jsonl"},
        {"scene", [](AppOptions& o) { o.scene = "Scenes/Nope"; },
         "cannot build the scene Scenes/Nope"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AppOptions o = options;
        c.setUp(o);
        ::testing::internal::CaptureStderr();
        // Declared outside the block so that it outlives the game. The game is destroyed before
        // stderr is read, so whatever it prints while shutting down is captured too.
        bool started;
        {
            GameApp game(o);
            started = game.StartHeadless();
        }
        // This also ends the capture, which must happen on every pass: gtest allows only one
        // stderr capture at a time.
        const std::string errors = ::testing::internal::GetCapturedStderr();
        EXPECT_FALSE(started);
        EXPECT_NE(errors.find(c.message), std::string::npos) << errors;
    }
}

TEST_F(AppTest, ErrorsWhileTheSaveOpensReachTheTrace) {
    std::filesystem::create_directories(options.dataDir);
    // The temporary stream closes at the end of the statement, so the bytes are in the file before
    // Start opens it.
    std::ofstream(options.dataDir / "prefs.sqlite3") << "not a database, a damaged save";
    Start();
    app->Frame();
    bool prefsError = false;
    for (const auto& e : Events("log_error"))
        prefsError = prefsError || e.value("subsystem", "") == "prefs";
    EXPECT_TRUE(prefsError);
}

// The bytes 0xFF and 0xFE occur nowhere in valid UTF-8, and JSON text must be valid UTF-8. Each
// bad byte becomes one U+FFFD, so two bytes give two replacement characters and the text around
// them stays.
TEST_F(AppTest, TraceReplacesBytesThatAreNotUtf8) {
    Start();
    engine::log::Error("test", "a name with \xff\xfe in it");
    app->Frame();
    const auto errors = Events("log_error");
    // Exactly one error also means that the start itself logged none. The assertion stops the test
    // before an empty list could be indexed.
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].value("message", ""), "a name with \uFFFD\uFFFD in it");
}

// On Linux /dev/full opens normally but refuses every write for lack of space. The failure
// therefore shows only once trace data is written out, unlike the path in a folder that does not
// exist.
TEST_F(AppTest, ATraceThatCannotBeWrittenFailsTheRun) {
    options.trace = "/dev/full";
    options.frames = 3;
    ::testing::internal::CaptureStderr();
    const int code = GameApp(options).Run();
    const std::string errors = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(code, 0);
    EXPECT_NE(errors.find("cannot write the trace file /dev/full"), std::string::npos) << errors;
}

// Needs no running game: the loader finds its file through the resource roots, and the scratch
// root goes in front of them so that the file written here is the one read.
class VerifySettingsTest : public ::testing::Test {
protected:
    void SetUp() override {
        root = engine::testing::ScratchPath("verify_settings");
        std::filesystem::create_directories(root / "Settings");
        engine::ResourcePaths::PrependRoot(root);
    }
    void TearDown() override { std::filesystem::remove_all(root); }
    // Opening the stream truncates the file, so each call replaces the settings of the one before.
    void Write(const std::string& text) {
        std::ofstream(root / "Settings" / "verify.json") << text;
    }

    std::filesystem::path root;
};

TEST_F(VerifySettingsTest, BrokenFilesNameTheFileAndTheValue) {
    // Most rows carry an empty straightLineExempt so that the load gets as far as the key under
    // test. The row with cut-off JSON expects only the file's name. In the range from 11 to 5, the
    // lower limit for "to" is the row's own "from".
    const std::pair<const char*, const char*> cases[] = {
        {R"([1, 2])", "Settings/verify.json: /straightLineExempt: must be an array"},
        {R"({"straightLineExempt": 2})",
         "Settings/verify.json: /straightLineExempt: must be an array"},
        {R"({"straightLineExempt": [1, "two"]})",
         "Settings/verify.json: /straightLineExempt/1: expected a level number"},
        {R"({"straightLineExempt": [1,)", "Settings/verify.json"},
        {R"({"straightLineExempt": [], "pendingRemake": [0]})",
         "/pendingRemake/0: expected a level number, got 0"},
        {R"({"straightLineExempt": [], "playtest": {"sweepStep": 0.5}})",
         "/playtest/sweepStep: expected a number from 0.01 to 0.1, got 0.5"},
        {R"({"straightLineExempt": [], "playtest": {"readingDelay": 0}})",
         "/playtest/readingDelay: expected a number from 1 to 60"},
        {R"({"straightLineExempt": [], "playtest": {"fanDisplays": [[9, 0]]}})",
         "/playtest/fanDisplays/0: expected [width, height] above 0"},
        {R"({"straightLineExempt": [], "ranges": [{"from": 11}]})",
         "/ranges/0: needs \"from\" and \"to\""},
        {R"({"straightLineExempt": [], "ranges": [{"from": 11, "to": 5}]})",
         "/ranges/0/to: expected a whole number from 11"},
        {R"({"straightLineExempt": [], "ranges": [{"from": 1, "to": 5, "maxCopyShare": 2}]})",
         "/ranges/0/maxCopyShare: expected a number from 0 to 1, got 2"},
        {R"({"straightLineExempt": [], "screenBands": {"top": -7.3, "bottom": 7.5}})",
         "/screenBands: \"bottom\" (7.5) must lie below \"top\" (-7.3)"},
        {R"({"straightLineExempt": [], "skins": ["Skins/Swing_Balloon", 3]})",
         "/skins/1: expected a resource path, got 3"},
    };
    for (auto [text, message] : cases) {
        SCOPED_TRACE(text);
        Write(text);
        // Fresh for each row, so neither a value nor a message left by an earlier row can satisfy
        // the checks.
        VerifySettings settings;
        std::string error;
        EXPECT_FALSE(LoadVerifySettings(settings, error));
        EXPECT_NE(error.find(message), std::string::npos) << error;
    }
    // Sets only some keys of each group, so the checks below cover both the values read and the
    // defaults beside them. A maxCopyShare of 0 is the lowest value allowed and must be kept.
    Write(R"({"straightLineExempt": [1, 4], "pendingRemake": [7],
              "playtest": {"fingerSpeed": 6, "fanDisplays": [[9, 18]]},
              "ranges": [{"from": 3, "to": 9, "maxCopyShare": 0}],
              "screenBands": {"top": 7}})");
    VerifySettings settings;
    std::string error;
    ASSERT_TRUE(LoadVerifySettings(settings, error)) << error;
    EXPECT_EQ(settings.straightLineExempt, (std::set<int>{1, 4}));
    EXPECT_TRUE(settings.Pending(7));
    EXPECT_FLOAT_EQ(settings.rules.fingerSpeed, 6.0f);
    EXPECT_FLOAT_EQ(settings.rules.readingDelay, 1.0f) << "keys left out keep their defaults";
    ASSERT_EQ(settings.rules.fanDisplays.size(), 1u);
    // The aspect is width over height, 9 / 18 = 0.5, while the name keeps the numbers as written
    // instead of reducing them to 1:2.
    EXPECT_FLOAT_EQ(settings.rules.fanDisplays[0].aspect(), 0.5f);
    EXPECT_EQ(settings.rules.fanDisplays[0].Name(), "9:18");
    ASSERT_EQ(settings.ranges.size(), 1u);
    EXPECT_EQ(settings.ranges[0].to, 9);
    EXPECT_FLOAT_EQ(settings.bands.top, 7.0f);
    // The file gives only "top", so this is the default, which still lies below the new top of 7.
    EXPECT_FLOAT_EQ(settings.bands.bottom, -7.6f);
    EXPECT_FLOAT_EQ(settings.ranges[0].maxCopyShare, 0.0f);
    EXPECT_FLOAT_EQ(settings.ranges[0].maxPlacementShare, 1.0f);
}

}  // namespace
}  // namespace apptest
