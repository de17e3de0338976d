// Leaving a level at any moment is safe: its tutorial, hint and delayed
// steps die with it.
#include "tests/app/app_fixture.h"

namespace apptest {
namespace {

TEST_F(AppTest, LeavingATutorialLevelInTheMiddleOfAHandCycleIsSafe) {
    Start();
    // The hand cycle starts 0.25 s after the level; stop it at several points.
    for (float wait : {0.4f, 0.9f, 1.6f, 2.3f}) {
        game().LoadLevel(1);
        RunUntil([] { return false; }, wait);
        game().LoadLevel(2);
        RunUntil([] { return false; }, 0.5f);
        ASSERT_NE(level(), nullptr);
    }
}

}  // namespace
}  // namespace apptest
