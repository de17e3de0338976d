// Looking at levels: --level starts one on the gameplay screen without
// touching the save; --level-sheet writes the pictures of a range.
#include <filesystem>

#include "game/ui/game_play.h"
#include "tests/app/app_fixture.h"

namespace apptest {
namespace {

TEST_F(AppTest, LevelOptionStartsThatLevelOnTheGameplayScreenAndSavesNothing) {
    options.level = 14;  // 12 opens the gift popup first; 11 and 13 run on a clock
    Start();
    ASSERT_TRUE(level());
    EXPECT_EQ(game().currentLevelID, 14);
    EXPECT_EQ(level()->gameObject()->name(), "Level_14");
    ASSERT_TRUE(UIController::instance);
    EXPECT_EQ(UIController::instance->currentUI.get(),
              static_cast<BaseUI*>(UIController::instance->gamePlay.get()));
    Draw(app->watch().hintRoute());
    ASSERT_TRUE(RunUntil([&] { return level() && level()->isWin; }, 20.0f));
    app.reset();
    EXPECT_FALSE(std::filesystem::exists(options.dataDir / "prefs.sqlite3"));
}

TEST_F(AppTest, LevelSheetWritesAStartAndADecisionPicturePerLevel) {
    options.headless = false;
    options.levelSheet = dir / "sheet";
    options.verifyFrom = 11;
    options.verifyTo = 12;
    options.width = 108;
    options.height = 192;
    app = std::make_unique<GameApp>(options);
    ASSERT_EQ(app->Run(), 0);
    for (int n : {11, 12})
        for (const char* moment : {"start", "decided"}) {
            const auto file =
                options.levelSheet / ("level_" + std::to_string(n) + "_" + moment + ".png");
            EXPECT_TRUE(std::filesystem::exists(file)) << file;
            EXPECT_GT(std::filesystem::file_size(file), 100u) << file;
        }
}

}  // namespace
}  // namespace apptest
