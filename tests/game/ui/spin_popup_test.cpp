// The prize wheel: its angles and weighted draw by number, where a spin
// lands, the popup's states from the video to the paid prize, and skin
// pieces with and without a skin left to give.
#include "game/ui/spin_popup.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <vector>

#include "engine/core/log.h"
#include "engine/ui/canvas.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_image.h"
#include "game/ui/picker_wheel.h"
#include "game/ui/reward_spin.h"
#include "tests/game/ui/store_fixture.h"

namespace storetest {
namespace {

class WheelTest : public engine::testing::EngineTest {
protected:
    /// A wheel built in code with the given chances, woken after its pieces are set.
    PickerWheel* MakeWheel(std::vector<float> chances) {
        engine::GameObject* object = Make("Wheel", nullptr, false);
        auto* wheel = object->AddComponent<PickerWheel>();
        for (float chance : chances) wheel->wheelPieces.push_back(WheelPiece{.chance = chance});
        wheel->SeedRandom(11);
        object->SetActive(true);
        return wheel;
    }
};

/// The wheel's angle as a value in [0, 360).
float Wrapped(float degrees) {
    const float r = std::fmod(degrees, 360.0f);
    return r < 0.0f ? r + 360.0f : r;
}

class SpinTest : public StoreTest {
protected:
    void SetUp() override {
        StoreTest::SetUp();
        spin = AddScreen<SpinPopup>("UI/SpinPopup");
        ASSERT_NE(spin, nullptr);
        ui->spinPopup = engine::Ref<BasePopup>(spin);
        engine.Frame();
    }
    PickerWheel& Wheel() const { return *spin->pickerWheel; }
    RewardSpin& Reward(int piece) const { return *Wheel().wheelPieces[piece].rewardSpin; }
    float Scale(const engine::Ref<engine::GameObject>& object) const {
        return object->transform().localScale().x;
    }

    SpinPopup* spin = nullptr;
};

TEST_F(WheelTest, PieceAnglesComeFromTheWholeNumberOfDegreesPerPiece) {
    struct Case {
        int pieces;
        float angle, half, padded;
    } cases[] = {{8, 45.0f, 22.5f, 16.875f},
                 {7, 51.0f, 25.5f, 19.125f},
                 {2, 180.0f, 90.0f, 67.5f},
                 {12, 30.0f, 15.0f, 11.25f}};
    for (const Case& c : cases) {
        PickerWheel* wheel = MakeWheel(std::vector<float>(c.pieces, 100.0f));
        EXPECT_FLOAT_EQ(wheel->pieceAngle, c.angle) << c.pieces;
        EXPECT_FLOAT_EQ(wheel->halfPieceAngle, c.half) << c.pieces;
        EXPECT_FLOAT_EQ(wheel->halfPieceAngleWithPaddings, c.padded) << c.pieces;
        EXPECT_DOUBLE_EQ(wheel->accumulatedWeight, 100.0 * c.pieces);
        EXPECT_DOUBLE_EQ(wheel->wheelPieces.back().weight, 100.0 * c.pieces);
        EXPECT_EQ(wheel->wheelPieces.back().index, c.pieces - 1);
    }
}

TEST_F(WheelTest, ASpinOntoPieceZeroAddsBetweenTheTwoBounds) {
    PickerWheel* wheel = MakeWheel(std::vector<float>(8, 100.0f));
    // randomAngle from -61.875 to -28.125; eight double turns the negative way.
    EXPECT_FLOAT_EQ(wheel->SpinRotationFor(0, 0.0f), -5731.875f);
    EXPECT_FLOAT_EQ(wheel->SpinRotationFor(0, 1.0f), -5698.125f);
    // Piece 3 lands 135 degrees further round.
    EXPECT_FLOAT_EQ(wheel->SpinRotationFor(3, 0.0f), -5731.875f + 135.0f);
}

TEST_F(WheelTest, TheWeightedDrawFollowsTheChances) {
    struct Case {
        std::vector<float> chances;
        std::vector<double> shares;
    } cases[] = {
        {std::vector<float>(8, 100.0f), std::vector<double>(8, 1.0 / 8)},
        {{100, 0, 100}, {0.5, 0.0, 0.5}},  // piece 1 ties piece 0's weight: never drawn
        {{300, 100}, {0.75, 0.25}},
    };
    for (const Case& c : cases) {
        PickerWheel* wheel = MakeWheel(c.chances);
        std::map<int, int> drawn;
        const int draws = 8000;
        for (int i = 0; i < draws; ++i) ++drawn[wheel->GetRandomPieceIndex()];
        for (size_t k = 0; k < c.shares.size(); ++k)
            EXPECT_NEAR(drawn[static_cast<int>(k)] / static_cast<double>(draws), c.shares[k], 0.02)
                << "piece " << k << " of " << c.chances.size();
    }
}

// A piece whose chance drops to 0 after the wheel has started (a skin piece
// with no skin left) is never drawn; the others keep their proportions.
TEST_F(WheelTest, APieceThatLostItsChanceIsNeverDrawnAndTheOthersKeepTheirShares) {
    PickerWheel* wheel = MakeWheel({100, 100, 80, 50, 50, 40, 20, 30});
    wheel->wheelPieces[3].chance = 0.0f;
    wheel->wheelPieces[7].chance = 0.0f;
    const double rest = 100 + 100 + 80 + 50 + 40 + 20;
    std::map<int, int> drawn;
    const int spins = 6000;
    for (int i = 0; i < spins; ++i) {
        wheel->OnSpinEnd([&](WheelPiece& piece) { ++drawn[piece.index]; });
        wheel->Spin();  // no disc: the spin ends at once
    }
    EXPECT_EQ(drawn[3], 0);
    EXPECT_EQ(drawn[7], 0);
    const std::map<int, double> shares = {{0, 100 / rest}, {1, 100 / rest}, {2, 80 / rest},
                                          {4, 50 / rest},  {5, 40 / rest},  {6, 20 / rest}};
    for (const auto& [piece, share] : shares)
        EXPECT_NEAR(drawn[piece] / static_cast<double>(spins), share, 0.02) << "piece " << piece;
}

TEST_F(WheelTest, AWheelOfZeroChancesSaysSoAndAlwaysStopsOnPieceZero) {
    engine::log::Capture log;
    PickerWheel* wheel = MakeWheel({0, 0, 0});
    EXPECT_TRUE(log.Contains(engine::log::Level::Error, "You can't set all pieces chance to zero"));
    for (int i = 0; i < 50; ++i) EXPECT_EQ(wheel->GetRandomPieceIndex(), 0);
}

TEST_F(SpinTest, TheWheelLandsInsideTheChosenPieceAndPaysOnce) {
    spin->OnOpen();
    RunSeconds(1.2f);  // the wheel has woken and weighed its pieces
    // Only piece 2 (100 coins) can be drawn.
    for (size_t k = 0; k < Wheel().wheelPieces.size(); ++k)
        if (k != 2) Wheel().wheelPieces[k].chance = 0.0f;
    LocalStorage::SetNumberOfCoin(0);
    int chosen = -1;
    spin->OnClickSpin();
    WatchVideo();
    engine.Frame();
    ASSERT_TRUE(spin->isSpinning);
    ASSERT_TRUE(Wheel().IsSpinning());
    RunSeconds(0.3f);
    EXPECT_FLOAT_EQ(Scale(spin->btnSpin), 0.0f);
    EXPECT_FLOAT_EQ(Scale(spin->btnClose), 0.0f);
    // Mid-spin the disc turns; 8 s after the start it has stopped.
    RunSeconds(4.0f);
    EXPECT_TRUE(Wheel().IsSpinning());
    RunSeconds(3.8f);
    EXPECT_FALSE(Wheel().IsSpinning());
    EXPECT_FALSE(spin->isSpinning);
    ASSERT_TRUE(spin->currentRewardSpin);
    chosen = Wheel().PieceOf(spin->currentRewardSpin.get())->index;
    EXPECT_EQ(chosen, 2);
    EXPECT_TRUE(spin->resultItem->activeSelf());
    EXPECT_EQ(spin->textResultAmount->text(), "+100");
    // The disc stopped within the padded window of piece 2: 45 x 2 + 45 degrees, +- 16.875.
    const float angle = Wrapped(Wheel().wheelCircle->transform().localRotation());
    EXPECT_GE(angle, 135.0f - 16.875f - 0.01f);
    EXPECT_LE(angle, 135.0f + 16.875f + 0.01f);
    // Paid when the result has grown, then the panel closes by itself.
    RunSeconds(0.6f);
    EXPECT_EQ(LocalStorage::NumberOfCoin(), 100);
    RunSeconds(3.0f);
    EXPECT_EQ(LocalStorage::NumberOfCoin(), 100);
    EXPECT_FALSE(spin->panelResult->activeSelf());
    EXPECT_FLOAT_EQ(Scale(spin->btnSpin), 1.0f);
    EXPECT_FLOAT_EQ(Wheel().wheelCircle->transform().localRotation(), 0.0f);
}

TEST_F(SpinTest, AVideoNotWatchedLeavesTheWheelIdle) {
    spin->OnOpen();
    RunSeconds(1.2f);
    spin->OnClickSpin();
    ASSERT_NE(Video(), nullptr);
    Video()->OnClickClose();
    RunSeconds(1.0f);
    EXPECT_FALSE(spin->isSpinning);
    EXPECT_FALSE(Wheel().IsSpinning());
    EXPECT_FLOAT_EQ(Scale(spin->btnClose), 1.0f);
}

TEST_F(SpinTest, TheCloseButtonStaysAwayWhenASpinStartsEarly) {
    spin->OnOpen();
    // The spin button has grown at 0.75 s; the close button would follow at 1.0 s.
    RunSeconds(0.8f);
    spin->isSpinning = true;  // the reward of a spin arrives now
    RunSeconds(0.6f);
    EXPECT_FLOAT_EQ(Scale(spin->btnClose), 0.0f);
}

TEST_F(SpinTest, ASkinPieceGivesItsSkinAndOffersTheNextOne) {
    RewardSpin& piece = Reward(3);
    ASSERT_EQ(piece.rewardType, RewardSpin::RewardType::Skin);
    spin->OnOpen();
    RunSeconds(0.1f);  // the pieces start
    ASSERT_TRUE(piece.itemSkinReward);
    ItemSkin* offered = piece.itemSkinReward.get();
    EXPECT_EQ(piece.imageReward->sprite(), offered->avt);
    spin->OnSpinComplete(Wheel().wheelPieces[3]);
    RunSeconds(0.6f);
    EXPECT_TRUE(offered->IsUnlock());
    EXPECT_FALSE(offered->IsInUse());
    EXPECT_EQ(spin->tempItemSkin.get(), offered);
    EXPECT_NE(piece.itemSkinReward.get(), offered);  // the next offer
    // Use it: in use, and the panel goes.
    spin->OnClickUseNewSkin();
    RunSeconds(0.5f);
    EXPECT_TRUE(offered->IsInUse());
    EXPECT_FALSE(spin->panelResult->activeSelf());
}

TEST_F(SpinTest, TheTwoSkinPiecesOfferDifferentSkinsWhileThereAreTwoToGive) {
    RewardSpin& first = Reward(3);
    RewardSpin& second = Reward(7);
    ASSERT_EQ(second.rewardType, RewardSpin::RewardType::Skin);
    spin->OnOpen();
    RunSeconds(0.1f);
    // Six video skins at first; each draw leaves the pieces on different ones.
    for (int round = 0; round < 20; ++round) {
        first.InitNewItemSkin();
        second.InitNewItemSkin();
        ASSERT_TRUE(first.itemSkinReward && second.itemSkinReward);
        EXPECT_NE(first.itemSkinReward.get(), second.itemSkinReward.get());
    }
    // One skin left: one piece offers it and the other has nothing to give.
    std::vector<engine::Ref<ItemSkin>> left = store->GetAllItemAvailableForRandom();
    for (size_t i = 1; i < left.size(); ++i) left[i]->SetIsUnlock(true);
    first.InitNewItemSkin();
    second.InitNewItemSkin();
    const bool firstOffers = first.itemSkinReward.get() == left[0].get();
    const bool secondOffers = second.itemSkinReward.get() == left[0].get();
    EXPECT_NE(firstOffers, secondOffers);
    RewardSpin& empty = firstOffers ? second : first;
    EXPECT_FALSE(empty.itemSkinReward);
    EXPECT_FLOAT_EQ(Wheel().PieceOf(&empty)->chance, 0.0f);
}

// With every video skin owned, a spin never stops on a skin piece: a video
// watched for a spin always pays something.
TEST_F(SpinTest, WithEveryVideoSkinOwnedNoSpinStopsOnASkinPiece) {
    spin->OnOpen();
    RunSeconds(0.1f);
    for (const auto& skin : store->GetAllItemAvailableForRandom()) skin->SetIsUnlock(true);
    spin->OnClose();
    RunSeconds(0.5f);
    spin->OnOpen();  // the skin pieces find their skins owned
    RunSeconds(1.2f);
    Wheel().wheelCircle.Reset();  // no disc to turn: each spin ends at once
    int skinPrizes = 0;
    for (int i = 0; i < 400; ++i) {
        Wheel().OnSpinEnd([&](WheelPiece& piece) {
            skinPrizes += piece.rewardSpin->rewardType == RewardSpin::RewardType::Skin;
        });
        Wheel().Spin();
    }
    EXPECT_EQ(skinPrizes, 0);
}

TEST_F(SpinTest, ASkinPieceWithNoSkinLeftShowsTheDefaultPicture) {
    for (const auto& skin : store->GetAllItemAvailableForRandom()) skin->SetIsUnlock(true);
    spin->OnOpen();
    RunSeconds(0.1f);
    RewardSpin& piece = Reward(3);
    EXPECT_EQ(piece.spriteReward, piece.rewardSkinDefault);
    EXPECT_EQ(piece.imageReward->sprite(), piece.rewardSkinDefault);
    EXPECT_FLOAT_EQ(Wheel().wheelPieces[3].chance, 0.0f);
    EXPECT_FALSE(piece.itemSkinReward);
    // Won anyway: nothing is unlocked.
    piece.Rewarded(nullptr);
    EXPECT_TRUE(store->GetAllItemAvailableForRandom().empty());
}

TEST_F(SpinTest, CoinsFlyAboveThePopupAndTheCounterGoesBackAfterwards) {
    auto* counterCanvas = ui->coinGroup->AddComponent<engine::Canvas>();
    counterCanvas->SetSortingOrder(3);
    spin->OnOpen();
    RunSeconds(0.1f);
    RewardSpin& coins = Reward(0);
    coins.Start();  // finds the counter's canvas
    bool done = false;
    coins.Rewarded([&] { done = true; });
    EXPECT_EQ(counterCanvas->sortingOrder(), RewardSpin::kCoinCanvasOrder);
    ASSERT_TRUE(RunUntil([&] { return done; }, 5.0f));
    EXPECT_EQ(counterCanvas->sortingOrder(), 3);
    EXPECT_EQ(LocalStorage::NumberOfCoin(), 50);
}

TEST_F(SpinTest, AHintPrizeAddsHintsAndClosesASecondLater) {
    LocalStorage::SetNumberOfHint(2);
    spin->OnOpen();
    RunSeconds(1.2f);
    spin->OnSpinComplete(Wheel().wheelPieces[5]);  // three hints
    RunSeconds(0.6f);
    EXPECT_EQ(LocalStorage::NumberOfHint(), 5);
    EXPECT_TRUE(spin->panelResult->activeSelf());
    RunSeconds(1.5f);
    EXPECT_FALSE(spin->panelResult->activeSelf());
    EXPECT_EQ(LocalStorage::NumberOfHint(), 5);
}

}  // namespace
}  // namespace storetest
