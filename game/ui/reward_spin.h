// RewardSpin: the prize behind one piece of the wheel, on the piece's image:
// coins (they fly to the counter), hints, or a skin. A skin piece offers a
// random locked video skin of the store, a new one each time it has been
// won, and shows its default picture (and loses its chance) once none is left.
#pragma once

#include <cstdint>
#include <memory>
#include <random>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/core/random_seed.h"
#include "engine/resources/field_traits.h"
#include "game/common/callback.h"

namespace engine {
class Canvas;
class Sprite;
class UiImage;
template <typename T>
class ComponentType;
}  // namespace engine

class ItemSkin;
class PickerWheel;

class RewardSpin : public engine::Component {
public:
    enum class RewardType : int32_t { Coin = 0, Hint = 1, Skin = 2 };
    /// Sorting order of the counter's canvas while coins fly over the popup.
    static constexpr int kCoinCanvasOrder = 10;
    /// Seconds from a hint prize to its callback.
    static constexpr float kHintCallbackDelay = 1.0f;

    RewardType rewardType = RewardType::Coin;
    /// Coins or hints paid.
    int amount = 0;
    /// The prize's picture (for a skin piece, the offered skin's).
    std::shared_ptr<engine::Sprite> spriteReward;
    /// The skin a skin piece offers (none before the first offer).
    engine::Ref<ItemSkin> itemSkinReward;
    /// The picture when the offered skin has none, or when no skin is left.
    std::shared_ptr<engine::Sprite> rewardSkinDefault;
    /// The piece's image on the wheel (the image of this object).
    engine::Ref<engine::UiImage> imageReward;
    /// The coin counter's own canvas, if it has one.
    engine::Ref<engine::Canvas> coinGroup;
    /// Where the coins of a coin prize start.
    engine::Vec3 transformCoin{};

    /// Template fields: rewardType, amount, spriteReward, rewardSkinDefault.
    static void Reflect(engine::ComponentType<RewardSpin>& type);
    std::string_view typeName() const override { return "RewardSpin"; }

    /// Pays the prize; `callback` (may be empty) follows coins when they
    /// have landed and hints 1 s later; a skin prize never calls it.
    void Rewarded(Callback callback);
    /// A skin piece picks the skin it offers next; every piece shows its picture.
    void InitNewItemSkin();
    /// `resultReward` shows the prize's picture in the piece's colour; coins start above it.
    void SetImageReward(engine::UiImage& resultReward);

    /// Finds its image, the counter's canvas, and the first skin to offer.
    void Start() override;

    /// Seeds the skin draw (tests).
    void SeedRandom(unsigned seed) { random_.seed(seed); }

private:
    PickerWheel* Wheel() const;
    std::mt19937 random_{engine::RandomSeed()};
};

template <>
struct engine::EnumNames<RewardSpin::RewardType> {
    static const std::vector<std::pair<const char*, RewardSpin::RewardType>>& Table() {
        static const std::vector<std::pair<const char*, RewardSpin::RewardType>> table{
            {"Coin", RewardSpin::RewardType::Coin},
            {"Hint", RewardSpin::RewardType::Hint},
            {"Skin", RewardSpin::RewardType::Skin}};
        return table;
    }
};
