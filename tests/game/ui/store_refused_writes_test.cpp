// The store's first start on a save file that refuses every write (a full
// disk, a persistent I/O error): the start finishes, the refusal is logged
// once, and the skins given at the start are in use for the run.
#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "tests/engine/prefs/prefs_test_util.h"
#include "tests/game/ui/store_fixture.h"

namespace storetest {
namespace {

class RefusedWritesStoreTest : public StoreTest {
protected:
    void SetUp() override {
        LevelPlayTest::store = engine::PreferenceStore::Open(dir.path());
        prefs_test::RawDatabase file(dir.prefsFile());
        file.Exec(
            "CREATE TRIGGER refuse_insert BEFORE INSERT ON prefs BEGIN SELECT RAISE(FAIL, 'disk "
            "full'); END; CREATE TRIGGER refuse_update BEFORE UPDATE ON prefs BEGIN SELECT "
            "RAISE(FAIL, 'disk full'); END;");
        StoreTest::SetUp();
    }

    prefs_test::TempDir dir;
    engine::log::Capture capture;
};

TEST_F(RefusedWritesStoreTest, TheFirstStartFinishesLogsOnceAndUsesTheDefaultSkins) {
    RunSeconds(2.0f);
    EXPECT_EQ(capture.Count(engine::log::Level::Error), 1u);
    EXPECT_TRUE(capture.ContainsFragment(engine::log::Level::Error, "cannot write key"));
    for (StorePage* page : {&Characters(), &Lines()}) {
        EXPECT_TRUE(Cell(*page, 0).IsUnlock());
        EXPECT_TRUE(Cell(*page, 0).IsInUse());
        EXPECT_EQ(page->currentItemInUse.get(), &Cell(*page, 0));
    }
    ASSERT_TRUE(controller->currentSwingObject);
    EXPECT_EQ(controller->currentSwingObject->root().name, "Swing_Balloon");
    // Nothing reached the file; it is tried again with every kept write.
    EXPECT_FALSE(engine::PreferenceStore::Open(dir.path())->HasKey("ShopItem_0_isInUse"));
    EXPECT_GT(LevelPlayTest::store->unsavedCount(), 0u);
}

}  // namespace
}  // namespace storetest
