// StoreController: the skin catalogue of the store popup. It holds the
// store pages (one per tab), gives the first skin of each page on a fresh
// install, keeps one skin in use per page, runs the random unlock and the
// button that pays coins for a rewarded video.
//
// Random unlock: costs the price of the current step of the price table
// (UnlockRandomTimes, stored, starts at 1); the step rises by one after each
// unlock and stays at the table's last row. The prize, one of the locked
// coin skins of the shown page, is drawn at the click and stored (owned, in
// use) in one transaction with the payment and the next step; a highlight
// frame then hops over the candidates every 0.15 s, 3 x n hops for n of
// them, the last on the prize, and the cells show the result. Too few
// coins, or no locked coin skin on the page: nothing is taken and nothing
// starts. Tabs do not switch while the frame hops.
#pragma once

#include <random>
#include <string_view>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/random_seed.h"
#include "engine/resources/record_type.h"
#include "engine/tasks/task.h"
#include "game/ui/item_skin.h"

namespace engine {
class Button;
class GameObject;
class Text;
template <typename T>
class ComponentType;
}  // namespace engine

class StorePage;
class StorePopup;
class Tab;

/// One row of the random-unlock price table.
struct UnlockRandomValue {
    /// 1-based step.
    int times = 1;
    /// Coins a random unlock costs at that step.
    int price = 0;

    static void Reflect(engine::RecordType<UnlockRandomValue>& t) {
        t.Field("times", &UnlockRandomValue::times).Field("price", &UnlockRandomValue::price);
    }
};

class StoreController : public engine::Component {
public:
    /// Seconds between two hops of the random unlock.
    static constexpr float kHopSeconds = 0.15f;
    /// Hops per candidate.
    static constexpr int kHopsPerCandidate = 3;
    /// Alpha of the random-unlock button while it is off (with its grey tint).
    static constexpr float kOffButtonAlpha = 0.55f;
    /// Delay before a page found without a skin in use gets its first one.
    static constexpr float kDefaultInUseDelay = 0.001f;

    /// One tab per store page, in display order; the first is the default.
    std::vector<engine::Ref<Tab>> listTab;
    engine::Ref<engine::Button> btnUnlockRandom;
    /// The coins-for-a-video button; the coins fly from it.
    engine::Ref<engine::GameObject> coinRewardVideoObj;
    /// Coins that button pays.
    int coinRewardAmount = 100;
    /// The frame hopping over the candidates; hidden otherwise.
    engine::Ref<engine::GameObject> frameRandom;
    /// Hops made in the running random unlock.
    int countRandom = 0;
    /// The store page of the active tab.
    engine::Ref<StorePage> currentStorePage;
    /// Every skin, tabs in order, each page's cells in order (filled at start-up).
    std::vector<engine::Ref<ItemSkin>> allItemSkin;
    /// The Included skins (filled at start-up).
    std::vector<engine::Ref<ItemSkin>> listItemIncluded;
    /// The skin in use of each store page, tabs in order (null where a page has none yet).
    std::vector<engine::Ref<ItemSkin>> listItemInUse;
    /// The price table, by times ascending, one row per step.
    std::vector<UnlockRandomValue> unlockRandomValues;
    /// Shows the current random-unlock price.
    engine::Ref<engine::Text> unlockRandomPriceText;
    /// The popup this store belongs to (found on the same object or above when not set).
    engine::Ref<StorePopup> popup;

    /// Template fields: listTab, btnUnlockRandom, coinRewardVideoObj,
    /// coinRewardAmount, frameRandom, unlockRandomValues, unlockRandomPriceText, popup.
    static void Reflect(engine::ComponentType<StoreController>& type);
    std::string_view typeName() const override { return "StoreController"; }

    /// Current step of the price table (stored under "UnlockRandomTimes", default 1;
    /// a stored step below 1 reads as 1, one past the table as its last row).
    static int UnlockRandomTimes();
    static void SetUnlockRandomTimes(int value);
    /// The price of the current step (the last row's past the end, 0 without a table).
    int CurrentPrice() const;

    /// Start-up: default skins on a fresh install, the lists, the skins in use, the refresh.
    void StartUp();
    /// Unlocks the first skin of each tab's page and puts it in use.
    void SetItemSkinDefault();
    void AddAllItemSkin();
    void AddListItemIncluded();
    /// Rebuilds listItemInUse from the store pages.
    void UpdateListItemInUse();
    /// Refresh: first tab active, every cell's look, Included skins owned, the price shown.
    void UpdateUI();
    /// Locked rewarded-video skins, in catalogue order: what the wheel and the gift give.
    std::vector<engine::Ref<ItemSkin>> GetAllItemAvailableForRandom() const;
    /// Tab button: activates `tab` and its page (nothing when it is active).
    void OnClickTab(Tab* tab);
    /// Random-unlock button.
    void OnClickUnlockRandom();
    /// Coin-video button: `amount` coins fly from coinRewardVideoObj once the video is watched.
    void OnClickCoinRewardVideo(int amount);
    /// The random-unlock button is interactable while the shown page has a locked skin.
    void UpdateBtnUnlockRandomStatus();
    /// Advances the price step (up to the last row) and shows the price.
    void NextRandomTimes();
    /// The first tab's store page of `type`, or null.
    StorePage* PageOfType(ItemSkinType type) const;

    /// Seeds the hop choice (tests).
    void SeedRandom(unsigned seed) { random_.seed(seed); }

    /// Finds the popup and binds the buttons.
    void Awake() override;

private:
    /// The hops over `listItem`, the last on `prize` (stored already), then the reveal.
    engine::Task RandomItem(std::vector<engine::Ref<ItemSkin>> listItem,
                            engine::Ref<ItemSkin> prize);
    /// The next price step (up to the last row), stored only.
    void AdvanceRandomTimes();
    void ShowPrice();
    bool CoinsFlying() const;

    std::mt19937 random_{engine::RandomSeed()};
};
