// With the level controller in the scene: the gift and rate rules (when the
// popups open and what the rules store) and the coin credit through it.
#include <gtest/gtest.h>

#include <string>

#include "game/level_play/game_controller.h"
#include "tests/game/ui/ui_fixture.h"

namespace uitest {
namespace {

// The gift and rate rules read the current level from the GameController, so this fixture adds one
// to the scene; the last test uses the plain fixture to show what happens without it.
class GameControllerSceneTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        controller = MakeController();
        // Counting popups stand in for the real ones, so a test can compare the number of openings
        // before and after a rule runs.
        controller->giftPopup = gift = MakePopup("GiftPopup");
        controller->ratePopup = rate = MakePopup("RatePopup");
        game = Make("GameController")->AddComponent<GameController>();
        engine.Frame();
    }

    UIController* controller = nullptr;
    CountingPopup* gift = nullptr;
    CountingPopup* rate = nullptr;
    GameController* game = nullptr;
};

// One run of the gift rule: the stored level before it, and the level stored and the opening
// expected after it.
struct GiftCase {
    int level;
    int lastShownBefore;
    bool opens;
    int lastShownAfter;
};

TEST_F(GameControllerSceneTest, GiftOpensOnceOnTheFirstOpeningOfAListedLevel) {
    controller->listLevelShowGift = {5, 20};
    const GiftCase cases[] = {
        {5, 0, true, 5},     // first opening of a listed level
        {5, 5, false, 5},    // opened again
        {3, 0, false, 0},    // not listed
        {5, 20, false, 20},  // below the highest listed level already served
        {20, 5, true, 20},  {21, 20, false, 20},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("level " + std::to_string(c.level) + " after " +
                     std::to_string(c.lastShownBefore));
        // Each case writes its own starting state, since the stored value would otherwise carry
        // over from the case before.
        LocalStorage::SetLastLevelShowGift(c.lastShownBefore);
        game->currentLevelID = c.level;
        // The counter runs on through all cases, so each one compares with its own starting count.
        const int opensBefore = gift->opens;
        controller->CheckGiftPopup();
        EXPECT_EQ(LocalStorage::LastLevelShowGift(), c.lastShownAfter) << "stored at once";
        EXPECT_EQ(gift->opens, opensBefore);
        // The rule stores the level at once but opens the popup only after a delay. Stopping one
        // frame short shows that it is not early, and the next frame shows that it is on time.
        engine.RunFrames(Frames(UIController::kGiftPopupDelay) - 1);
        EXPECT_EQ(gift->opens, opensBefore);
        engine.Frame();
        EXPECT_EQ(gift->opens, opensBefore + (c.opens ? 1 : 0));
    }
}

TEST_F(GameControllerSceneTest, GiftLevelIsSpentEvenWithoutAPopup) {
    controller->listLevelShowGift = {5};
    // Without a popup the level is still marked as served, so this gift would not be offered
    // later; the rate rule behaves the other way round.
    controller->giftPopup.Reset();
    game->currentLevelID = 5;
    controller->CheckGiftPopup();
    engine.RunFrames(20);
    EXPECT_EQ(LocalStorage::LastLevelShowGift(), 5);
}

struct RateCase {
    int currentLevel;  // the level after the one just won
    bool rated;
    int rateLevelBefore;
    bool opens;
    int rateLevelAfter;
};

TEST_F(GameControllerSceneTest, RateOpensAfterTheFirstWinOfLevelsFiveFifteenAndFifty) {
    // The rule looks at the level just won, one below the current one: 6 stands for a win of level
    // 5, 16 for 15 and 51 for 50. That is why a current level of 5 or 15 opens nothing. It also
    // needs a stored rate level below the level won and a player who has not rated.
    const RateCase cases[] = {
        {6, false, 0, true, 5},                              // first win of level 5
        {6, false, 5, false, 5},                             // a replay of level 5
        {16, false, 5, true, 15},  {16, true, 5, false, 5},  // the player pressed rate
        {51, false, 15, true, 50}, {51, false, 50, false, 50},
        {7, false, 0, false, 0},  // not a rate level
        {5, false, 0, false, 0},   {15, false, 5, false, 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("level " + std::to_string(c.currentLevel) + " rated " +
                     std::to_string(c.rated) + " last " + std::to_string(c.rateLevelBefore));
        LocalStorage::SetIsRated(c.rated);
        LocalStorage::SetRateLevel(c.rateLevelBefore);
        game->currentLevelID = c.currentLevel;
        const int opensBefore = rate->opens;
        // No frame runs between this call and the checks, because the rate popup has no delay,
        // unlike the gift popup.
        controller->CheckRatePopup();
        EXPECT_EQ(rate->opens, opensBefore + (c.opens ? 1 : 0)) << "opens at once";
        EXPECT_EQ(LocalStorage::RateLevel(), c.rateLevelAfter);
    }
}

TEST_F(GameControllerSceneTest, PulseCreditsTheWalletAndKeepsTheOldNumberMeanwhile) {
    LocalStorage::SetNumberOfCoin(70);
    // Brings the text in line with the 70 just stored, so that the old number is there to be kept
    // during the pulse.
    controller->ShowStoredCoins();
    controller->StartScaleCoin(30, nullptr);
    // The wallet holds 70 + 30 = 100 at once, while the text catches up only when the pulse time
    // has passed.
    EXPECT_EQ(LocalStorage::NumberOfCoin(), 100);
    EXPECT_EQ(controller->coinText->text(), "70");
    engine.RunFrames(Frames(UIController::kPulseSeconds));
    EXPECT_EQ(controller->coinText->text(), "100");
}

TEST_F(GameControllerSceneTest, ASceneWithoutARatePopupKeepsThePromptForLater) {
    controller->ratePopup.Reset();
    game->currentLevelID = 6;
    controller->CheckRatePopup();
    // The rate level is stored only when a popup can open. Storing it here would use up the prompt
    // for level 5 and make the second call below do nothing.
    EXPECT_EQ(LocalStorage::RateLevel(), 0);
    // Once there is a popup, the same win still brings it.
    controller->ratePopup = rate;
    controller->CheckRatePopup();
    EXPECT_EQ(rate->opens, 1);
    EXPECT_EQ(LocalStorage::RateLevel(), 5);
}

TEST_F(UiTest, RulesDoNothingWithoutALevelController) {
    UIController* controller = MakeController();
    // Level 1 is listed so that the gift rule has something to find; it must still store nothing,
    // because no controller tells it the current level.
    controller->listLevelShowGift = {1};
    controller->CheckGiftPopup();
    controller->CheckRatePopup();
    engine.RunFrames(20);
    EXPECT_EQ(LocalStorage::LastLevelShowGift(), 0);
    EXPECT_EQ(LocalStorage::RateLevel(), 0);
}

}  // namespace
}  // namespace uitest
