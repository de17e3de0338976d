// The store's pages: a StorePage per tab (one per skin kind) holds its
// cells on Pages inside a page scroll with a dot indicator; a Tab button
// shows its store page while active.
//
// The lists of a store page (its pages, all their cells in order) and each
// cell's key, type, name and picture follow from the hierarchy alone:
// SetupStorePage derives them, and a store page whose template left the
// lists empty derives them when it wakes, so templates list the cells once.
#pragma once

#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/resources/field_traits.h"
#include "game/ui/item_skin.h"

namespace engine {
class GameObject;
class PageScroll;
template <typename T>
class ComponentType;
}  // namespace engine

class StorePage;

/// How the skins of a page are obtained; coin pages show the random-unlock controls.
enum class PageType : int32_t { PageCoin = 0, PageRewardVideo = 1, PageIncluded = 2 };

template <>
struct engine::EnumNames<PageType> {
    static const std::vector<std::pair<const char*, PageType>>& Table() {
        static const std::vector<std::pair<const char*, PageType>> table{
            {"PageCoin", PageType::PageCoin},
            {"PageRewardVideo", PageType::PageRewardVideo},
            {"PageIncluded", PageType::PageIncluded}};
        return table;
    }
};

/// One page of cells.
class Page : public engine::Component {
public:
    PageType type = PageType::PageCoin;
    /// The page's cells, in hierarchy order.
    std::vector<engine::Ref<ItemSkin>> listItem;

    /// Template fields: pageType (the field `type`; "type" names the component), listItem.
    static void Reflect(engine::ComponentType<Page>& type);
    std::string_view typeName() const override { return "Page"; }

    /// Replaces listItem with the cells among the page's descendants, in hierarchy order.
    void AddListItem();
    /// True when no cell of the page is locked.
    bool IsUnlockAll() const;
};

/// A tab button of the store.
class Tab : public engine::Component {
public:
    bool isActive = false;
    /// The tab's look when active and when not.
    engine::Ref<engine::GameObject> tabActive, tabInactive;
    /// The store page the tab opens.
    engine::Ref<StorePage> storePage;

    static void Reflect(engine::ComponentType<Tab>& type);
    std::string_view typeName() const override { return "Tab"; }

    /// Shows the look of the state and opens or closes the store page.
    void UpdateUI();
    void OnActive();
    void OnInactive();
};

class StorePage : public engine::Component {
public:
    /// Seconds the coin controls take to grow in when a coin page is swiped in.
    static constexpr float kGroupGrowSeconds = 0.5f;

    ItemSkinType itemSkinType = ItemSkinType::ShopItem;
    /// The page's content, shown while its tab is active.
    engine::Ref<engine::GameObject> container;
    /// The pages as panels, with their dots and pagination object.
    engine::Ref<engine::PageScroll> pageScroll;
    /// Shown only while a coin page is shown (the random-unlock controls).
    engine::Ref<engine::GameObject> groupButton;
    engine::Ref<Page> currentPage;
    engine::Ref<ItemSkin> currentItemInUse;
    /// The pages, in the page scroll's order.
    std::vector<engine::Ref<Page>> listPage;
    /// Every cell of every page, pages in order.
    std::vector<engine::Ref<ItemSkin>> listItemSkin;

    /// Template fields: itemSkinType, container, pageScroll, groupButton, listPage, listItemSkin.
    static void Reflect(engine::ComponentType<StorePage>& type);
    std::string_view typeName() const override { return "StorePage"; }

    /// Shows the page holding the skin in use (page 0 when none does).
    void OnOpen();
    void OnClose();
    /// The page scroll settled on a page: it becomes currentPage, the coin controls follow.
    void OnSelectPage();
    /// The first cell in use; when there is none, cell 0 is put in use
    /// 0.001 s later (once until a mark reads back) and null is returned now.
    ItemSkin* CurrentItemInUse();
    /// `itemInUse` is the page's skin in use; every other owned cell loses the mark.
    void UpdateItemInUse(ItemSkin* itemInUse);
    /// Derives the lists and every cell's key, type, name and picture from the hierarchy.
    void SetupStorePage();

    /// Once: derives the lists when the template left them empty and binds
    /// the page scroll. The store calls it at start-up, since a page inside
    /// the hidden panel does not wake before the store first opens.
    void EnsureSetUp();
    void Awake() override;

private:
    bool setUp_ = false;
    /// Cell 0 is going, or went, in use because no cell was; cleared once a mark reads back.
    bool defaultPending_ = false;
};
