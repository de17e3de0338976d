// Level select: the three looks by stored progress, the row it opens at,
// what a cell tap does, recycled rows while scrolling, and its buttons.
#include "game/ui/select_level.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>

#include "engine/ui/button.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_image.h"
#include "game/ui/store_popup.h"
#include "tests/game/ui/screens_fixture.h"

namespace screenstest {
namespace {

// What a cell shows, as LookOf reads it back from the background sprite, so the tests judge the
// picture and not the stored progress.
enum class Look { Passed, Playing, Locked };

class SelectLevelTest : public ScreensTest {
protected:
    // The base SetUp comes first because AddScreen needs its scene and canvas, and `ui` must exist
    // before the two references are set.
    void SetUp() override {
        ScreensTest::SetUp();
        select = AddScreen<SelectLevel>("UI/SelectLevel");
        ASSERT_NE(select, nullptr);
        ui->selectLevel = engine::Ref<BaseUI>(select);
        ui->coinGroup = engine::Ref<engine::GameObject>(Make("CoinGroup"));
        engine.Frame();
    }
    // Progress is stored before OnOpen, because the screen takes its looks and opening row from
    // it. This calls the screen directly and leaves ui->currentUI alone.
    void Open(int current, bool passedAll) {
        LocalStorage::SetCurrentLevelID(current);
        LocalStorage::SetIsPassedAllLevel(passedAll);
        select->OnOpen();
        engine.Frame();
    }
    /// Every level cell on display, by level number.
    std::map<int, CellUI*> ShownCells() const {
        // The footer is not a RowCellView, so the cast skips it, and hidden cells are left out.
        // The pointers are good only until the next scroll, when a recycled cell may stand for
        // another level.
        std::map<int, CellUI*> cells;
        for (const auto& view : select->scroller->activeCellViews())
            if (auto* row = dynamic_cast<RowCellView*>(view.get()))
                for (const auto& cell : row->listCell)
                    if (cell->container->activeSelf()) cells[cell->ID] = cell.get();
        return cells;
    }
    // A sprite that matches neither of the first two counts as Locked.
    static Look LookOf(const CellUI& cell) {
        if (cell.bgImage->sprite() == cell.spritePass) return Look::Passed;
        if (cell.bgImage->sprite() == cell.spritePlaying) return Look::Playing;
        return Look::Locked;
    }
    /// The scroll position that centres row `row`, kept within the list's ends.
    float CentredOn(int row) const {
        const auto& list = *select->scroller;
        // Half of the 275 row height is added and half the viewport taken off. At offset 0 with a
        // viewport of 1000 this gives 137.5 - 500 = -362.5, which the clamp turns into 0.
        const float centred = list.OffsetOf(row) + 275.0f * 0.5f - list.ViewportSize() * 0.5f;
        return std::clamp(centred, 0.0f, list.ScrollSize());
    }

    SelectLevel* select = nullptr;
};

TEST_F(SelectLevelTest, CellsShowTheirLookAndTheListOpensAtTheCurrentRow) {
    struct Case {
        int current;
        bool passedAll;
        // The row counted from 0, three levels to a row: (current - 1) / 3, so level 60 is in row
        // 59 / 3 = 19 and level 150 in row 49.
        int row;
    } cases[] = {{1, false, 0}, {4, false, 1}, {60, false, 19}, {150, false, 49}, {150, true, 49}};
    for (const Case& c : cases) {
        SCOPED_TRACE("current " + std::to_string(c.current) + (c.passedAll ? " all passed" : ""));
        Open(c.current, c.passedAll);
        EXPECT_FLOAT_EQ(select->scroller->scrollPosition(), CentredOn(c.row));
        const auto cells = ShownCells();
        // Without this check an empty list would skip the loop below and its expectations.
        ASSERT_TRUE(cells.count(c.current));
        int pulsing = 0;
        for (const auto& [id, cell] : cells) {
            // The current level counts as passed only once all levels are. With 150 current, the
            // flag alone turns its cell from Playing to Passed.
            const bool passed = id < c.current || (id == c.current && c.passedAll);
            const Look expected = passed            ? Look::Passed
                                  : id == c.current ? Look::Playing
                                                    : Look::Locked;
            EXPECT_EQ(LookOf(*cell), expected) << id;
            EXPECT_EQ(cell->button->interactable(), expected != Look::Locked) << id;
            const engine::Color colour = expected == Look::Passed    ? CellUI::kPassedColor
                                         : expected == Look::Playing ? CellUI::kPlayingColor
                                                                     : CellUI::kLockedColor;
            EXPECT_EQ(cell->textLevelID->color(), colour) << id;
            EXPECT_EQ(cell->textLevelID->text(), std::to_string(id));
            pulsing += cell->isPulsing() ? 1 : 0;
        }
        EXPECT_EQ(pulsing, c.passedAll ? 0 : 1);
    }
    // The colours by number.
    EXPECT_EQ(CellUI::kPassedColor, (engine::Color{64 / 255.0f, 108 / 255.0f, 139 / 255.0f, 1}));
    EXPECT_EQ(CellUI::kPlayingColor, (engine::Color{190 / 255.0f, 138 / 255.0f, 27 / 255.0f, 1}));
    EXPECT_EQ(CellUI::kLockedColor, (engine::Color{110 / 255.0f, 110 / 255.0f, 110 / 255.0f, 1}));
}

TEST_F(SelectLevelTest, FiftyRowsOfTwoHundredSeventyFiveAndAFooter) {
    Open(1, false);
    // 150 levels at three per row make 50 rows, indices 0 to 49, and the footer takes index 50.
    EXPECT_EQ(select->data.size(), 51u);
    EXPECT_NE(dynamic_cast<FooterData*>(select->data.back().get()), nullptr);
    EXPECT_FLOAT_EQ(select->GetCellViewSize(*select->scroller, 50), 275.0f);
    select->scroller->SetScrollPosition(select->scroller->ScrollSize());
    const auto* footer = dynamic_cast<CrossAdsCellView*>(select->scroller->CellViewAt(50));
    ASSERT_NE(footer, nullptr);
    EXPECT_EQ(footer->gameObject()->name(), "[Cross Ads]");
    // The name counts levels from 0: row 49 starts at 49 x 3 = 147, so its cells are levels 148 to
    // 150.
    EXPECT_EQ(select->scroller->CellViewAt(49)->gameObject()->name(), "Cell 147 to 149");
    // Only the rows in view and one more at each end exist.
    const int inView = static_cast<int>(select->scroller->ViewportSize() / 275.0f) + 2;
    // Pooled views count too, so views that pile up unused also break the limit. A viewport of
    // 1000 gives 3 + 2 = 5 in view and a limit of 7.
    EXPECT_LE(static_cast<int>(select->scroller->activeCellViews().size()) +
                  select->scroller->pooledCellViews(),
              inView + 2);
}

TEST_F(SelectLevelTest, ARecycledRowPulsesOnlyOnTheCurrentLevel) {
    Open(2, false);
    // A first pass over the whole list puts the row views through recycling before anything is
    // checked. Steps of 100 are shorter than a row, so no row is jumped over.
    for (float y = 0.0f; y <= select->scroller->ScrollSize(); y += 100.0f)
        select->scroller->SetScrollPosition(y);
    select->scroller->SetScrollPosition(0.0f);
    for (float y = 0.0f; y <= 3000.0f; y += 100.0f) {
        select->scroller->SetScrollPosition(y);
        for (const auto& [id, cell] : ShownCells()) {
            EXPECT_EQ(cell->isPulsing(), id == 2) << id << " at " << y;
            // Level 2's own cell is exempt, since its pulse may have moved its scale away from 1.
            if (id != 2) {
                EXPECT_FLOAT_EQ(cell->transform().localScale().x, 1.0f) << id;
            }
        }
    }
}

// The pulse is scale 1.1 over 1 s after 0.1 s, back and forth. Time passes
// after each scroll here, so a cell that kept an old pulse when it was
// recycled would be seen growing.
TEST_F(SelectLevelTest, ARecycledPulsingCellStopsGrowingWhileTimePasses) {
    Open(2, false);
    engine.RunFrames(Frames(0.6f));  // level 2's cell is half way to 1.1
    CellUI* pulsing = ShownCells().at(2);
    // 0.6 s less the 0.1 s delay is half of the 1 s growth, so 1 + 0.1 x 0.5 = 1.05. The tolerance
    // also takes in the frame that Open has run.
    EXPECT_NEAR(pulsing->transform().localScale().x, 1.05f, 0.01f);
    // Far enough down that level 2's row is reused for other levels.
    for (float y : {1500.0f, 3000.0f, 6000.0f}) {
        select->scroller->SetScrollPosition(y);
        // Long enough for a leftover pulse to get past its delay and show in the scale.
        engine.RunFrames(Frames(0.6f));
        for (const auto& [id, cell] : ShownCells())
            EXPECT_FLOAT_EQ(cell->transform().localScale().x, 1.0f) << id << " at " << y;
    }
    // Back at the top: level 2's cell pulses again, from 1.
    select->scroller->SetScrollPosition(0.0f);
    // Looked up afresh, because level 2 may now be shown by a different cell object.
    CellUI* again = ShownCells().at(2);
    // No frame has run since the scroll, so the scale must already be back at exactly 1 and not at
    // the earlier 1.05.
    EXPECT_FLOAT_EQ(again->transform().localScale().x, 1.0f);
    engine.RunFrames(Frames(0.6f));
    EXPECT_NEAR(again->transform().localScale().x, 1.05f, 0.01f);
}

TEST_F(SelectLevelTest, ARowOfFourHidesTheCellsPastTheLastLevel) {
    select->numberOfCellsPerRow = 4;
    select->LoadData();
    // 37 full rows hold 148 levels, the last two need a 38th, and the footer is the one added.
    EXPECT_EQ(select->data.size(), 38u + 1u);
    // A row of four cells made here, set as the last row.
    engine::GameObject* rowObject = Make("Row");
    auto* row = rowObject->AddComponent<RowCellView>();
    for (int i = 0; i < 4; ++i) {
        engine::GameObject* cellObject = Make("Cell", &rowObject->transform());
        auto* cell = cellObject->AddComponent<CellUI>();
        cell->container =
            engine::Ref<engine::GameObject>(Make("Content", &cellObject->transform()));
        row->listCell.emplace_back(cell);
    }
    // Row 37 starts after 37 x 4 = 148 levels, so its cells would be 149 to 152, and the last two
    // have no level to show.
    row->SetData(select->data, 37);
    EXPECT_EQ(row->listCell[0]->ID, 149);
    EXPECT_EQ(row->listCell[1]->ID, 150);
    EXPECT_TRUE(row->listCell[1]->container->activeSelf());
    EXPECT_FALSE(row->listCell[2]->container->activeSelf());
    EXPECT_FALSE(row->listCell[3]->container->activeSelf());
}

TEST_F(SelectLevelTest, OnlyUnlockedCellsPlayTheirLevel) {
    // Open does not go through UIController, so the screen to be left is named here.
    ui->currentUI = engine::Ref<BaseUI>(select);
    Open(3, false);
    auto cells = ShownCells();
    cells[5]->button->Click();  // locked: the button takes no click
    // The condition never holds, so this runs the full second and gives a wrongly started level
    // time to appear.
    RunUntil([] { return false; }, 1.0f);
    EXPECT_TRUE(select->container->activeSelf());
    cells[2]->button->Click();
    ASSERT_TRUE(RunUntil([this] { return ui->currentUI.get() == gamePlay; }, 2.0f));
    EXPECT_FALSE(select->container->activeSelf());
    ASSERT_NE(level(), nullptr);
    // Level 2 was already passed and the stored level is 3, so the tapped cell decides what is
    // played.
    EXPECT_EQ(controller->currentLevelID, 2);
    EXPECT_EQ(level()->gameObject()->name(), "Level_2");
}

TEST_F(SelectLevelTest, BackGoesToTheMainMenuAndStoreOpensTheInGameForm) {
    auto store = Make("Store")->AddComponent<StorePopup>();
    ui->storePopup = engine::Ref<StorePopup>(store);
    Open(1, false);
    // Opening the screen hides the counter, so its return below is the work of the store.
    EXPECT_FALSE(ui->coinGroup->activeSelf());
    select->OnClickStore();
    EXPECT_TRUE(store->isActive);
    EXPECT_FALSE(store->isOpenOnMainMenu);
    EXPECT_TRUE(ui->coinGroup->activeSelf());  // the store shows the counter over this screen
    // The store is still open at this point; Back must reach the menu all the same.
    select->OnClickBack();
    ASSERT_TRUE(RunUntil([this] { return ui->currentUI.get() == menu; }, 2.0f));
    EXPECT_FALSE(select->container->activeSelf());
}

}  // namespace
}  // namespace screenstest
