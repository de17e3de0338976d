// The game over a save that is damaged or refuses writes: a current level
// stored as something else than a level number is repaired to the nearest
// level, and a win whose progress could not be written still counts.
#include <gtest/gtest.h>

#include <string>

#include "app/level_verifier.h"
#include "engine/core/context.h"
#include "engine/prefs/preference_store.h"
#include "engine/ui/ui_image.h"
#include "game/progress/local_storage.h"
#include "game/ui/ui_controller.h"
#include "tests/app/app_fixture.h"
#include "tests/engine/prefs/prefs_test_util.h"

namespace apptest {
namespace {

using Rows = std::vector<std::vector<std::string>>;

class SavedProgressTest : public AppTest {
protected:
    /// A save made by an earlier run, then changed with `sql` by hand.
    void MakeSave(const std::string& sql) {
        {
            engine::Context context;
            engine::PreferenceStore::Open(options.dataDir)->SetInt("CurrentLevelKey", 1);
        }
        prefs_test::RawDatabase(options.dataDir / "prefs.sqlite3").Exec(sql);
    }
    Rows Stored(const std::string& key) {
        return prefs_test::RawDatabase(options.dataDir / "prefs.sqlite3")
            .Rows("SELECT type, value FROM prefs WHERE key = '" + key + "'");
    }
    /// Wins the level on stage by its hint and waits for the win screen's Next.
    void WinByTheHint() {
        ASSERT_TRUE(RunUntil(
            [&] {
                UIController* ui = UIController::instance.get();
                return level() && !level()->isWin &&
                       !(ui && ui->fadeScreenImage &&
                         ui->fadeScreenImage->gameObject()->activeInHierarchy());
            },
            10.0f));
        Draw(app->watch().hintRoute());
        ASSERT_TRUE(RunUntil([&] { return level() && level()->isWin; }, 20.0f));
        ASSERT_TRUE(TakeNextOnWinScreen());
    }
};

TEST_F(SavedProgressTest, ACurrentLevelOfTheWrongTypeIsRepairedToTheNearestLevel) {
    struct Case {
        const char* stored;  // SQL value of the CurrentLevelKey row
        const char* type;
        int level;
    };
    const Case cases[] = {
        {"12.7", "float", 13},           {"12.2", "int", 12},         {"'12'", "string", 12},
        {"x'3132'", "int", 12},          {"99999999999", "int", 150}, {"-4000000000", "int", 1},
        {"'level twelve'", "string", 1}, {"NULL", "int", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        TearDown();
        SetUp();
        MakeSave(std::string("UPDATE prefs SET type = '") + c.type + "', value = " + c.stored +
                 " WHERE key = 'CurrentLevelKey'");
        Start();
        app->Frame();
        // A level past the last one made plays the nearest one below it.
        const int expected = NearestLevelAtOrBelow(c.level);
        EXPECT_EQ(game().currentLevelID, expected);
        bool logged = false;
        for (const auto& e : Events("log_error"))
            logged |= e.value("message", "").find("repaired to") != std::string::npos;
        EXPECT_TRUE(logged);
        EXPECT_EQ(LocalStorage::CurrentLevelID(), std::min(c.level, 150));
    }
    // The first win builds on the repaired progress.
    TearDown();
    SetUp();
    MakeSave("UPDATE prefs SET type = 'float', value = 2.7 WHERE key = 'CurrentLevelKey'");
    Start();
    WinByTheHint();
    app.reset();
    EXPECT_EQ(Stored("CurrentLevelKey"), (Rows{{"int", "4"}}));
}

// The write of the new current level is refused once (a full disk, an I/O
// error, a trigger): the next level still counts as new and pays its coins.
TEST_F(SavedProgressTest, AWinWhoseProgressWriteFailedStillMakesTheNextLevelNew) {
    // The trigger refuses the value level 1's win writes, not a count of
    // writes: a refused transaction rolls back whatever the trigger changed.
    MakeSave(
        "CREATE TRIGGER refuse_level BEFORE UPDATE ON prefs WHEN NEW.key = 'CurrentLevelKey' "
        "AND NEW.value = 2 BEGIN SELECT RAISE(FAIL, 'refused'); END;");
    Start();
    WinByTheHint();  // level 1: its progress write is refused
    ASSERT_TRUE(RunUntil([&] { return app->watch().levelNumber() == 2; }, 10.0f));
    EXPECT_TRUE(game().isPlayNewLevel);
    WinByTheHint();  // level 2
    ASSERT_TRUE(RunUntil([&] { return app->watch().levelNumber() == 3; }, 10.0f));
    EXPECT_EQ(LocalStorage::NumberOfCoin(), 100);
    app.reset();
    EXPECT_EQ(Stored("CurrentLevelKey"), (Rows{{"int", "3"}}));
    EXPECT_EQ(Stored("NumberOfCoinKey"), (Rows{{"int", "100"}}));
}

}  // namespace
}  // namespace apptest
