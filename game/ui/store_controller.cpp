/*
 * Builds the skin catalogue from the tabs' pages, keeps the shown cells in step with stored
 * progress and sells random unlocks. StartUp must run its steps in order, because the later lists
 * are made from the earlier ones. A random unlock is settled in storage at the click; the
 * RandomItem coroutine afterwards only moves the frame and refreshes the display. The popup's
 * isRandomItem flag, raised while the frame hops, holds off tab changes and a second unlock.
 */
#include "game/ui/store_controller.h"

#include <string>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/prefs/preference_store.h"
#include "engine/resources/type_registry.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/text.h"
#include "game/audio/sound_controller.h"
#include "game/events/game_events.h"
#include "game/level_play/game_controller.h"
#include "game/progress/local_storage.h"
#include "game/progress/wallet.h"
#include "game/services/bridge.h"
#include "game/ui/store_page.h"
#include "game/ui/store_popup.h"
#include "game/ui/ui_controller.h"

namespace {

// Storage key of the price step. Under another string, installs that already have a step would
// start again at the default of 1.
constexpr std::string_view UnlockRandomTimesKey = "UnlockRandomTimes";

void PlayButtonSound() {
    if (SoundController* sound = SoundController::instance.get())
        sound->PlayAudioClip(sound->mainButton);
}

}  // namespace

void StoreController::Reflect(engine::ComponentType<StoreController>& type) {
    type.Field("listTab", &StoreController::listTab)
        .Field("btnUnlockRandom", &StoreController::btnUnlockRandom)
        .Field("coinRewardVideoObj", &StoreController::coinRewardVideoObj)
        .Field("coinRewardAmount", &StoreController::coinRewardAmount)
        .Field("frameRandom", &StoreController::frameRandom)
        .Field("unlockRandomValues", &StoreController::unlockRandomValues)
        .Field("unlockRandomPriceText", &StoreController::unlockRandomPriceText)
        .Field("popup", &StoreController::popup);
}

// Guarantees a step of at least 1 but sets no upper limit: a step beyond the table is returned as
// stored, and CurrentPrice maps it to a price.
int StoreController::UnlockRandomTimes() {
    const int stored = engine::prefs::Current().GetInt(UnlockRandomTimesKey, 1);
    if (stored >= 1) return stored;  // past the table's end reads as its last row
    engine::log::Error("store", "stored UnlockRandomTimes {} is below 1; read as 1", stored);
    return 1;
}
void StoreController::SetUnlockRandomTimes(int value) {
    engine::prefs::Current().SetInt(UnlockRandomTimesKey, value);
}

// Looks the step up by its times value, not by its position. With rows 1, 2, 3 priced 100, 200,
// 300, step 2 costs 200, and step 5 matches no row and costs 300.
int StoreController::CurrentPrice() const {
    if (unlockRandomValues.empty()) return 0;
    const int times = UnlockRandomTimes();
    for (const UnlockRandomValue& row : unlockRandomValues)
        if (row.times == times) return row.price;
    // A step outside the table (a table shortened since) costs its last row.
    return unlockRandomValues.back().price;
}

void StoreController::ShowPrice() {
    if (unlockRandomPriceText) unlockRandomPriceText->SetText(std::to_string(CurrentPrice()));
}

// Without a UIController no coins count as flying, so clicks are let through.
bool StoreController::CoinsFlying() const {
    return UIController::instance && UIController::instance->isFlyingCoin;
}

void StoreController::Awake() {
    if (!popup) {
        StorePopup* found = gameObject()->GetComponentInParent<StorePopup>();
        popup = engine::Ref<StorePopup>(found);
    }
    engine::Ref<StoreController> self(this);
    if (btnUnlockRandom)
        btnUnlockRandom->AddListener([self] {
            if (self) self->OnClickUnlockRandom();
        });
    if (coinRewardVideoObj)
        if (auto* button = coinRewardVideoObj->GetComponent<engine::Button>())
            button->AddListener([self] {
                // The amount is read at the click, so a later change of coinRewardAmount takes
                // effect without binding again.
                if (self) self->OnClickCoinRewardVideo(self->coinRewardAmount);
            });
    for (const engine::Ref<Tab>& tab : listTab) {
        if (!tab) continue;
        if (auto* button = tab->gameObject()->GetComponent<engine::Button>()) {
            // Each listener owns a copy of the reference; capturing the loop variable by reference
            // would leave it tied to an element of listTab that may move or go.
            engine::Ref<Tab> bound = tab;
            button->AddListener([self, bound] {
                if (self && bound) self->OnClickTab(bound.get());
            });
        }
    }
    if (frameRandom) frameRandom->SetActive(false);
    // Every change of the balance refreshes the random-unlock button.
    game_events::coinsChanged.Connect(*this,
                                      [this](const auto&) { UpdateBtnUnlockRandomStatus(); });
}

// --- Start-up and refresh ---

void StoreController::StartUp() {
    // Pages are set up first because every later step reads their skin lists or their skin in use.
    for (const engine::Ref<Tab>& tab : listTab)
        if (tab && tab->storePage) tab->storePage->EnsureSetUp();
    if (!StorePopup::IsInitializedDefaultSkin()) {
        SetItemSkinDefault();
        // The flag is set after the skins are given, so a start cut short in between gives them
        // again rather than leaving the pages without a default.
        StorePopup::SetIsInitializedDefaultSkin(true);
    }
    // AddListItemIncluded filters allItemSkin, and UpdateUI unlocks what that filter found, so
    // these calls cannot change places.
    AddAllItemSkin();
    AddListItemIncluded();
    UpdateListItemInUse();
    UpdateUI();
}

// Tabs without a page, and pages without skins, are passed over. The first skin is unlocked before
// it is put in use, so the skin in use is an owned one.
void StoreController::SetItemSkinDefault() {
    for (const engine::Ref<Tab>& tab : listTab) {
        if (!tab || !tab->storePage || tab->storePage->listItemSkin.empty()) continue;
        ItemSkin* first = tab->storePage->listItemSkin.front().get();
        if (!first) continue;
        first->SetIsUnlock(true);
        first->UpdateUI();
        first->OnInUse(false);
    }
}

void StoreController::AddAllItemSkin() {
    allItemSkin.clear();
    for (const engine::Ref<Tab>& tab : listTab)
        if (tab && tab->storePage)
            for (const engine::Ref<ItemSkin>& skin : tab->storePage->listItemSkin)
                if (skin) allItemSkin.push_back(skin);
}

void StoreController::AddListItemIncluded() {
    listItemIncluded.clear();
    for (const engine::Ref<ItemSkin>& skin : allItemSkin)
        if (skin && skin->unlockType == ItemSkin::UnlockType::Included)
            listItemIncluded.push_back(skin);
}

// Adds one entry per tab that has a page, null included. Indices therefore match listTab only
// while every tab has a page: if the second of three tabs has none, entry 1 belongs to the third
// tab.
void StoreController::UpdateListItemInUse() {
    listItemInUse.clear();
    for (const engine::Ref<Tab>& tab : listTab)
        if (tab && tab->storePage) listItemInUse.emplace_back(tab->storePage->CurrentItemInUse());
}

void StoreController::UpdateUI() {
    // All tabs are switched off before the first is switched on, so no tab from an earlier visit
    // stays active beside it.
    for (const engine::Ref<Tab>& tab : listTab)
        if (tab) tab->OnInactive();
    if (!listTab.empty() && listTab.front()) {
        listTab.front()->OnActive();
        currentStorePage = listTab.front()->storePage;
    }
    for (const engine::Ref<Tab>& tab : listTab)
        if (tab && tab->storePage)
            for (const engine::Ref<ItemSkin>& skin : tab->storePage->listItemSkin)
                if (skin) skin->UpdateUI();
    // Included skins are unlocked after the general pass over the cells, so each needs a second
    // UpdateUI to show that it is owned.
    for (const engine::Ref<ItemSkin>& skin : listItemIncluded) {
        if (!skin) continue;
        skin->SetIsUnlock(true);
        skin->UpdateUI();
    }
    ShowPrice();
}

StorePage* StoreController::PageOfType(ItemSkinType type) const {
    for (const engine::Ref<Tab>& tab : listTab)
        if (tab && tab->storePage && tab->storePage->itemSkinType == type)
            return tab->storePage.get();
    return nullptr;
}

// The list is a snapshot of the unlock state at the call; collect it again after an unlock, or it
// may still offer an owned skin.
std::vector<engine::Ref<ItemSkin>> StoreController::GetAllItemAvailableForRandom() const {
    std::vector<engine::Ref<ItemSkin>> available;
    for (const engine::Ref<ItemSkin>& skin : allItemSkin)
        if (skin && skin->unlockType == ItemSkin::UnlockType::RewardVideo && !skin->IsUnlock())
            available.push_back(skin);
    return available;
}

// --- Buttons ---

void StoreController::OnClickTab(Tab* tab) {
    // The hops of a random unlock run over the shown page: it stays shown.
    if (!tab || tab->isActive || (popup && popup->isRandomItem)) return;
    PlayButtonSound();
    for (const engine::Ref<Tab>& other : listTab)
        if (other) other->OnInactive();
    tab->OnActive();
    // The page is switched before the button refresh, which reads currentStorePage.
    currentStorePage = tab->storePage;
    UpdateBtnUnlockRandomStatus();
}

// The button is off when no page is shown or everything on the page is unlocked. The balance is
// not tested here; OnClickUnlockRandom compares it with the price.
void StoreController::UpdateBtnUnlockRandomStatus() {
    if (!btnUnlockRandom) return;
    Page* page = currentStorePage ? currentStorePage->currentPage.get() : nullptr;
    const bool on = page && !page->IsUnlockAll();
    btnUnlockRandom->SetInteractable(on);
    // The tint alone leaves an orange button orange: an off button also fades.
    if (auto* group = btnUnlockRandom->gameObject()->GetComponent<engine::CanvasGroup>())
        group->SetAlpha(on ? 1.0f : kOffButtonAlpha);
}

// All tests come before the first write, so an early return costs the player nothing. The price is
// read once, before the step advances, so the player pays the amount that was shown.
void StoreController::OnClickUnlockRandom() {
    if (CoinsFlying() || (popup && popup->isRandomItem)) return;
    const int price = CurrentPrice();
    if (Wallet::Coins() < price) return;
    // Candidates come from the page now in view, while the skin in use is cleared over the whole
    // store page further down, since it may sit on another of its pages.
    Page* page = currentStorePage ? currentStorePage->currentPage.get() : nullptr;
    if (!page) return;
    std::vector<engine::Ref<ItemSkin>> candidates;
    for (const engine::Ref<ItemSkin>& skin : page->listItem)
        if (skin && skin->unlockType == ItemSkin::UnlockType::Coin && !skin->IsUnlock())
            candidates.push_back(skin);
    // This return also protects the draw: with an empty list, size() - 1 would wrap round to the
    // largest size_t.
    if (candidates.empty()) return;
    // The prize is drawn now and stored in the same transaction that takes
    // the coins, so a quit during the hops loses neither; the hops only show it.
    std::uniform_int_distribution<size_t> pick(0, candidates.size() - 1);
    engine::Ref<ItemSkin> prize = candidates[pick(random_)];
    StorePage* prizePage = PageOfType(prize->type);
    engine::prefs::Current().WriteTogether([&] {
        Wallet::SpendCoins(price);
        prize->SetIsUnlock(true);
        // Any other skin in use on the prize's store page is released first, which keeps one skin
        // in use per store page. Only stored state changes here; the cells are redrawn after the
        // hops.
        if (prizePage)
            for (const engine::Ref<ItemSkin>& other : prizePage->listItemSkin)
                if (other && other.get() != prize.get() && other->IsInUse())
                    other->SetIsInUse(false);
        prize->SetIsInUse(true);
        AdvanceRandomTimes();
    });
    // RandomItem counts up from this value, so it must be zero before the task starts.
    countRandom = 0;
    StartTask(RandomItem(std::move(candidates), std::move(prize)));
}

// The list and the prize are taken by value because the coroutine outlives the click handler;
// reference parameters would dangle after the first wait.
engine::Task StoreController::RandomItem(std::vector<engine::Ref<ItemSkin>> listItem,
                                         engine::Ref<ItemSkin> prize) {
    if (popup) popup->isRandomItem = true;
    // Four candidates give 12 hops, about 1.8 s at 0.15 s each.
    const int hops = kHopsPerCandidate * static_cast<int>(listItem.size());
    while (countRandom < hops) {
        co_await engine::WaitSeconds{kHopSeconds};
        // Counting before the choice makes the last hop special: at hop 12 of 12 the test
        // countRandom < hops fails and the prize is shown. Earlier hops are independent draws, so
        // the frame may land on the same cell twice running.
        ++countRandom;
        std::uniform_int_distribution<size_t> pick(0, listItem.size() - 1);
        // The last hop lands on the prize drawn at the click.
        const engine::Ref<ItemSkin> shown = countRandom < hops ? listItem[pick(random_)] : prize;
        if (frameRandom && shown) {
            frameRandom->transform().SetPosition(shown->transform().position());
            frameRandom->SetActive(true);
        }
    }
    if (frameRandom) frameRandom->SetActive(false);
    if (popup) popup->isRandomItem = false;
    // Reveal: the cells of the prize's page show what is stored (the prize
    // owned and in use, unless the player chose another skin meanwhile), and
    // the skin in use is applied.
    if (prize)
        if (StorePage* page = PageOfType(prize->type))
            for (const engine::Ref<ItemSkin>& cell : page->listItemSkin)
                if (cell) cell->UpdateUI();
    // The stored skin in use and price step changed at the click, but the list, the price text and
    // the button are brought up to date only now, so the display does not give the result away
    // during the hops.
    UpdateListItemInUse();
    ShowPrice();
    UpdateBtnUnlockRandomStatus();
}

// Stops at the times value of the last row: in a table ending at 5, step 4 becomes 5 and step 5
// stays. A stored 9 is left at 9, and an empty table changes nothing.
void StoreController::AdvanceRandomTimes() {
    // Compared without adding to the stored step, which may be any number.
    const int times = UnlockRandomTimes();
    if (!unlockRandomValues.empty() && times < unlockRandomValues.back().times)
        SetUnlockRandomTimes(times + 1);
}

// Unlike AdvanceRandomTimes, which the purchase calls inside its transaction, this also refreshes
// the price text and the button.
void StoreController::NextRandomTimes() {
    AdvanceRandomTimes();
    ShowPrice();
    UpdateBtnUnlockRandomStatus();
}

void StoreController::OnClickCoinRewardVideo(int amount) {
    if (CoinsFlying()) return;
    Bridge* bridge = Bridge::Instance();
    if (!bridge) return;
    engine::Ref<StoreController> self(this);
    bridge->ShowRewardedAd([self, amount] {
        UIController* ui = UIController::instance.get();
        if (!self || !ui) return;
        // The start point is read when the reward arrives, not at the click, so the coins leave
        // from where the button is then. Without a button object they leave from the store's own
        // position.
        const engine::Vec3 from = self->coinRewardVideoObj
                                      ? self->coinRewardVideoObj->transform().position()
                                      : self->transform().position();
        ui->StartFlyViewCoin(from, amount, nullptr);
    });
}
