/*
 * Builds the store pages' cell lists from the hierarchy, opens the scroll at the skin in use and
 * tracks which cell that is. A Tab turns its flag into OnOpen or OnClose on its StorePage, while
 * swipes come back through the scroll callback that EnsureSetUp binds to OnSelectPage. When a
 * template leaves the lists empty, EnsureSetUp has to run before the first OnOpen.
 * CurrentItemInUse asks the cells themselves and falls back to cell 0 after a short delay.
 */
#include "game/ui/store_page.h"

#include <algorithm>
#include <string>

#include "engine/core/game_object.h"
#include "engine/resources/type_registry.h"
#include "engine/tween/ease.h"
#include "engine/tween/transform_tweens.h"
#include "engine/tween/tween_manager.h"
#include "engine/ui/page_scroll.h"
#include "engine/ui/ui_image.h"
#include "game/common/task_util.h"
#include "game/ui/store_controller.h"

// --- Page ---

void Page::Reflect(engine::ComponentType<Page>& type) {
    type.Field("pageType", &Page::type).Field("listItem", &Page::listItem);
}

void Page::AddListItem() {
    listItem.clear();
    for (ItemSkin* skin : gameObject()->GetComponentsInChildren<ItemSkin>(true))
        listItem.emplace_back(skin);
}

bool Page::IsUnlockAll() const {
    // Null entries are skipped, and a page with no cells counts as fully unlocked.
    for (const engine::Ref<ItemSkin>& skin : listItem)
        if (skin && !skin->IsUnlock()) return false;
    return true;
}

// --- Tab ---

void Tab::Reflect(engine::ComponentType<Tab>& type) {
    type.Field("isActive", &Tab::isActive)
        .Field("tabActive", &Tab::tabActive)
        .Field("tabInactive", &Tab::tabInactive)
        .Field("storePage", &Tab::storePage);
}

void Tab::UpdateUI() {
    if (tabActive) tabActive->SetActive(isActive);
    if (tabInactive) tabInactive->SetActive(!isActive);
    if (!storePage) return;
    if (isActive) {
        storePage->OnOpen();
    } else {
        storePage->OnClose();
    }
}

void Tab::OnActive() {
    isActive = true;
    UpdateUI();
}

void Tab::OnInactive() {
    isActive = false;
    UpdateUI();
}

// --- StorePage ---

void StorePage::Reflect(engine::ComponentType<StorePage>& type) {
    type.Field("itemSkinType", &StorePage::itemSkinType)
        .Field("container", &StorePage::container)
        .Field("pageScroll", &StorePage::pageScroll)
        .Field("groupButton", &StorePage::groupButton)
        .Field("listPage", &StorePage::listPage)
        .Field("listItemSkin", &StorePage::listItemSkin);
}

void StorePage::Awake() { EnsureSetUp(); }

void StorePage::EnsureSetUp() {
    if (setUp_) return;
    // Set before the work, so a repeated call neither rebuilds the lists nor binds the scroll
    // again. pageScroll must therefore be assigned before the first call.
    setUp_ = true;
    if (listPage.empty()) SetupStorePage();
    if (!pageScroll) return;
    engine::Ref<StorePage> self(this);
    // The index passed in is ignored because OnSelectPage asks the scroll for its current page.
    pageScroll->onSelectionChangeEnded = [self](int) {
        if (self) self->OnSelectPage();
    };
}

void StorePage::SetupStorePage() {
    listPage.clear();
    listItemSkin.clear();
    if (pageScroll && pageScroll->content) {
        const engine::Transform& row = pageScroll->content->transform();
        // Children without a Page are skipped, so listPage indexes match child positions only
        // while every child before them has one. OnOpen and OnSelectPage use these indexes as
        // scroll page numbers.
        for (int i = 0; i < row.childCount(); ++i)
            if (auto* page = row.GetChild(i)->gameObject()->GetComponent<Page>())
                listPage.emplace_back(page);
    }
    currentPage = listPage.empty() ? engine::Ref<Page>() : listPage.front();
    for (const engine::Ref<Page>& page : listPage) {
        page->AddListItem();
        listItemSkin.insert(listItemSkin.end(), page->listItem.begin(), page->listItem.end());
    }
    // The index runs on across pages: with 9 cells on the first page, the first cell of the second
    // gets a key ending in _9. Inserting or reordering cells therefore changes keys further on.
    for (size_t i = 0; i < listItemSkin.size(); ++i) {
        ItemSkin& skin = *listItemSkin[i];
        skin.type = itemSkinType;
        std::string key(ItemSkinTypeName(itemSkinType));
        key += '_';
        key += std::to_string(i);
        // Naming comes first because the next line moves key away and leaves its content
        // unspecified.
        skin.gameObject()->SetName(key);
        skin.GenerateKey(std::move(key));
        if (skin.skinImage) {
            skin.skinImage->SetSprite(skin.avt);
            TaskUtil::ResizeImage(*skin.skinImage, 150.0f);
        }
    }
    // Reset before the search, so a second run that finds no mark does not keep an old cell; the
    // first marked cell wins.
    currentItemInUse.Reset();
    for (const engine::Ref<ItemSkin>& skin : listItemSkin) {
        if (skin->IsInUse()) {
            currentItemInUse = skin;
            break;
        }
    }
}

void StorePage::OnOpen() {
    if (container) container->SetActive(true);
    engine::Ref<Page> shown = listPage.empty() ? engine::Ref<Page>() : listPage.front();
    int index = 0;
    for (size_t i = 0; i < listPage.size(); ++i) {
        const auto& cells = listPage[i]->listItem;
        const bool holds = std::any_of(cells.begin(), cells.end(), [&](const auto& cell) {
            return cell.get() == currentItemInUse.get();
        });
        // The null test matters: an empty currentItemInUse would otherwise equal a null cell and
        // pick that page.
        if (currentItemInUse && holds) {
            shown = listPage[i];
            index = static_cast<int>(i);
            break;
        }
    }
    currentPage = shown;
    if (pageScroll) {
        pageScroll->startingPage = index;
        pageScroll->JumpToPage(index);
        if (pageScroll->pagination) pageScroll->pagination->SetActive(pageScroll->pageCount() > 1);
    }
    if (!groupButton) return;
    const bool coinPage = currentPage && currentPage->type == PageType::PageCoin;
    groupButton->SetActive(coinPage);
    groupButton->transform().SetLocalScale(coinPage ? engine::Vec3{1.0f, 1.0f, 1.0f}
                                                    : engine::Vec3{0.0f, 0.0f, 0.0f});
}

void StorePage::OnClose() {
    if (container) container->SetActive(false);
}

void StorePage::OnSelectPage() {
    if (pageScroll) {
        const int index = pageScroll->CurrentPage();
        if (index >= 0 && index < static_cast<int>(listPage.size())) currentPage = listPage[index];
    }
    if (groupButton) {
        const bool coinPage = currentPage && currentPage->type == PageType::PageCoin;
        if (!coinPage) {
            groupButton->SetActive(false);
        } else if (!groupButton->activeSelf()) {
            // Reached only when the controls were hidden, so a swipe from one coin page to another
            // does not replay the growth. The scale drops to zero before activation so they do not
            // appear at full size first.
            groupButton->transform().SetLocalScale(engine::Vec3{0.0f, 0.0f, 0.0f});
            groupButton->SetActive(true);
            engine::TweenLocalScale(*groupButton, 1.0f, kGroupGrowSeconds)
                .SetEase(engine::Ease::OutExpo);
        }
    }
    if (StoreController* store = gameObject()->GetComponentInParent<StoreController>())
        store->UpdateBtnUnlockRandomStatus();
}

ItemSkin* StorePage::CurrentItemInUse() {
    for (const engine::Ref<ItemSkin>& skin : listItemSkin) {
        if (skin && skin->IsInUse()) {
            currentItemInUse = skin;
            // A mark that reads back re-arms the default, so it can be scheduled again if later no
            // cell is in use.
            defaultPending_ = false;
            return skin.get();
        }
    }
    // Cell 0 goes in use shortly. Until a mark reads back, asking again
    // schedules nothing more: a store that keeps nothing would otherwise
    // reschedule it every 1 ms for good, and the page keeps what it gave.
    if (defaultPending_) return currentItemInUse.get();
    defaultPending_ = true;
    engine::Ref<StorePage> self(this);
    TaskUtil::Delay(StoreController::kDefaultInUseDelay, [self] {
        if (!self || self->listItemSkin.empty() || !self->listItemSkin.front()) return;
        for (const engine::Ref<ItemSkin>& skin : self->listItemSkin)
            if (skin && skin->IsInUse()) return;  // one went in use meanwhile
        // Recorded here as well as marked, so later calls have cell 0 to return even if its mark
        // does not read back.
        self->currentItemInUse = self->listItemSkin.front();
        self->listItemSkin.front()->OnInUse(false);
    });
    return nullptr;
}

void StorePage::UpdateItemInUse(ItemSkin* itemInUse) {
    currentItemInUse = engine::Ref<ItemSkin>(itemInUse);
    for (const engine::Ref<ItemSkin>& skin : listItemSkin) {
        // Locked cells are left untouched, and itemInUse itself is only recorded: setting its mark
        // is up to the caller. A null itemInUse clears the mark on every unlocked cell.
        if (!skin || skin.get() == itemInUse || !skin->IsUnlock()) continue;
        skin->SetIsInUse(false);
        skin->UpdateUI();
    }
}
