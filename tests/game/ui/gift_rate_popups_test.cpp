// The gift popup (what it offers, what taking it does, the last skin) and
// the rate popup (its late close button, rating before the store page).
#include "game/ui/gift_rate_popups.h"

#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "engine/render/line_renderer.h"
#include "engine/ui/ui_image.h"
#include "game/level_play/line_data.h"
#include "game/level_play/swing_item.h"
#include "tests/game/ui/store_fixture.h"

namespace storetest {
namespace {

class GiftRateTest : public StoreTest {
protected:
    void SetUp() override {
        StoreTest::SetUp();
        gift = AddScreen<GiftPopup>("UI/GiftPopup");
        rate = AddScreen<RatePopup>("UI/RatePopup");
        ASSERT_TRUE(gift && rate);
        // The popups are also handed to the screen controller, because its rate rule opens
        // whichever popup it holds; the last test relies on that.
        ui->giftPopup = engine::Ref<BasePopup>(gift);
        ui->ratePopup = engine::Ref<BasePopup>(rate);
        gift->SeedRandom(3);
        engine.Frame();
    }
    /// Opens the gift popup offering `skin` alone (every other gift skin owned).
    void OfferOnly(ItemSkin& skin) {
        // The popup picks at random among the skins still locked, so owning all the others leaves
        // a single possible result whatever the seed.
        for (const auto& other : store->GetAllItemAvailableForRandom())
            if (other.get() != &skin) other->SetIsUnlock(true);
        gift->OnOpen();
        // A fatal assertion in a helper leaves only the helper; the calling test still runs on
        // after a failure here.
        ASSERT_EQ(gift->giftItemSkin.get(), &skin);
    }
    float Scale(const engine::Ref<engine::GameObject>& object) const {
        return object->transform().localScale().x;
    }

    GiftPopup* gift = nullptr;
    RatePopup* rate = nullptr;
};

TEST_F(GiftRateTest, ATakenCharacterSkinIsInUseAndTheLevelShowsItOnClosing) {
    // A level has to be loaded and on screen first, because the test ends by looking at the
    // character swinging in it.
    ASSERT_NE(Load(1), nullptr);
    gamePlay->OnOpen();
    engine.Frame();
    ItemSkin& bird = Cell(Characters(), 8);
    OfferOnly(bird);
    EXPECT_EQ(gift->imageNewSkin->sprite(), bird.avt);
    gift->OnClickGetSkin();
    WatchVideo();
    RunSeconds(0.5f);
    EXPECT_TRUE(bird.IsUnlock() && bird.IsInUse());
    // Cell 0 must have given up its in-use mark: taking a skin moves the mark and does not add a
    // second one.
    EXPECT_FALSE(Cell(Characters(), 0).IsInUse());
    EXPECT_FALSE(gift->isActive);
    ASSERT_TRUE(level()->currentSwingItem);
    EXPECT_EQ(level()->currentSwingItem->gameObject()->name(), "Swing_Bird");
}

TEST_F(GiftRateTest, ATakenLineSkinRestylesThePathAtOnce) {
    ItemSkin& line = Cell(Lines(), 7);
    OfferOnly(line);
    gift->OnClickGetSkin();
    WatchVideo();
    // A single frame is enough here, unlike for a character skin: the pen's line changes without
    // waiting for the popup to close.
    engine.Frame();
    EXPECT_TRUE(line.IsInUse());
    // The gradient at 0 is the colour of the line's beginning, which is what startColor holds.
    EXPECT_EQ(pen->line->startColor(), line.lineSkinData->colorGradient.Evaluate(0.0f));
}

TEST_F(GiftRateTest, AVideoNotWatchedLeavesTheOfferOpen) {
    ItemSkin& skin = Cell(Characters(), 6);
    OfferOnly(skin);
    RunSeconds(0.6f);
    gift->OnClickGetSkin();
    // Closing the video early brings no reward, so the skin stays locked and the popup stays open
    // until it is declined.
    Video()->OnClickClose();
    RunSeconds(0.5f);
    EXPECT_TRUE(gift->isActive);
    EXPECT_FALSE(skin.IsUnlock());
    gift->OnClickNoThanks();
    RunSeconds(0.3f);
    EXPECT_FALSE(gift->isActive);
    EXPECT_FALSE(skin.IsUnlock());
}

TEST_F(GiftRateTest, TheDeclineButtonShowsTwoAndAQuarterSecondsAfterOpening) {
    OfferOnly(Cell(Characters(), 6));
    RunSeconds(0.75f);  // opened (0.5 s) and the take button grown (0.25 s)
    EXPECT_FLOAT_EQ(Scale(gift->btnGetSkin), 1.0f);
    EXPECT_FLOAT_EQ(Scale(gift->btnNoThanks), 0.0f);
    // 0.75 s + 1.45 s = 2.2 s, just short of the 2.25 s at which the button starts to grow.
    RunSeconds(1.45f);  // 2.2 s: still waiting
    EXPECT_FLOAT_EQ(Scale(gift->btnNoThanks), 0.0f);
    // 2.2 s + 0.35 s = 2.55 s, just past the end of the growth at 2.5 s.
    RunSeconds(0.35f);  // grown from 2.25 s to 2.5 s
    EXPECT_FLOAT_EQ(Scale(gift->btnNoThanks), 1.0f);
}

TEST_F(GiftRateTest, AfterTheLastGiftSkinTheNextGiftLevelShowsNothing) {
    ItemSkin& last = Cell(Lines(), 8);
    OfferOnly(last);
    // The last skin is taken the way a player takes it, so the empty pool comes from the popup's
    // own work and not from the set-up.
    gift->OnClickGetSkin();
    WatchVideo();
    RunSeconds(0.5f);
    ASSERT_TRUE(store->GetAllItemAvailableForRandom().empty());
    // Started only now, so the error found below must come from the second opening.
    engine::log::Capture log;
    gift->OnOpen();
    EXPECT_TRUE(log.Contains(engine::log::Level::Error, "No Item"));
    EXPECT_FALSE(gift->isActive);
    EXPECT_FALSE(gift->container->activeSelf());
}

TEST_F(GiftRateTest, TheRatePopupClosesOnlyOnceItsCloseButtonHasGrown) {
    struct Case {
        float after;
        bool closes;
    } cases[] = {{0.5f, false}, {1.0f, true}};
    for (const Case& c : cases) {
        rate->OnOpen();
        RunSeconds(c.after);
        rate->OnClickClose();
        RunSeconds(0.3f);
        EXPECT_EQ(rate->isActive, !c.closes) << c.after;
        // A refused close must leave the popup usable: 0.5 s + 0.3 s + 0.5 s = 1.3 s after
        // opening, the same click works. It also leaves the popup closed for the next case.
        if (!c.closes) {
            EXPECT_FALSE(rate->allowClose);
            RunSeconds(0.5f);
            rate->OnClickClose();
            RunSeconds(0.3f);
        }
        EXPECT_FALSE(rate->isActive);
    }
}

/// Records whether the player counted as rated when the store page was asked for.
void NoteRatedOnOpen(const engine::log::Entry& entry, void* user) {
    if (entry.message.find("would open") != std::string::npos)
        *static_cast<int*>(user) = LocalStorage::IsRated() ? 1 : 0;
}

TEST_F(GiftRateTest, RatingIsStoredBeforeTheStorePageOpens) {
    // -1 stays if the log line never comes, so a missing store request fails the check just as a
    // wrong order (0) does.
    int ratedWhenOpened = -1;
    const int listener = engine::log::AddListener(NoteRatedOnOpen, &ratedWhenOpened);
    rate->OnOpen();
    RunSeconds(1.0f);
    rate->OnClickRate();
    // The listener holds a pointer to a local variable, so it is removed before the test can leave
    // this scope.
    engine::log::RemoveListener(listener);
    EXPECT_EQ(ratedWhenOpened, 1);
    RunSeconds(0.3f);
    EXPECT_FALSE(rate->isActive);
    // The rule never brings it again.
    controller->currentLevelID = 16;
    // With 16 as the current level and 5 as the last rate level, the popup would be due for level
    // 15; only the stored rating holds it back.
    LocalStorage::SetRateLevel(5);
    ui->CheckRatePopup();
    EXPECT_FALSE(rate->isActive);
}

}  // namespace
}  // namespace storetest
