// The win screen: its two forms, the multiplier under the indicator, what
// each way on pays and where it leads (the last level and the one before),
// the rate rule's moment, its fanfare, and the taps it drops.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "engine/render/particle_system.h"
#include "engine/render/sprite_renderer.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_image.h"
#include "game/progress/pending_win_reward.h"
#include "tests/game/ui/screens_fixture.h"

namespace screenstest {
namespace {

// Plays a level to its win in the scene the base fixture provides, then checks what the win screen
// shows, pays and opens next. WinLevel is the entry: it stores a progress, loads and wins a level
// and waits for the screen. The tests then call the click handlers directly or let frames pass,
// and read the stored coins, the level on stage and the current screen. A stored progress equal to
// the level played gives the first-win form, a higher one the replay form. Looped cases that share
// a scene close the screen or reset coins and flags between rounds.
class WinScreenTest : public ScreensTest {
protected:
    /// Plays level `id` with `stored` as the stored progress, wins it, and
    /// runs until the win screen has opened.
    void WinLevel(int id, int stored) {
        // Written before the win, because the win itself advances the progress: for level 3, a
        // stored 3 makes it a first win and a stored 6 a replay.
        LocalStorage::SetCurrentLevelID(stored);
        // A failed ASSERT here returns from this helper only; the calling test goes on with its
        // next line.
        ASSERT_NE(Load(id), nullptr);
        gamePlay->OnOpen();
        controller->attempt().DOWin(false);
        ASSERT_TRUE(RunUntil([this] { return ui->currentUI.get() == win; }, 4.0f));
    }

    /// Puts the indicator on the mark at `index` of the bar.
    void PointAt(size_t index) {
        ASSERT_LT(index, win->listItemExtra.size());
        // GetExtra is fed the indicator's x, so standing exactly on a mark fixes the multiplier.
        // No frame may run between this and the click, or the sweep moves the indicator on.
        win->point->transform().SetPosition(win->listItemExtra[index].item->transform().position());
    }

    // A missing reference counts as inactive.
    bool Active(const engine::Ref<engine::GameObject>& object) const {
        return object && object->activeSelf();
    }
    float Scale(const engine::Ref<engine::GameObject>& object) const {
        return object->transform().localScale().x;
    }
    // An empty stage reads as "none", so a case table can name either outcome as one string.
    std::string LevelName() const { return level() ? level()->gameObject()->name() : "none"; }
};

TEST_F(WinScreenTest, FirstWinShowsTheRewardAndAReplayOnlyItsNext) {
    struct Case {
        const char* name;
        int stored;
        bool firstWin;
    };
    for (const Case& c :
         {Case{"newest level", 3, true}, Case{"replay of an older level", 6, false}}) {
        SCOPED_TRACE(c.name);
        WinLevel(3, c.stored);
        EXPECT_EQ(win->isFirstWinForm(), c.firstWin);
        ASSERT_EQ(win->listObjNext.size(), 1u);
        EXPECT_EQ(Active(win->listObjNext[0]), c.firstWin);
        EXPECT_EQ(Active(win->btnNextOnReplay), !c.firstWin);
        // A replay shows 50 as well, although its own Next button credits nothing.
        EXPECT_EQ(win->coinEarned, 50);
        EXPECT_EQ(win->textCoinEarned->text(), "50");
        EXPECT_TRUE(win->isIndicatorRunning());
        win->OnClose();
    }
}

TEST_F(WinScreenTest, OpeningSoundsTheFanfareAndDucksTheMusic) {
    // Without music running beforehand, the volume check at the end would say nothing about
    // ducking.
    ASSERT_TRUE(sound->backgroundAudioSource->isPlaying());
    ClearPlayed();
    WinLevel(3, 3);
    EXPECT_TRUE(WasPlayed("fanfare_win")) << testing::PrintToString(Played());
    // The extra frame carries the clock past the end of the duck, so a rounded frame count cannot
    // stop just short of it.
    engine.RunSeconds(SoundController::kDuckSeconds + levelplaytest::kFrame);
    EXPECT_NEAR(sound->backgroundAudioSource->volume(), 0.0f, 1e-3f);
}

TEST_F(WinScreenTest, TheExtraCoinTextFollowsTheIndicatorWhileItSweeps) {
    WinLevel(3, 3);
    std::set<std::string> shown;
    for (int i = 0; i < Frames(Win::kSweepSeconds); ++i) {
        engine.Frame();
        // Rebuilt from the indicator's position in the same frame, so a text that lags one frame
        // behind fails wherever the nearest mark changes. With 50 coins, a mark worth 2 would have
        // to read "100".
        const std::string expected =
            std::to_string(win->coinEarned * win->GetExtra(win->point->transform().position().x));
        ASSERT_EQ(win->textCoinExtra->text(), expected) << "frame " << i;
        shown.insert(expected);
    }
    // An indicator that stands still would match in each frame of the loop but leave only one text
    // in the set.
    EXPECT_GE(shown.size(), 3u) << "the sweep passes several marks";
}

TEST_F(WinScreenTest, TheLevelIsFramedThenTheEffectsAndTheEndingPictureShow) {
    enum class Picture { Own, None, TheGoals };
    struct Case {
        const char* name;
        Picture picture;
    };
    for (const Case& c :
         {Case{"with an ending picture", Picture::Own}, Case{"without one", Picture::None},
          Case{"the goal's own sprite", Picture::TheGoals}}) {
        SCOPED_TRACE(c.name);
        LocalStorage::SetCurrentLevelID(3);
        ASSERT_NE(Load(3), nullptr);
        ASSERT_TRUE(level()->focusWin);
        auto picture = MakeSprite("ending", 300, 200);
        level()->endingSprite = c.picture == Picture::Own ? picture : nullptr;
        if (c.picture == Picture::TheGoals) {
            // The framed goal already shows it: drawn again it would be a second goal.
            auto* goal = level()->focusWin->GetComponentInChildren<engine::SpriteRenderer>();
            // The level's goal may have no renderer or no sprite; both are supplied so that the
            // ending sprite is a real one and equal to the goal's.
            if (!goal) goal = level()->focusWin->AddComponent<engine::SpriteRenderer>();
            if (!goal->sprite()) goal->SetSprite(picture);
            level()->endingSprite = goal->sprite();
        }
        const bool withEndingPicture = c.picture == Picture::Own;
        gamePlay->OnOpen();
        controller->attempt().DOWin(false);
        ASSERT_TRUE(RunUntil([this] { return ui->currentUI.get() == win; }, 4.0f));
        // Read before the framing runs, while the level is still unmoved. Scaling about the
        // level's origin takes the goal to focus * scale, so the level must move to the centre
        // minus that: with the centre at x 0, the goal at x 2 and a scale of 1.5, the level goes
        // to -3 and the goal lands on 0.
        const engine::Vec3 focus = level()->focusWin->transform().position();
        const engine::Vec3 target =
            win->centerPoint->transform().position() - focus * Win::kFramingScale;
        ASSERT_FALSE(win->effectWin.empty());
        // The effects wait for the framing to end; they are checked as playing after it.
        EXPECT_FALSE(win->effectWin[0]->isPlaying());

        engine.RunFrames(Frames(Win::kFramingSeconds) + 1);
        const engine::Transform& t = level()->transform();
        EXPECT_NEAR(t.localScale().x, Win::kFramingScale, 1e-4f);
        EXPECT_NEAR(t.position().x, target.x, 1e-3f);
        EXPECT_NEAR(t.position().y, target.y, 1e-3f);
        EXPECT_EQ(t.localPosition().z, 0.0f);
        for (const auto& effect : win->effectWin) EXPECT_TRUE(effect->isPlaying());

        engine.RunFrames(Frames(Win::kEndingFadeSeconds) + 1);
        if (withEndingPicture) {
            EXPECT_EQ(win->endingImage->sprite(), picture);
            EXPECT_FLOAT_EQ(win->endingImage->alpha(), 1.0f);
            EXPECT_EQ(win->endingImage->rectTransform().sizeDelta().x, 300.0f)
                << "the picture's own size";
        } else {
            // The case with the goal's own sprite ends here too, although its endingSprite is set.
            EXPECT_EQ(win->endingImage->alpha(), 0.0f) << "stays transparent";
        }
        win->OnClose();
        // Closing has to stop the effects, since the next case expects them silent when the same
        // screen opens again.
        for (const auto& effect : win->effectWin) EXPECT_FALSE(effect->isPlaying());
    }
}

TEST_F(WinScreenTest, GetExtraTakesTheNearestMarkAndTheFirstOfEquallyNearOnes) {
    ASSERT_GE(win->listItemExtra.size(), 3u);
    const float x0 = win->listItemExtra[0].item->transform().position().x;
    const float x1 = win->listItemExtra[1].item->transform().position().x;
    const int v0 = win->listItemExtra[0].value;
    const int v1 = win->listItemExtra[1].value;
    ASSERT_NE(v0, v1);
    EXPECT_EQ(win->GetExtra(x1), v1);
    // At 0.4 of the gap the first mark is 0.4 away and the second 0.6, so the first wins.
    EXPECT_EQ(win->GetExtra(x0 + (x1 - x0) * 0.4f), v0);
    EXPECT_EQ(win->GetExtra((x0 + x1) / 2), v0) << "halfway: the first in the list";
    // Only the list entries trade places; the marks stay where they are. The same midpoint now
    // gives the other value, which shows that list order breaks the tie and not left or right.
    std::swap(win->listItemExtra[0], win->listItemExtra[1]);
    EXPECT_EQ(win->GetExtra((x0 + x1) / 2), v1) << "halfway: the first in the list";
}

TEST_F(WinScreenTest, ExtraCoinPaysTheMultipliedCoinsOnlyOnceTheVideoIsWatched) {
    WinLevel(3, 3);
    // The extra-coin button has its full size 1.25 s after the opening, so 1.5 s is past that.
    engine.RunFrames(Frames(1.5f));
    PointAt(1);
    const int multiplier = win->listItemExtra[1].value;
    const engine::Vec3 stoppedAt = win->point->transform().position();
    win->OnClickExtraCoin();
    // The click freezes the indicator at once, which keeps the offered multiplier fixed while the
    // video runs.
    EXPECT_FALSE(win->isIndicatorRunning());
    ASSERT_NE(Video(), nullptr);

    // Skipped: nothing is paid, the indicator stays where it stopped, the screen stays.
    engine.RunFrames(Frames(1.0f));
    Video()->OnClickSkip();
    engine.RunFrames(Frames(1.0f));
    EXPECT_EQ(LocalStorage::NumberOfCoin(), 0);
    EXPECT_EQ(win->point->transform().position().x, stoppedAt.x);
    EXPECT_EQ(ui->currentUI.get(), win);

    // Offered again with the same multiplier, and watched.
    win->OnClickExtraCoin();
    WatchVideo();
    EXPECT_EQ(LocalStorage::NumberOfCoin(), 0) << "paid in a later frame";
    engine.Frame();
    // With a multiplier of 3 this would be 150, not 200.
    EXPECT_EQ(LocalStorage::NumberOfCoin(), 50 * multiplier)
        << "coinEarned x multiplier, not on top of coinEarned";
    ASSERT_TRUE(RunUntil([this] { return ui->currentUI.get() == gamePlay; }, 2.0f));
    EXPECT_EQ(LevelName(), "Level_4");
    // Checked again after the change of level, because moving on must not add the plain 50 to the
    // coins already paid.
    EXPECT_EQ(LocalStorage::NumberOfCoin(), 50 * multiplier);
}

TEST_F(WinScreenTest, EachWayOnPaysItsCoinsAndLeadsOn) {
    enum class Way { Next, Back, NextOnReplay };
    struct Case {
        const char* name;
        int stored;
        Way way;
        int coins;
        const char* level;  // on stage afterwards
    };
    for (const Case& c :
         {Case{"Next", 3, Way::Next, 50, "Level_4"}, Case{"Back", 3, Way::Back, 50, "none"},
          Case{"Next on a replay", 6, Way::NextOnReplay, 0, "Level_4"}}) {
        SCOPED_TRACE(c.name);
        // The stored coins outlive a round, so the 50 from one case would otherwise count in the
        // next.
        LocalStorage::SetNumberOfCoin(0);
        WinLevel(3, c.stored);
        // Next has grown to full size at 3 s, so the clicks come after the opening animation.
        engine.RunFrames(Frames(3.5f));
        switch (c.way) {
            case Way::Next:
                win->OnClickNextLevel();
                break;
            case Way::Back:
                win->OnClickBack();
                break;
            case Way::NextOnReplay:
                win->OnClickNextLevelOnReplay();
                break;
        }
        if (c.way == Way::Back) {
            EXPECT_EQ(LocalStorage::NumberOfCoin(), 0) << "paid under the fade";
            // Back credits the coins only once the fade has covered the screen, so the total is
            // read on both sides of that moment.
            engine.RunFrames(Frames(UIController::kFadeSeconds) + 1);
            EXPECT_EQ(LocalStorage::NumberOfCoin(), 50);
            EXPECT_EQ(coinText->text(), "50") << "shown at once, without the pulse";
            EXPECT_FALSE(ui->isFlyingCoin);
        }
        // A second way on in the same opening is dropped.
        win->OnClickBack();
        win->OnClickNextLevel();
        engine.RunFrames(Frames(2.0f));
        EXPECT_EQ(LocalStorage::NumberOfCoin(), c.coins);
        // Paying must also clear the amount set aside at the win, or the next start would credit
        // it a second time.
        EXPECT_EQ(PendingWinReward::Coins(), 0) << "nothing left for the next start";
        EXPECT_EQ(LevelName(), c.level);
        EXPECT_FALSE(win->container->activeSelf());
        if (c.way == Way::Back) {
            EXPECT_EQ(ui->currentUI.get(), menu) << "no level select in this scene: the main menu";
        } else {
            EXPECT_EQ(ui->currentUI.get(), gamePlay);
        }
    }
}

// The win advances the progress at once; its coins wait with it, so a quit
// on the win screen pays them at the next start, once.
TEST_F(WinScreenTest, QuittingBeforeNextPaysTheWinsCoinsAtTheNextStart) {
    struct Case {
        const char* name;
        int stored;
        int paid;
    };
    for (const Case& c : {Case{"newest level", 3, 50}, Case{"replay", 6, 0}}) {
        SCOPED_TRACE(c.name);
        // Each case starts from a newly built game, and the screens have to be added again before
        // WinLevel can use them.
        Rebuild({.storedLevel = c.stored});
        AddScreens();
        LocalStorage::SetNumberOfCoin(20);
        WinLevel(3, c.stored);
        EXPECT_EQ(PendingWinReward::Coins(), c.paid);
        EXPECT_EQ(LocalStorage::NumberOfCoin(), 20);
        // This rebuild stands for quitting and starting again. The stored level is passed back
        // unchanged so that the win's progress survives; the total becomes 20 + 50 = 70 for the
        // first win and stays 20 for the replay.
        Rebuild({.storedLevel = LocalStorage::CurrentLevelID(), .openGamePlay = false});
        EXPECT_EQ(LocalStorage::NumberOfCoin(), 20 + c.paid);
        EXPECT_EQ(PendingWinReward::Coins(), 0);
        Rebuild({.storedLevel = LocalStorage::CurrentLevelID(), .openGamePlay = false});
        EXPECT_EQ(LocalStorage::NumberOfCoin(), 20 + c.paid) << "paid once";
    }
}

TEST_F(WinScreenTest, AfterLevel150EveryWayButBackLeadsToTheEndlessScreen) {
    struct Case {
        int level;
        bool passedAll;
        const char* next;  // on stage after Next
    };
    for (const Case& c : {Case{149, false, "Level_150"}, Case{150, true, "none"}}) {
        SCOPED_TRACE(c.level);
        // Cleared so that a true value afterwards can only come from this round's win.
        LocalStorage::SetIsPassedAllLevel(false);
        WinLevel(c.level, c.level);
        EXPECT_EQ(LocalStorage::IsPassedAllLevel(), c.passedAll) << "set as the screen opens";
        engine.RunFrames(Frames(3.5f));
        win->OnClickNextLevel();
        engine.RunFrames(Frames(1.5f));
        EXPECT_EQ(LevelName(), c.next);
        // The cast gives both arms of the conditional the common type BaseUI*.
        EXPECT_EQ(ui->currentUI.get(), c.passedAll ? endless : static_cast<BaseUI*>(gamePlay));
        endless->OnClose();
    }
}

TEST_F(WinScreenTest, TheRateRuleRunsAsTheExtraCoinButtonHasGrown) {
    WinLevel(5, 5);
    // Three frames short of 1.25 s; the five frames run below end two past it, so the popup's
    // moment is pinned to that narrow window.
    engine.RunFrames(Frames(1.25f) - 3);
    EXPECT_EQ(ratePopup->opens, 0);
    EXPECT_EQ(Scale(win->btnNextLevel), 0.0f);
    engine.RunFrames(5);
    EXPECT_EQ(ratePopup->opens, 1) << "1.25 s after the opening";
    EXPECT_EQ(LocalStorage::RateLevel(), 5);
    EXPECT_FLOAT_EQ(Scale(win->btnExtraCoin), 1.0f);
    // About 2.65 s have passed after this, just before Next starts to grow at 2.75 s; the further
    // 0.4 s lead to about 3.05 s, past its full size at 3 s.
    engine.RunFrames(Frames(1.4f));
    EXPECT_EQ(Scale(win->btnNextLevel), 0.0f) << "Next grows from 2.75 s and is there at 3 s";
    engine.RunFrames(Frames(0.4f));
    EXPECT_FLOAT_EQ(Scale(win->btnNextLevel), 1.0f);
}

TEST_F(WinScreenTest, CoinButtonsWaitWhileCoinsFlyButNextOnAReplayDoesNot) {
    WinLevel(3, 3);
    engine.RunFrames(Frames(3.5f));
    ui->isFlyingCoin = true;
    win->OnClickNextLevel();
    win->OnClickBack();
    win->OnClickExtraCoin();
    EXPECT_EQ(Video(), nullptr);
    // A dropped click must leave the indicator sweeping: stopping it before the check for flying
    // coins would fail here.
    EXPECT_TRUE(win->isIndicatorRunning());
    engine.RunFrames(Frames(1.0f));
    EXPECT_EQ(ui->currentUI.get(), win);
    EXPECT_EQ(LevelName(), "Level_3");
    // This way credits no coins, so it has no need to wait for the ones in flight.
    win->OnClickNextLevelOnReplay();
    engine.RunFrames(Frames(1.0f));
    EXPECT_EQ(LevelName(), "Level_4");
    ui->isFlyingCoin = false;
}

}  // namespace
}  // namespace screenstest
