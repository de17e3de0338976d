// The random unlock (its price steps, its hops, what it may land on and
// what it refuses) and the store popup's forms, pages and preview.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "engine/render/particle_system.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_line.h"
#include "game/level_play/level.h"
#include "game/level_play/line_data.h"
#include "game/level_play/swing_item.h"
#include "game/progress/wallet.h"
#include "tests/game/ui/store_fixture.h"

namespace storetest {
namespace {

bool Near(engine::Vec3 a, engine::Vec3 b) {
    return std::fabs(a.x - b.x) < 1e-3f && std::fabs(a.y - b.y) < 1e-3f;
}

class RandomUnlockTest : public StoreTest {
protected:
    void SetUp() override {
        StoreTest::SetUp();
        popup->OnOpen(true);
        RunSeconds(0.6f);
    }
    /// Runs one random unlock to its end; the skin it gave (null when none started).
    ItemSkin* Unlock() {
        std::set<ItemSkin*> locked;
        for (const auto& cell : Characters().listItemSkin)
            if (!cell->IsUnlock()) locked.insert(cell.get());
        store->OnClickUnlockRandom();
        if (!popup->isRandomItem) return nullptr;
        RunSeconds(3.0f);
        for (ItemSkin* cell : locked)
            if (cell->IsUnlock()) return cell;
        return nullptr;
    }
    bool ButtonOn() const { return store->btnUnlockRandom->interactable(); }
};

TEST_F(RandomUnlockTest, EachUnlockPaysItsStepAndThePriceRisesAlongTheTable) {
    // The table by number; past its last row the price stays there.
    const int prices[] = {100, 150, 250, 400, 600};
    LocalStorage::SetNumberOfCoin(10000);
    int coins = 10000;
    for (int k = 0; k < 5; ++k) {
        EXPECT_EQ(StoreController::UnlockRandomTimes(), k + 1);
        EXPECT_EQ(store->unlockRandomPriceText->text(), std::to_string(prices[k]));
        ItemSkin* won = Unlock();
        ASSERT_NE(won, nullptr) << k;
        coins -= prices[k];
        EXPECT_EQ(LocalStorage::NumberOfCoin(), coins) << k;
        // The prize is a coin skin of the shown page, now owned and in use.
        EXPECT_EQ(won->unlockType, ItemSkin::UnlockType::Coin);
        EXPECT_TRUE(won->IsInUse());
        EXPECT_EQ(controller->currentSwingObject.get(), won->itemSkinTemplate.get());
    }
    // Every coin skin of the page is owned now: the button is off and a click takes nothing.
    EXPECT_FALSE(ButtonOn());
    EXPECT_EQ(Unlock(), nullptr);
    EXPECT_EQ(LocalStorage::NumberOfCoin(), coins);
}

TEST_F(RandomUnlockTest, ThePriceStaysAtTheLastRow) {
    StoreController::SetUnlockRandomTimes(7);
    store->NextRandomTimes();
    EXPECT_EQ(StoreController::UnlockRandomTimes(), 7);
    EXPECT_EQ(store->unlockRandomPriceText->text(), "1200");
    LocalStorage::SetNumberOfCoin(1200);
    ASSERT_NE(Unlock(), nullptr);
    EXPECT_EQ(LocalStorage::NumberOfCoin(), 0);
    EXPECT_EQ(StoreController::UnlockRandomTimes(), 7);
}

TEST_F(RandomUnlockTest, OneCandidateTakesThreeHopsAndIsAlwaysTheOneGiven) {
    for (int i = 1; i <= 4; ++i) Cell(Characters(), i).SetIsUnlock(true);
    ItemSkin& last = Cell(Characters(), 5);
    LocalStorage::SetNumberOfCoin(100);
    store->OnClickUnlockRandom();
    EXPECT_TRUE(popup->isRandomItem);
    // 3 hops of 0.15 s: still running just before 0.45 s, done just after.
    RunSeconds(0.43f);
    EXPECT_TRUE(popup->isRandomItem);
    EXPECT_TRUE(store->frameRandom->activeSelf());
    EXPECT_TRUE(Near(store->frameRandom->transform().position(), last.transform().position()));
    RunSeconds(0.05f);
    EXPECT_FALSE(popup->isRandomItem);
    EXPECT_FALSE(store->frameRandom->activeSelf());
    EXPECT_EQ(store->countRandom, 3);
    EXPECT_TRUE(last.IsUnlock() && last.IsInUse());
    EXPECT_FALSE(ButtonOn());
}

TEST_F(RandomUnlockTest, NeverLandsOnAnOwnedSkin) {
    // Cells 1, 3 and 5 owned: every prize, hop after hop, is 2 or 4.
    for (int i : {1, 3, 5}) Cell(Characters(), i).SetIsUnlock(true);
    LocalStorage::SetNumberOfCoin(10000);
    store->OnClickUnlockRandom();
    const std::set<const ItemSkin*> candidates = {&Cell(Characters(), 2), &Cell(Characters(), 4)};
    while (popup->isRandomItem) {
        engine.Frame();
        if (!store->frameRandom->activeSelf()) continue;
        bool onCandidate = false;
        for (const ItemSkin* c : candidates)
            onCandidate |=
                Near(store->frameRandom->transform().position(), c->transform().position());
        EXPECT_TRUE(onCandidate);
    }
    EXPECT_EQ(store->countRandom, 6);
    EXPECT_NE(Cell(Characters(), 2).IsUnlock(), Cell(Characters(), 4).IsUnlock());
}

TEST_F(RandomUnlockTest, ThePrizeIsStoredWithThePaymentAndTheHopsOnlyShowIt) {
    LocalStorage::SetNumberOfCoin(130);
    ItemSkin& before = Cell(Characters(), 0);
    store->OnClickUnlockRandom();
    ASSERT_TRUE(popup->isRandomItem);
    // Before a single hop: 100 coins gone, one coin skin owned and in use in
    // its place, the next step stored. A quit now keeps all of it.
    EXPECT_EQ(Saved().GetInt("NumberOfCoinKey", -1), 30);
    EXPECT_EQ(Saved().GetInt("UnlockRandomTimes", -1), 2);
    ItemSkin* prize = nullptr;
    for (int i = 1; i < 6; ++i)
        if (Cell(Characters(), i).IsUnlock()) {
            EXPECT_EQ(prize, nullptr) << "two prizes";
            prize = &Cell(Characters(), i);
        }
    ASSERT_NE(prize, nullptr);
    EXPECT_TRUE(prize->IsInUse());
    EXPECT_FALSE(before.IsInUse());
    // The cells keep their look until the last hop, which lands on the prize.
    EXPECT_TRUE(Shown(prize->iconLock));
    EXPECT_TRUE(Shown(before.iconTick));
    while (popup->isRandomItem) engine.Frame();
    EXPECT_TRUE(Near(store->frameRandom->transform().position(), prize->transform().position()));
    EXPECT_TRUE(Shown(prize->iconTick));
    EXPECT_FALSE(Shown(prize->iconLock) || Shown(before.iconTick));
    EXPECT_EQ(controller->currentSwingObject.get(), prize->itemSkinTemplate.get());
    EXPECT_EQ(store->unlockRandomPriceText->text(), "150");
}

// Switching tabs while the frame hops: the prize goes in use on its own
// page, and each page keeps exactly one skin in use, in cells and keys.
TEST_F(RandomUnlockTest, SwitchingTabsDuringTheHopsLeavesOneSkinInUsePerPage) {
    LocalStorage::SetNumberOfCoin(100);
    store->OnClickUnlockRandom();
    RunSeconds(0.5f);
    store->OnClickTab(store->listTab[1].get());
    RunSeconds(3.0f);  // the hops end with the lines tab chosen
    store->OnClickTab(store->listTab[0].get());
    for (StorePage* page : {&Characters(), &Lines()}) {
        int stored = 0, ticks = 0;
        for (const auto& cell : page->listItemSkin) {
            stored += Saved().GetInt(cell->key + "_isInUse", 0) == 1;
            ticks += Shown(cell->iconTick);
        }
        EXPECT_EQ(stored, 1) << ItemSkinTypeName(page->itemSkinType);
        EXPECT_EQ(ticks, 1) << ItemSkinTypeName(page->itemSkinType);
    }
    EXPECT_TRUE(Cell(Lines(), 0).IsInUse());
    EXPECT_FALSE(Cell(Characters(), 0).IsInUse());
}

// Whatever step the save holds, the price is a row of the table and the
// step after an unlock is one too.
TEST_F(RandomUnlockTest, AStoredStepOutsideTheTableReadsAsItsNearestRow) {
    const struct {
        int stored;
        const char* price;
        int after;
    } cases[] = {{std::numeric_limits<int>::max(), "1200", std::numeric_limits<int>::max()},
                 {7, "1200", 7},
                 {0, "100", 2},
                 {-5, "100", 2},
                 {std::numeric_limits<int>::min(), "100", 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        for (int i = 1; i < 6; ++i) Cell(Characters(), i).SetIsUnlock(false);
        StoreController::SetUnlockRandomTimes(c.stored);
        store->UpdateUI();
        EXPECT_EQ(store->unlockRandomPriceText->text(), c.price);
        LocalStorage::SetNumberOfCoin(1200);
        ASSERT_NE(Unlock(), nullptr);
        EXPECT_EQ(LocalStorage::NumberOfCoin(), 1200 - std::stoi(c.price));
        EXPECT_EQ(Saved().GetInt("UnlockRandomTimes", 0), c.after);
    }
}

// The button follows the page on show: a tab switch and a swipe each
// refresh it, whichever way it has to turn.
TEST_F(RandomUnlockTest, TheButtonFollowsTheShownPageOnATabSwitchAndASwipe) {
    for (int i = 1; i < 6; ++i) Cell(Characters(), i).SetIsUnlock(true);
    store->UpdateBtnUnlockRandomStatus();
    ASSERT_FALSE(ButtonOn()) << "nothing left to draw on the character coin page";
    store->OnClickTab(store->listTab[1].get());
    EXPECT_TRUE(ButtonOn()) << "the line coin page has locked skins";
    store->OnClickTab(store->listTab[0].get());
    EXPECT_FALSE(ButtonOn());
    engine::PageScroll& pages = *Characters().pageScroll;
    pages.GoToPage(1);  // the video page still has locked skins
    RunSeconds(1.0f);
    EXPECT_TRUE(ButtonOn());
    pages.GoToPage(0);
    RunSeconds(1.0f);
    EXPECT_FALSE(ButtonOn());
}

// The coin-video button says "+100": a watched video pays those coins once,
// as the flight starts, and taps meanwhile offer no second video.
TEST_F(RandomUnlockTest, TheCoinVideoPaysTheAmountOnItsButtonOnce) {
    engine::Transform* label = store->coinRewardVideoObj->transform().Find("Face/Amount");
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->gameObject()->GetComponent<engine::Text>()->text(), "+100");
    LocalStorage::SetNumberOfCoin(30);
    store->OnClickCoinRewardVideo(store->coinRewardAmount);
    ASSERT_NE(Video(), nullptr);
    WatchVideo();
    engine.Frame();
    EXPECT_EQ(LocalStorage::NumberOfCoin(), 130);
    EXPECT_TRUE(ui->isFlyingCoin);
    store->OnClickCoinRewardVideo(store->coinRewardAmount);
    EXPECT_EQ(Video(), nullptr);
    ASSERT_TRUE(RunUntil([this] { return !ui->isFlyingCoin; }, 3.0f));
    RunSeconds(1.0f);
    EXPECT_EQ(LocalStorage::NumberOfCoin(), 130);
}

TEST_F(RandomUnlockTest, RefusedClicksTakeNothing) {
    struct Case {
        const char* what;
        int coins;
        std::function<void()> arrange;
    } cases[] = {
        {"too few coins", 99, [] {}},
        {"coins flying", 500, [this] { ui->isFlyingCoin = true; }},
        {"an unlock already running", 500, [this] { popup->isRandomItem = true; }},
        {"a video page shown", 500,
         [this] {
             Characters().currentPage = Characters().listPage[1];
             store->UpdateBtnUnlockRandomStatus();
         }},
    };
    for (const Case& c : cases) {
        LocalStorage::SetNumberOfCoin(c.coins);
        c.arrange();
        store->OnClickUnlockRandom();
        RunSeconds(1.0f);
        EXPECT_EQ(LocalStorage::NumberOfCoin(), c.coins) << c.what;
        EXPECT_EQ(StoreController::UnlockRandomTimes(), 1) << c.what;
        for (int i = 1; i < 6; ++i) EXPECT_FALSE(Cell(Characters(), i).IsUnlock()) << c.what;
        ui->isFlyingCoin = false;
        popup->isRandomItem = false;
        Characters().currentPage = Characters().listPage[0];
    }
}

TEST_F(RandomUnlockTest, TheCloseButtonWaitsForTheUnlock) {
    LocalStorage::SetNumberOfCoin(100);
    store->OnClickUnlockRandom();
    popup->OnClickClose();
    RunSeconds(0.3f);
    EXPECT_TRUE(popup->container->activeSelf());
    RunSeconds(3.0f);
    popup->OnClickClose();
    RunSeconds(0.3f);
    EXPECT_FALSE(popup->container->activeSelf());
}

TEST_F(RandomUnlockTest, ASpentBalanceTurnsTheButtonOffAndBack) {
    // The button follows the page, not the coins: a page with locked coin
    // skins keeps it on whatever the balance.
    EXPECT_TRUE(ButtonOn());
    Wallet::AddCoins(-Wallet::Coins());
    EXPECT_TRUE(ButtonOn());
    Characters().currentPage = Characters().listPage[2];  // Included page: all owned
    Wallet::AddCoins(50);
    EXPECT_FALSE(ButtonOn());
}

// --- The popup ---

TEST_F(StoreTest, TheMainMenuAndTheInGameFormsDifferOnlyInTheCoinCounter) {
    struct Case {
        bool onMainMenu;
        bool counterBefore;
        bool counterOpen;
        bool counterAfter;
    } cases[] = {
        {true, false, false, false},  // the main menu leaves the counter alone
        {true, true, true, true},
        {false, false, true, false},  // in game: shown while open, hidden after
    };
    for (const Case& c : cases) {
        ui->coinGroup->SetActive(c.counterBefore);
        popup->OnOpen(c.onMainMenu);
        EXPECT_EQ(ui->coinGroup->activeSelf(), c.counterOpen) << c.onMainMenu;
        RunSeconds(0.9f);  // opened, then the close button grows in
        EXPECT_FLOAT_EQ(popup->btnClose->transform().localScale().x, 1.0f);
        popup->OnClickClose();
        RunSeconds(0.3f);
        EXPECT_EQ(ui->coinGroup->activeSelf(), c.counterAfter) << c.onMainMenu;
        EXPECT_FALSE(popup->isActive);
    }
}

// Over the gameplay screen or level select the counter's own place is the
// dimmed SKINS button: while the store is open it stands in the panel.
TEST_F(StoreTest, TheInGameFormMovesTheCounterIntoThePanelAndBack) {
    engine::GameObject* home = Make("Hud", &canvasObject->transform());
    ui->coinGroup->transform().SetParent(&home->transform(), false);
    engine::GameObject* other = Make("Other", &home->transform());
    engine::RectTransform& rect = engine::RectTransform::Of(*ui->coinGroup);
    rect.SetAnchors({1, 1}, {1, 1});
    rect.SetPivot({1, 1});
    rect.SetAnchoredPosition({-36, -40});
    for (bool onMainMenu : {false, true}) {
        SCOPED_TRACE(onMainMenu);
        popup->OnOpen(onMainMenu);
        EXPECT_EQ(ui->coinGroup->transform().parent(),
                  onMainMenu ? &home->transform() : &popup->coinSlot->transform());
        RunSeconds(0.9f);
        popup->OnClickClose();
        RunSeconds(0.3f);
        EXPECT_EQ(ui->coinGroup->transform().parent(), &home->transform());
        EXPECT_EQ(ui->coinGroup->transform().GetSiblingIndex(), 0);
        EXPECT_EQ(other->transform().GetSiblingIndex(), 1);
        EXPECT_EQ(rect.anchoredPosition(), (engine::Vec2{-36, -40}));
        EXPECT_EQ(rect.pivot(), (engine::Vec2{1, 1}));
    }
}

TEST_F(StoreTest, TheMainMenuOpensTheMainMenuFormAndTheGameplayScreenTheInGameForm) {
    menu->OnClickStore();
    EXPECT_TRUE(popup->isActive);
    EXPECT_TRUE(popup->isOpenOnMainMenu);
    popup->OnClose();
    RunSeconds(0.3f);
    ASSERT_NE(Load(1), nullptr);
    gamePlay->OnOpen();
    gamePlay->OnClickStore();
    EXPECT_TRUE(popup->isActive);
    EXPECT_FALSE(popup->isOpenOnMainMenu);
}

TEST_F(StoreTest, AStorePageWithOnePageShowsNoDots) {
    Characters().listPage[1]->gameObject()->SetActive(false);
    Characters().listPage[2]->gameObject()->SetActive(false);
    popup->OnOpen(true);
    EXPECT_EQ(Characters().pageScroll->pageCount(), 1);
    EXPECT_FALSE(Characters().pageScroll->pagination->activeSelf());
    store->OnClickTab(store->listTab[1].get());
    EXPECT_TRUE(Lines().pageScroll->pagination->activeSelf());
}

TEST_F(StoreTest, OpeningShowsTheFirstTabOnThePageOfItsSkinInUse) {
    Cell(Characters(), 7).OnUnlock();
    Cell(Characters(), 7).OnInUse(false);  // on the video page
    popup->OnOpen(true);
    store->OnClickTab(store->listTab[1].get());
    EXPECT_TRUE(Lines().container->activeSelf());
    EXPECT_FALSE(Characters().container->activeSelf());
    popup->OnClose();
    RunSeconds(0.3f);
    popup->OnOpen(true);
    EXPECT_TRUE(store->listTab[0]->isActive);
    EXPECT_FALSE(store->listTab[1]->isActive);
    EXPECT_TRUE(Characters().container->activeSelf());
    EXPECT_EQ(Characters().currentPage.get(), Characters().listPage[1].get());
    EXPECT_EQ(Characters().pageScroll->CurrentPage(), 1);
    // Not a coin page: the coin controls are hidden.
    EXPECT_FALSE(Characters().groupButton->activeSelf());
    // Three pages: the dots show.
    EXPECT_TRUE(Characters().pageScroll->pagination->activeSelf());
}

TEST_F(StoreTest, SwipingToAVideoPageHidesTheCoinControlsAndBackGrowsThem) {
    popup->OnOpen(true);
    RunSeconds(0.6f);
    engine::PageScroll& pages = *Characters().pageScroll;
    engine::GameObject* group = Characters().groupButton.get();
    ASSERT_TRUE(group->activeSelf());
    pages.GoToPage(1);
    RunSeconds(1.0f);
    EXPECT_EQ(Characters().currentPage.get(), Characters().listPage[1].get());
    EXPECT_FALSE(group->activeSelf());
    pages.GoToPage(0);
    ASSERT_TRUE(RunUntil([&] { return group->activeSelf(); }, 1.0f));
    EXPECT_LT(group->transform().localScale().x, 0.5f);
    RunSeconds(0.5f);
    EXPECT_FLOAT_EQ(group->transform().localScale().x, 1.0f);
    EXPECT_TRUE(store->btnUnlockRandom->interactable());
}

TEST_F(StoreTest, ClosingDuringALevelSwapsTheCarrierOnlyWhenItChanged) {
    ASSERT_NE(Load(1), nullptr);
    gamePlay->OnOpen();
    engine.Frame();
    SwingItem* before = level()->currentSwingItem.get();
    ASSERT_NE(before, nullptr);
    // Closed without a change: the same object.
    popup->OnOpen();
    RunSeconds(0.6f);
    popup->OnClickClose();
    RunSeconds(0.3f);
    EXPECT_EQ(level()->currentSwingItem.get(), before);
    // A new character skin: the level's carrier is the new one.
    popup->OnOpen();
    RunSeconds(0.6f);
    Cell(Characters(), 10).OnClick();  // Included: owned, one click uses it
    popup->OnClickClose();
    RunSeconds(0.3f);
    ASSERT_TRUE(level()->currentSwingItem);
    EXPECT_EQ(level()->currentSwingItem->gameObject()->name(), "Swing_Heart");
}

TEST_F(StoreTest, APreviewLineWithoutEffectDropsThePreviousOne) {
    LineData sparks = *Cell(Lines(), 1).lineSkinData;
    ASSERT_TRUE(sparks.particle);
    popup->UpdateLineData(sparks);
    ASSERT_TRUE(popup->fxLine);
    EXPECT_FALSE(popup->fxLine->isPlaying());  // kept stopped in the preview
    popup->UpdateLineData(*Cell(Lines(), 2).lineSkinData);
    engine.Frame();
    EXPECT_FALSE(popup->fxLine);
    EXPECT_EQ(popup->line->transform().childCount(), 0);
}

}  // namespace
}  // namespace storetest
