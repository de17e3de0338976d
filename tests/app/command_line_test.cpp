// Runs whose command line asks for something that cannot be done say what
// was wrong and exit non-zero, instead of doing nothing and passing.
#include <gtest/gtest.h>

#include <string>

#include "app/level_verifier.h"
#include "tests/app/app_fixture.h"

namespace apptest {
namespace {

TEST_F(AppTest, RunsThatCannotDoWhatWasAskedFail) {
    Start();  // sets up the resource roots the level count is read from
    const int last = LastLevelNumber();
    app.reset();
    const std::string past = std::to_string(last + 1);
    struct Case {
        const char* what;
        void (*setUp)(AppOptions&, int from, const std::filesystem::path& dir);
        std::string message;
    };
    const Case cases[] = {
        {"verify from past the last level",
         [](AppOptions& o, int from, const std::filesystem::path&) {
             o.verifyLevels = true;
             o.verifyFrom = from;
         },
         "--from " + past + " is beyond the last level (" + std::to_string(last) + ")"},
        {"level sheet from past the last level",
         [](AppOptions& o, int from, const std::filesystem::path& dir) {
             o.headless = false;
             o.levelSheet = dir / "sheet";
             o.verifyFrom = from;
         },
         "--from " + past + " is beyond the last level"},
        {"screenshot onto a full device",
         [](AppOptions& o, int, const std::filesystem::path&) {
             o.headless = false;
             o.screenshot = "/dev/full";
         },
         "/dev/full"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AppOptions o = options;
        c.setUp(o, last + 1, dir);
        ::testing::internal::CaptureStderr();
        const int code = GameApp(o).Run();
        const std::string errors = ::testing::internal::GetCapturedStderr();
        EXPECT_NE(code, 0);
        EXPECT_NE(errors.find(c.message), std::string::npos) << errors;
    }
    EXPECT_EQ(std::filesystem::status("/dev/full").type(), std::filesystem::file_type::character);
}

}  // namespace
}  // namespace apptest
