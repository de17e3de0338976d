// The skin catalogue: the defaults of a fresh install, the keys of the cells,
// one skin in use per page, Included skins, choosing cells, video unlocks,
// and what a skin in use does to the game.
#include <gtest/gtest.h>

#include "engine/render/line_renderer.h"
#include "game/level_play/line_data.h"
#include "tests/game/ui/store_fixture.h"

namespace storetest {
namespace {

using UnlockType = ItemSkin::UnlockType;

TEST_F(StoreTest, AFreshInstallOwnsAndUsesTheFirstSkinOfEachPage) {
    EXPECT_TRUE(StorePopup::IsInitializedDefaultSkin());
    for (StorePage* page : {&Characters(), &Lines()}) {
        ItemSkin& first = Cell(*page, 0);
        EXPECT_TRUE(first.IsUnlock()) << first.key;
        EXPECT_TRUE(first.IsInUse()) << first.key;
        EXPECT_EQ(page->currentItemInUse.get(), &first);
        // The in-use mark of the cell shows, the lock does not.
        EXPECT_TRUE(Shown(first.iconTick) && Shown(first.bgInUse)) << first.key;
        EXPECT_FALSE(Shown(first.iconLock) || Shown(first.bgLock)) << first.key;
    }
    EXPECT_EQ(store->listItemInUse.size(), 2u);
    // The game uses them from the first level on.
    ASSERT_TRUE(controller->currentSwingObject);
    EXPECT_EQ(controller->currentSwingObject->root().name, "Swing_Balloon");
    const LineData& classic = *Cell(Lines(), 0).lineSkinData;
    EXPECT_EQ(pen->line->startColor(), classic.colorGradient.Evaluate(0.0f));
    EXPECT_EQ(pen->line->endColor(), classic.colorGradient.Evaluate(1.0f));
}

TEST_F(StoreTest, CellsAreKeyedByTypeAndPositionAndHaveEachUnlockType) {
    struct Case {
        StorePage* page;
        const char* prefix;
    } cases[] = {{&Characters(), "ShopItem_"}, {&Lines(), "ShopLine_"}};
    for (const Case& c : cases) {
        ASSERT_EQ(c.page->listItemSkin.size(), 12u);
        for (int i = 0; i < 12; ++i) EXPECT_EQ(Cell(*c.page, i).key, c.prefix + std::to_string(i));
        // Each page holds one unlock type: six coin, three video, three Included.
        const UnlockType types[] = {UnlockType::Coin, UnlockType::RewardVideo,
                                    UnlockType::Included};
        ASSERT_EQ(c.page->listPage.size(), 3u);
        for (int p = 0; p < 3; ++p)
            for (const auto& cell : c.page->listPage[p]->listItem)
                EXPECT_EQ(cell->unlockType, types[p]) << cell->key;
    }
    // Ten or more different carriers, each its own swing item.
    std::set<std::string> carriers;
    for (const auto& cell : Characters().listItemSkin)
        if (cell->itemSkinTemplate) carriers.insert(cell->itemSkinTemplate->root().name);
    EXPECT_EQ(carriers.size(), 12u);
}

TEST_F(StoreTest, IncludedSkinsAreOwnedAfterEveryRefresh) {
    ItemSkin& included = Cell(Characters(), 9);
    ASSERT_EQ(included.unlockType, UnlockType::Included);
    EXPECT_TRUE(included.IsUnlock());
    included.SetIsUnlock(false);  // a store that lost the flag
    popup->OnOpen(true);
    EXPECT_TRUE(included.IsUnlock());
    EXPECT_FALSE(Shown(included.iconLock));
    // One click puts it in use.
    included.OnClick();
    EXPECT_TRUE(included.IsInUse());
    EXPECT_FALSE(Cell(Characters(), 0).IsInUse());
}

TEST_F(StoreTest, ChoosingACellMovesTheMarkWithinItsPageOnly) {
    ItemSkin& owned = Cell(Characters(), 2);
    owned.OnUnlock();
    owned.OnClick();
    EXPECT_TRUE(owned.IsInUse());
    EXPECT_FALSE(Cell(Characters(), 0).IsInUse());
    EXPECT_TRUE(Cell(Lines(), 0).IsInUse());  // the other page keeps its skin
    EXPECT_EQ(controller->currentSwingObject->root().name, "Swing_Umbrella");
    EXPECT_EQ(store->listItemInUse[0].get(), &owned);

    // Clicking the skin in use, or a locked coin skin, changes nothing.
    owned.OnClick();
    Cell(Characters(), 3).OnClick();
    EXPECT_TRUE(owned.IsInUse());
    EXPECT_FALSE(Cell(Characters(), 3).IsUnlock());
    EXPECT_FALSE(Cell(Characters(), 3).IsInUse());
}

TEST_F(StoreTest, APageFoundWithoutASkinInUsePutsItsFirstSkinInUse) {
    Cell(Lines(), 0).SetIsInUse(false);
    store->UpdateListItemInUse();
    EXPECT_EQ(store->listItemInUse[1].get(), nullptr);
    engine.Frame();
    engine.Frame();
    EXPECT_TRUE(Cell(Lines(), 0).IsInUse());
    EXPECT_EQ(Lines().currentItemInUse.get(), &Cell(Lines(), 0));
    EXPECT_EQ(store->listItemInUse[1].get(), &Cell(Lines(), 0));
}

TEST_F(StoreTest, AVideoSkinIsGivenOnlyWhenTheVideoIsWatched) {
    popup->OnOpen(true);
    store->OnClickTab(store->listTab[1].get());  // the lines
    ItemSkin& video = Cell(Lines(), 6);
    ASSERT_EQ(video.unlockType, UnlockType::RewardVideo);
    EXPECT_TRUE(Shown(video.iconVideo));
    // Closed before the end: nothing.
    video.OnClick();
    ASSERT_NE(Video(), nullptr);
    Video()->OnClickClose();
    RunSeconds(0.2f);
    EXPECT_FALSE(video.IsUnlock());
    // Watched: owned, in use, applied to the path.
    video.OnClick();
    WatchVideo();
    RunSeconds(0.1f);
    EXPECT_TRUE(video.IsUnlock());
    EXPECT_TRUE(video.IsInUse());
    EXPECT_FALSE(Shown(video.iconVideo));
    EXPECT_FALSE(Cell(Lines(), 0).IsInUse());
    EXPECT_EQ(pen->line->startColor(), video.lineSkinData->colorGradient.Evaluate(0.0f));
}

TEST_F(StoreTest, TheWheelAndTheGiftDrawOnlyLockedVideoSkins) {
    auto available = store->GetAllItemAvailableForRandom();
    ASSERT_EQ(available.size(), 6u);  // three per page
    for (const auto& skin : available) {
        EXPECT_EQ(skin->unlockType, UnlockType::RewardVideo);
        EXPECT_FALSE(skin->IsUnlock());
    }
    EXPECT_EQ(available.front().get(), &Cell(Characters(), 6));  // catalogue order
    Cell(Characters(), 6).OnUnlock();
    EXPECT_EQ(store->GetAllItemAvailableForRandom().size(), 5u);
}

}  // namespace
}  // namespace storetest
