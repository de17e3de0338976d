// Skins in the real main scene: a first start plays level 1 with the first
// character and line skins, and a skin chosen in the store before a later
// start is the one its first level uses.
#include <gtest/gtest.h>

#include "engine/prefs/preference_store.h"
#include "engine/render/line_renderer.h"
#include "game/level_play/line_data.h"
#include "game/level_play/swing_item.h"
#include "game/ui/item_skin.h"
#include "game/ui/store_controller.h"
#include "game/ui/store_page.h"
#include "game/ui/store_popup.h"
#include "tests/app/app_fixture.h"

namespace apptest {
namespace {

class SkinsAppTest : public AppTest {
protected:
    StoreController& Store() { return *UIController::instance->storePopup->storeController; }
    ItemSkin& Cell(int tab, int index) {
        return *Store().listTab[tab]->storePage->listItemSkin[index];
    }
    std::string Carrier() {
        return level() && level()->currentSwingItem
                   ? level()->currentSwingItem->gameObject()->name()
                   : "none";
    }
};

TEST_F(SkinsAppTest, AFirstStartPlaysLevelOneWithTheFirstSkins) {
    Start();
    ASSERT_TRUE(RunUntil([&] { return level() != nullptr; }, 2.0f));
    EXPECT_EQ(Carrier(), "Swing_Balloon");
    const LineData& classic = *Cell(1, 0).lineSkinData;
    EXPECT_EQ(pen().line->startColor(), classic.colorGradient.Evaluate(0.0f));
    EXPECT_TRUE(Cell(0, 0).IsInUse() && Cell(1, 0).IsInUse());
}

TEST_F(SkinsAppTest, TheSkinsInUseCarryOverToTheNextStart) {
    Start();
    ASSERT_TRUE(RunUntil([&] { return level() != nullptr; }, 2.0f));
    Cell(0, 11).OnClick();                         // Included: one click puts the trio in use
    Store().OnClickTab(Store().listTab[1].get());  // line cells are chosen on their tab
    Cell(1, 9).OnClick();
    app.reset();
    auto store = engine::PreferenceStore::Open(options.dataDir);
    store->SetInt("FirstOpenKey", 1);  // straight into the level again
    store.reset();
    Start();
    ASSERT_TRUE(RunUntil([&] { return level() != nullptr; }, 2.0f));
    EXPECT_EQ(Carrier(), "Swing_Trio");
    EXPECT_EQ(pen().line->startColor(), Cell(1, 9).lineSkinData->colorGradient.Evaluate(0.0f));
}

}  // namespace
}  // namespace apptest
