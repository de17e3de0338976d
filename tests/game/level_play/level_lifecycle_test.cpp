// Loading, progress, start-up, bonus levels, coins and hints.
#include <limits>
#include <memory>

#include "engine/anim/skeleton_component.h"
#include "engine/render/sprite_renderer.h"
#include "engine/resources/resources.h"
#include "engine/ui/text.h"
#include "game/level_play/hint.h"
#include "game/level_play/swing_item.h"
#include "game/progress/wallet.h"
#include "tests/game/level_play/level_play_fixture.h"
#include "tests/support/hidden_levels.h"

namespace levelplaytest {
namespace {

using engine::log::Level::Error;

TEST_F(LevelPlayTest, LoadLevelCreatesTheNamedLevelUnderTheParentWithItsSwingItem) {
    Level* l = Load(3);
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(l->gameObject()->name(), "Level_3");
    EXPECT_EQ(l->transform().parent(), &controller->levelParent->transform());
    EXPECT_EQ(gamePlay->textLevel->text(), "Level 3");
    EXPECT_EQ(controller->currentLevelID, 3);
    // The flag is true only when the loaded level is the stored one: false for 3 against 1 here,
    // true for 3 against 3 in the win test.
    EXPECT_FALSE(controller->isPlayNewLevel);  // stored progress is 1
    EXPECT_EQ(l->coinEarned, 50);
    ASSERT_TRUE(l->currentSwingItem);
    EXPECT_EQ(l->currentSwingItem->gameObject()->name(), "Swing_Test");
    EXPECT_EQ(l->currentSwingItem->transform().parent(), &l->rootObject->transform());
    // The swing item placed the anchors at its own positions.
    EXPECT_FLOAT_EQ(rig()->fixedLeft->transform().localPosition().x, -0.3f);
    EXPECT_FLOAT_EQ(rig()->fixedRight->transform().localPosition().x, 0.3f);
    EXPECT_TRUE(gamePlay->btnHint->activeSelf());
}

TEST_F(LevelPlayTest, LoadingAnotherLevelReplacesTheFirst) {
    Level* first = Load(3);
    // The reference turns empty when its level is destroyed, which a raw pointer could not show.
    engine::Ref<Level> old(first);
    Load(149);
    EXPECT_FALSE(old);
    // 149 is the level just before 150, the last one.
    EXPECT_TRUE(controller->isPlayBeforeLastLevel);
    EXPECT_EQ(controller->levelParent->transform().childCount(), 1);
}

// Stored progress moves to the level after the one played only if that level is at or past the
// stored one. Replaying 3 with 5 stored gives 4 to play and leaves 5 stored; playing 6 with 5
// stored gives 7 for both. Neither number goes past 150.
TEST_F(LevelPlayTest, NextLevelDataMovesStoredProgressOnlyFromTheNewestLevel) {
    struct Case {
        int playing, stored, nextPlaying, nextStored;
    };
    const Case cases[] = {{5, 5, 6, 6},
                          {3, 5, 4, 5},
                          {149, 149, 150, 150},
                          {150, 150, 150, 150},
                          // The write after level 5 failed: level 6 still moves progress on.
                          {6, 5, 7, 7}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.playing);
        // Both numbers are set directly and no level is loaded, since NextLevelData works on the
        // numbers alone.
        LocalStorage::SetCurrentLevelID(c.stored);
        controller->currentLevelID = c.playing;
        controller->NextLevelData();
        EXPECT_EQ(controller->currentLevelID, c.nextPlaying);
        EXPECT_EQ(LocalStorage::CurrentLevelID(), c.nextStored);
    }
}

TEST_F(LevelPlayTest, StoredLevelsOutsideTheRangeAreRepairedWhenRead) {
    struct Case {
        int stored, repaired;
    };
    const Case cases[] = {
        {-5, 1}, {0, 1}, {999999, 150}, {std::numeric_limits<int32_t>::max(), 150}, {42, 42}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        // A new capture for each case keeps an earlier case's repair message from counting for 42,
        // which must log nothing.
        engine::log::Capture capture;
        // Written straight to the preference store, so the bad value is there for the read to
        // repair.
        engine::prefs::Current().SetInt("CurrentLevelKey", c.stored);
        EXPECT_EQ(LocalStorage::CurrentLevelID(), c.repaired);
        // The repaired value must also be written back. The default of 0 is outside the valid
        // range, so a missing key would fail here too.
        EXPECT_EQ(engine::prefs::Current().GetInt("CurrentLevelKey", 0), c.repaired);
        EXPECT_EQ(capture.ContainsFragment(Error, "repaired to"), c.stored != c.repaired);
        // The next level is computed without overflow.
        controller->currentLevelID = c.stored;
        // currentLevelID holds the unrepaired value here. Adding one to the largest int would
        // overflow, so the range has to be applied before the step.
        controller->NextLevelData();
        EXPECT_GE(controller->currentLevelID, 1);
        EXPECT_LE(controller->currentLevelID, 150);
    }
}

TEST_F(LevelPlayTest, AMissingLevelPlaysTheNearestLowerOneInsteadOfAnEmptyStage) {
    const std::filesystem::path scratch = engine::testing::ScratchPath("hidden_levels");
    // The levels have to be hidden before Load, which looks the template up.
    engine::testing::HideLevels({91, 92, 93, 94, 95}, scratch);
    engine::log::Capture capture;
    Load(95);  // levels 90 and 96 exist (fixture), 91..95 are hidden
    ASSERT_NE(level(), nullptr);
    EXPECT_EQ(level()->gameObject()->name(), "Level_90");
    // The id follows the level really played, so a replay or a win counts from 90 and not from 95.
    EXPECT_EQ(controller->currentLevelID, 90);
    EXPECT_TRUE(capture.ContainsFragment(Error, "Level 95 does not exist; playing level 90"));
    // The search for a lower level must not log a failed load for each hidden level it passes.
    EXPECT_FALSE(capture.ContainsFragment(Error, "Cannot load level template"));
    std::filesystem::remove_all(scratch);
}

TEST_F(LevelPlayTest, WinStoresProgressAtOnceAndLeadsToTheNextLevel) {
    // Stored progress has to equal the level played, or the win would leave it where it was.
    LocalStorage::SetCurrentLevelID(3);
    Load(3);
    EXPECT_TRUE(controller->isPlayNewLevel);
    controller->attempt().CheckWin();  // the character still travels: decided at once
    EXPECT_TRUE(level()->isWin);
    EXPECT_EQ(LocalStorage::CurrentLevelID(), 4);
    // The id already names the next level while Level_3 stays on stage for the ending, so until
    // the reload the two differ on purpose.
    EXPECT_EQ(controller->currentLevelID, 4);
    // Without a win screen the next level follows the win sequence under the fade.
    const float next = Level::kEndingStageDelay + Level::kEndingCallbackDelay +
                       LevelAttempt::kWinScreenDelay + UIController::kFadeSeconds;
    // The sum of the delays is bracketed by two frames on each side: level 3 must still be there
    // just before it, and level 4 just after.
    engine.RunSeconds(next - kMargin);
    EXPECT_EQ(level()->gameObject()->name(), "Level_3");
    engine.RunSeconds(2.0f * kMargin);
    ASSERT_NE(level(), nullptr);
    EXPECT_EQ(level()->gameObject()->name(), "Level_4");
}

TEST_F(LevelPlayTest, WinTimelineHidesTheCharacterAndShowsTheWinPose) {
    Load(3);
    GameObject* poseWin = Find("PoseWin");
    auto* picture = Find("PoseWin/Picture")->GetComponent<engine::SpriteRenderer>();
    EXPECT_FLOAT_EQ(picture->color().a, 0.0f);  // end poses hide when they start
    EXPECT_FLOAT_EQ(Find("PoseBefore/Picture")->GetComponent<engine::SpriteRenderer>()->color().a,
                    1.0f);
    // Three points stand for a drawn line, so its clearing at the stage delay can be seen.
    pen->line->SetPositionCount(3);
    controller->attempt().CheckWin();
    EXPECT_FLOAT_EQ(poseWin->transform().localScale().x, 0.0f);
    engine.RunSeconds(Level::kEndingStageDelay - kMargin);
    // Nothing on stage changes during the stage delay; the line and the swing item then go in the
    // same step that brings up the win pose.
    EXPECT_EQ(pen->line->positionCount(), 3);
    EXPECT_FALSE(level()->currentSwingItem->isHidden);
    engine.RunSeconds(2.0f * kMargin);
    EXPECT_EQ(pen->line->positionCount(), 0);
    EXPECT_TRUE(level()->currentSwingItem->isHidden);
    EXPECT_FLOAT_EQ(poseWin->transform().localScale().x, 1.0f);
    EXPECT_FALSE(Find("PoseWin/Fx")->activeSelf());
    // One wait covers the character's fade-out and the pose's fade-in, so the two have to run side
    // by side.
    engine.RunSeconds(Level::kCharacterFade + kMargin);
    EXPECT_NEAR(rig()->headAnim->color().a, 0.0f, 1e-4f);
    EXPECT_NEAR(picture->color().a, 1.0f, 1e-4f);
    EXPECT_TRUE(Find("PoseWin/Fx")->activeSelf());  // once the pose's skeleton has faded in
    EXPECT_FLOAT_EQ(Find("PoseBefore")->transform().localScale().x, 0.0f);
}

TEST_F(LevelPlayTest, ReplayLoadsAFreshCopyOfTheSameLevel) {
    Load(3);
    engine::Ref<Level> first(level());
    // Load's result is kept only weakly, so this test does not hold the template in memory itself.
    // If it is still alive after the replay, something else owns it.
    std::weak_ptr<const engine::Template> parsed = engine::Resources::Load("Levels/Level_3");
    controller->attempt().DOLose();
    // Replaying straight after the loss leaves that loss's own delayed reload pending, which the
    // end of the test relies on.
    controller->ReplayLevel();
    engine.Frame();
    EXPECT_FALSE(first);
    // The copy comes from the template parsed for the first one.
    EXPECT_FALSE(parsed.expired());
    ASSERT_NE(level(), nullptr);
    EXPECT_EQ(level()->gameObject()->name(), "Level_3");
    EXPECT_FALSE(level()->isLose);
    engine::Ref<Level> second(level());
    engine.RunSeconds(3.0f);  // the old lose's delayed reload does nothing to the new copy
    EXPECT_TRUE(second);
    // The second copy must be both alive and current; a stray reload would have replaced it with a
    // third.
    EXPECT_TRUE(controller->currentLevel.SameAs(second));
}

TEST_F(LevelPlayTest, LoseShowsThePoseAtOnceAndReloadsUnderTheFade) {
    Load(3);
    engine::Ref<Level> lost(level());
    controller->attempt().DOLose();
    EXPECT_TRUE(lost->isLose);
    // No frame has run since DOLose, so the pose is shown within the call itself, unlike the
    // collect ending, which waits for the stage delay.
    EXPECT_FLOAT_EQ(Find("PoseLose")->transform().localScale().x, 1.0f);
    controller->attempt().DOWin(false);  // ignored once decided
    EXPECT_FALSE(lost->isWin);
    // The callback, then the fade, and the reload once the fade covers the display.
    const float reload =
        Level::kLoseCallbackDelay + LevelAttempt::kLoseFadeDelay + UIController::kFadeSeconds;
    engine.RunSeconds(reload - kMargin);
    EXPECT_TRUE(lost);
    engine.RunSeconds(2.0f * kMargin);
    EXPECT_FALSE(lost);
    ASSERT_NE(level(), nullptr);
    EXPECT_EQ(level()->gameObject()->name(), "Level_3");
    EXPECT_FALSE(level()->isLose);
}

TEST_F(LevelPlayTest, MissingItemLosesWithTheCollectPoseAndReloadsAfterTwoAndAHalfSeconds) {
    Load(12);
    // Level 12's own item stays untaken, so the same CheckWin that wins level 3 loses here.
    engine::Ref<Level> lost(level());
    EXPECT_EQ(gamePlay->parentItemCollectSuggest->transform().childCount(), 1);
    controller->attempt().CheckWin();
    EXPECT_TRUE(lost->isLose);
    EXPECT_FALSE(lost->isWin);
    engine.RunSeconds(Level::kEndingStageDelay + kMargin);
    EXPECT_FLOAT_EQ(Find("PoseLoseCollect")->transform().localScale().x, 1.0f);
    EXPECT_EQ(gamePlay->parentItemCollectSuggest->transform().childCount(), 1);  // slots stay
    const float reload = Level::kEndingStageDelay + Level::kEndingCallbackDelay +
                         LevelAttempt::kLoseCollectFadeDelay + UIController::kFadeSeconds;
    // The time already run, stage delay plus margin, is taken off, so this ends exactly one margin
    // before the reload.
    engine.RunSeconds(reload - (Level::kEndingStageDelay + kMargin) - kMargin);
    EXPECT_TRUE(lost);
    engine.RunSeconds(2.0f * kMargin);
    EXPECT_FALSE(lost);
}

TEST_F(LevelPlayTest, DelayedStepsOfALevelThatWasReplacedDoNothing) {
    Load(3);
    controller->attempt().DOLose();
    Level* other = Load(5);  // the player left before the reload
    engine::Ref<Level> kept(other);
    // Longer than the whole lose sequence, so a step still bound to level 3 would have reloaded
    // over level 5 by now.
    engine.RunSeconds(3.0f);
    EXPECT_TRUE(kept);
    EXPECT_FALSE(kept->isLose);

    // A win staged on a level destroyed at once touches nothing.
    controller->attempt().DOWin(false);
    // The level goes before any step of the win has run, so each later step has to cope with its
    // level being gone.
    controller->DestroyLevel();
    engine.RunSeconds(3.0f);
    EXPECT_FALSE(controller->currentLevel);
}

TEST_F(LevelPlayTest, LevelsOneAndTwoShowTheHintByThemselvesAfterHalfASecond) {
    for (int id : {1, 2}) {
        SCOPED_TRACE(id);
        // LoadLevel is called directly because Load would run a frame and use up part of the hint
        // delay. It also shows that the hint button is hidden within the call.
        controller->LoadLevel(id);
        EXPECT_FALSE(gamePlay->btnHint->activeSelf());
        auto* line = Find("Hint")->GetComponent<engine::LineRenderer>();
        engine.RunSeconds(GameController::kAutoHintDelay - kMargin);
        EXPECT_FALSE(line->enabled());
        engine.RunSeconds(2.0f * kMargin);
        EXPECT_TRUE(line->enabled());
    }
    // Level 3 brings the hint button back after level 2 hid it.
    Load(3);
    engine.RunSeconds(1.0f);
    EXPECT_TRUE(gamePlay->btnHint->activeSelf());
}

TEST_F(LevelPlayTest, SkipLevel149LoadsTheLastLevelAndSkipping150EndsTheLevels) {
    LocalStorage::SetCurrentLevelID(149);
    Load(149);
    // Skipping moves stored progress just as a win does, here from 149 to 150.
    gamePlay->OnClickSkip();
    engine.RunSeconds(0.5f);
    ASSERT_NE(level(), nullptr);
    EXPECT_EQ(level()->gameObject()->name(), "Level_150");
    EXPECT_EQ(LocalStorage::CurrentLevelID(), 150);

    engine.Frame();
    gamePlay->OnClickSkip();
    engine.RunSeconds(0.5f);
    // The level number cannot go past 150, so a separate flag records that the last level is done.
    EXPECT_TRUE(LocalStorage::IsPassedAllLevel());
    EXPECT_FALSE(controller->currentLevel);
    EXPECT_EQ(LocalStorage::CurrentLevelID(), 150);
    // No endless screen in this scene: the main menu keeps the game playable.
    EXPECT_EQ(ui->currentUI.get(), mainMenu);
}

TEST_F(LevelPlayTest, BonusLevelIsOfferedAfterItsPositionAndPaysNothing) {
    controller->showLevelBonus = true;
    controller->listLevelBonusData = {{false, 5, "LevelsBonus/LevelBonus_1"}};
    // The id names the level to be played next: 6 means that 5 is behind the player, which matches
    // the bonus entry's position of 5.
    controller->currentLevelID = 6;
    controller->NextLevel();
    engine.Frame();
    ASSERT_NE(level(), nullptr);
    EXPECT_EQ(level()->gameObject()->name(), "Level_Bonus");
    EXPECT_TRUE(level()->isLevelBonus);
    EXPECT_EQ(level()->coinEarned, 0);
    EXPECT_EQ(gamePlay->textLevel->text(), "Level Bonus");
    // A bonus level takes no number of its own, so level 6 is still next, both while it is played
    // and after it is won.
    EXPECT_EQ(controller->currentLevelID, 6);
    // Won, it counts as passed for this run, so Next goes on to level 6.
    controller->attempt().CheckWin();
    EXPECT_EQ(controller->currentLevelID, 6);
    // Without the passed mark the unchanged id 6 would match the entry again, and Next would keep
    // offering the same bonus level.
    EXPECT_FALSE(controller->CheckLevelBonus());
}

TEST_F(LevelPlayTest, TheCoinCounterFollowsTheWalletExceptDuringACoinEffect) {
    LocalStorage::SetNumberOfCoin(100);
    Wallet::AddCoins(30);
    EXPECT_EQ(coinText->text(), "130");
    ui->StartScaleCoin(-50, {});  // the effect shows the coins when they arrive
    // The wallet pays at once, 130 - 50 = 80, while the counter stays at 130 until the effect
    // ends. Code that needs the real balance must read the wallet, not the text.
    EXPECT_EQ(Wallet::Coins(), 80);
    EXPECT_EQ(coinText->text(), "130");
    engine.RunSeconds(1.0f);
    EXPECT_EQ(coinText->text(), "80");
}

TEST_F(LevelPlayTest, StartUpFollowsTheStoredProgress) {
    // A first start goes straight into level 1, with the gameplay music.
    Rebuild({.firstOpen = true, .openGamePlay = false});
    // With openGamePlay off the fixture opens no screen, so the screen and music found here are
    // the start-up's own choice.
    engine.RunSeconds(1.0f);
    EXPECT_TRUE(WasPlayed("play_")) << testing::PrintToString(Played());
    // Recorded clips cover the time since the scene was built, so even a brief start of the menu
    // music would be caught.
    EXPECT_FALSE(WasPlayed("menu_"));
    ASSERT_NE(level(), nullptr);
    EXPECT_EQ(level()->gameObject()->name(), "Level_1");
    EXPECT_FALSE(LocalStorage::FirstOpen());
    EXPECT_EQ(ui->currentUI.get(), gamePlay);
    EXPECT_FALSE(mainMenu->container->activeSelf());

    // A later start keeps the main menu, with its music.
    Rebuild({.storedLevel = 7, .openGamePlay = false});
    engine.RunSeconds(1.0f);
    EXPECT_TRUE(WasPlayed("menu_")) << testing::PrintToString(Played());
    EXPECT_FALSE(WasPlayed("play_"));
    EXPECT_FALSE(controller->currentLevel);
    EXPECT_EQ(controller->currentLevelID, 7);
    EXPECT_TRUE(mainMenu->container->activeSelf());

    // A player who passed every level, now that more exist, continues at the next one.
    Rebuild({.storedLevel = 40, .passedAll = true, .openGamePlay = false});
    // Stored level 40 with the passed flag set becomes 41, since levels go on to 150. The flag is
    // cleared and 41 is stored, so the next start is an ordinary one.
    EXPECT_EQ(controller->currentLevelID, 41);
    EXPECT_EQ(LocalStorage::CurrentLevelID(), 41);
    EXPECT_FALSE(LocalStorage::IsPassedAllLevel());
}

TEST_F(LevelPlayTest, WithoutScreensOrSoundTheControllerIsInert) {
    // Build assigns ui, gamePlay and the other screen pointers only when withUi is set, so after
    // this call they still refer to the scene that was destroyed. Use only controller, pen and
    // level() in this test.
    Rebuild({.withUi = false, .withSound = false});
    Load(3);
    controller->ShowHint();
    // There is no counter to update here, so wallet changes must get by without a UIController.
    Wallet::AddCoins(5);
    Wallet::AddHints(1);
    controller->attempt().DOLose();
    engine.RunSeconds(2.5f);  // the reload runs without a fade
    ASSERT_NE(level(), nullptr);
    EXPECT_FALSE(level()->isLose);
}

}  // namespace
}  // namespace levelplaytest
