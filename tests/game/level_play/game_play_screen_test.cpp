// The gameplay screen: button guards, item slots, the pencil.
#include <cmath>
#include <filesystem>

#include "engine/core/scene.h"
#include "engine/ui/ui_types.h"
#include "game/level_play/item_collect.h"
#include "tests/game/level_play/level_play_fixture.h"
#include "tests/support/test_support.h"

namespace levelplaytest {
namespace {

using GamePlayScreenTest = LevelPlayTest;

// Each guard is checked through what its button would otherwise change: the level id for Skip, the
// level object and screen container for Back, the popup for Store.
TEST_F(GamePlayScreenTest, ButtonsDoNothingOnceTheLevelIsDecided) {
    struct Case {
        const char* name;
        // A plain function pointer takes only lambdas without captures, so each case receives the
        // controller as an argument instead of reaching into the fixture.
        void (*decide)(GameController&);
    };
    const Case cases[] = {{"won", [](GameController& c) { c.attempt().DOWin(false); }},
                          {"lost", [](GameController& c) { c.attempt().DOLose(); }}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Load(3);
        c.decide(*controller);
        EXPECT_TRUE(gamePlay->BlockClick());
        const int id = controller->currentLevelID;
        // The reference turns false when its level is destroyed, so it also catches a reload that
        // would put a new level with the same id on stage.
        engine::Ref<Level> decided(level());
        gamePlay->OnClickSkip();
        gamePlay->OnClickBack();
        gamePlay->OnClickStore();
        // Back removes a level between 0.3 and 0.5 s after the click, so checking straight away
        // would miss a delayed change.
        engine.RunSeconds(0.5f);
        EXPECT_EQ(controller->currentLevelID, id);
        EXPECT_TRUE(decided);
        EXPECT_FALSE(storePopup->isActive);
        EXPECT_TRUE(gamePlay->container->activeSelf());
    }
}

TEST_F(GamePlayScreenTest, StoreOpensBeforeThePathIsReleasedOnly) {
    Load(3);
    gamePlay->OnClickStore();
    EXPECT_TRUE(storePopup->isActive);
    engine.RunSeconds(0.6f);
    storePopup->OnClose();
    engine.RunSeconds(0.3f);
    // Stops here if the popup is still open, since the last check would then fail for the wrong
    // reason.
    ASSERT_FALSE(storePopup->isActive);
    // A stroke of 2 units straight down from the character; releasing it sets doneDraw, the state
    // in which the store must stay shut.
    Draw(Stroke(RootPosition(), {RootPosition().x, RootPosition().y - 2.0f}));
    ASSERT_TRUE(level()->doneDraw);
    gamePlay->OnClickStore();
    EXPECT_FALSE(storePopup->isActive);
}

TEST_F(GamePlayScreenTest, BackClosesTheScreenAndRemovesTheLevelUnderTheFade) {
    Load(3);
    gamePlay->OnClickBack();
    // The two waits bracket the removal: the level is still there at 0.3 s and gone by 0.5 s.
    engine.RunSeconds(0.3f);
    EXPECT_TRUE(controller->currentLevel);
    engine.RunSeconds(0.2f);
    EXPECT_FALSE(controller->currentLevel);
    EXPECT_FALSE(gamePlay->container->activeSelf());
    // Without a level select the main menu opens.
    EXPECT_EQ(ui->currentUI.get(), mainMenu);
}

TEST_F(GamePlayScreenTest, OpeningHidesTheCoinCounterAndOffersTheGiftOfAListedLevel) {
    GameObject* counter = Make("CoinGroup");
    ui->coinGroup = engine::Ref<GameObject>(counter);
    ui->listLevelShowGift = {3};
    // Sets the stored gift level to a value other than 3, so the offer does not depend on what was
    // stored before.
    LocalStorage::SetLastLevelShowGift(0);
    Load(3);
    gamePlay->OnClose();
    EXPECT_TRUE(counter->activeSelf());
    gamePlay->OnOpen();
    EXPECT_FALSE(counter->activeSelf());
    // One frame beyond the delay, so that a timer due exactly at its end has been processed.
    engine.RunSeconds(UIController::kGiftPopupDelay + kFrame);
    EXPECT_TRUE(giftPopup->isActive);
    gamePlay->OnClose();
    EXPECT_TRUE(counter->activeSelf());
}

TEST_F(GamePlayScreenTest, SlotsFollowTheItemsOfTheLevelOnStage) {
    // This reference is kept across all the loads below, so the slot parent must outlive the
    // levels; only its children are rebuilt.
    engine::Transform& slots = gamePlay->parentItemCollectSuggest->transform();
    Load(12);
    EXPECT_EQ(slots.childCount(), 1);
    // Slots that were added without removing the old ones would give 2 here.
    Load(12);  // a reload rebuilds them
    EXPECT_EQ(slots.childCount(), 1);
    Load(3);
    EXPECT_EQ(slots.childCount(), 0);
    Load(12);
    controller->attempt().DOWin(false);  // the win removes them when it is staged
    engine.RunSeconds(0.55f);
    EXPECT_EQ(slots.childCount(), 0);
}

TEST_F(GamePlayScreenTest, AMissingSlotTemplateIsLoggedOnce) {
    Load(3);
    // Search only an empty folder, so the slot template cannot be found.
    const std::filesystem::path empty = engine::testing::ScratchPath("no_resources");
    std::filesystem::create_directories(empty);
    // The level has to be loaded before this point, because its template comes from the same
    // roots. The cache is emptied as well, or a slot template loaded earlier could still be
    // served.
    engine::ResourcePaths::ClearRoots();
    engine::ResourcePaths::AddRoot(empty);
    engine::Resources::ClearCache();
    engine::log::Capture log;
    GameObject* object = Make("Extra");
    auto* item = object->AddComponent<ItemCollect>();
    // The list needs at least one item, otherwise the setup would have no slot to build and
    // nothing to report.
    level()->listItemCollect = {engine::Ref<ItemCollect>(item)};
    gamePlay->SetUpItemCollectSuggest();
    gamePlay->SetUpItemCollectSuggest();
    EXPECT_EQ(log.Count(engine::log::Level::Error), 1u);
    EXPECT_TRUE(log.ContainsFragment(engine::log::Level::Error, "Items/ItemCollectSuggest"));
    std::filesystem::remove_all(empty);
}

TEST_F(GamePlayScreenTest, PencilFadesInWobblesAndHides) {
    GameObject* pencilObject =
        engine::CreateUiObject(scene(), "Pencil", &canvasObject->transform());
    auto* pencil = pencilObject->AddComponent<engine::UiImage>();
    // Starts transparent and inactive, so showing the pencil has to both activate the object and
    // raise its alpha.
    pencil->SetAlpha(0.0f);
    pencilObject->SetActive(false);
    gamePlay->pencil = engine::Ref<engine::UiImage>(pencil);

    // Switched off, the pencil never shows.
    gamePlay->ShowPencil();
    EXPECT_FALSE(pencilObject->activeSelf());

    gamePlay->showPencil = true;
    gamePlay->ShowPencil();
    EXPECT_TRUE(pencilObject->activeSelf());
    EXPECT_FLOAT_EQ(pencilObject->transform().localEulerAngles().z, -5.0f);
    engine.RunSeconds(0.1f + kFrame);
    EXPECT_NEAR(pencil->alpha(), 1.0f, 1e-4f);
    // Both extremes start at 0 and widen with each frame's angle. The angle is read as signed, so
    // a tilt to the left is -5 and not 355. Sampling once per frame can miss the exact peak, hence
    // the tolerance of 0.5: a lowest value of -4.6 still passes.
    float lowest = 0.0f, highest = 0.0f;
    for (int i = 0; i < 90; ++i) {
        engine.Frame();
        const float z = pencilObject->transform().localEulerAngles().z;
        lowest = std::min(lowest, z);
        highest = std::max(highest, z);
    }
    EXPECT_NEAR(lowest, -5.0f, 0.5f);
    EXPECT_NEAR(highest, 5.0f, 0.5f);
    gamePlay->FocusPencil({1.0f, 2.0f});
    // Compares the world position, not the one relative to the canvas parent.
    EXPECT_NEAR(pencilObject->transform().position().x, 1.0f, 1e-5f);
    EXPECT_NEAR(pencilObject->transform().position().y, 2.0f, 1e-5f);

    gamePlay->HidePencil();
    // Taken right after the call with no frame between, so any later wobble step would show as a
    // different angle.
    const float stopped = pencilObject->transform().localEulerAngles().z;
    engine.RunSeconds(0.05f);
    EXPECT_EQ(pencilObject->transform().localEulerAngles().z, stopped);  // the wobble stops at once
    EXPECT_TRUE(pencilObject->activeSelf());
    // Brings the total to 0.15 s: the object is still active at 0.05 s, while it fades, and must
    // be inactive by now.
    engine.RunSeconds(0.1f);
    EXPECT_FALSE(pencilObject->activeSelf());
}

}  // namespace
}  // namespace levelplaytest
