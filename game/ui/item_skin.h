// ItemSkin: one skin cell of the store. A character skin decides the swing
// item a level gives the character; a line skin decides the colours and the
// pen-tip effect of the drawn path. Ownership and use are stored under the
// cell's key ("ShopItem_0_isUnlock", "ShopItem_0_isInUse"): the key follows
// the cell's position on its store page, so moving cells moves ownership.
//
// A skin is locked, owned, or in use (owned and in use). Exactly one skin of
// each store page is in use once the store has started; putting one in use
// clears the mark from the others of its page and applies it to the game at
// once (the line restyles now, a character skin is used by the next level,
// or by the level on stage when the store closes).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/resources/field_traits.h"
#include "engine/resources/record_type.h"

namespace engine {
class GameObject;
class Sprite;
class Template;
class UiImage;
template <typename T>
class ComponentType;
}  // namespace engine

struct LineData;
class StoreController;

/// The kind of a skin, also the first part of its key.
enum class ItemSkinType : int32_t { ShopItem = 0, ShopLine = 1 };

template <>
struct engine::EnumNames<ItemSkinType> {
    static const std::vector<std::pair<const char*, ItemSkinType>>& Table() {
        static const std::vector<std::pair<const char*, ItemSkinType>> table{
            {"ShopItem", ItemSkinType::ShopItem}, {"ShopLine", ItemSkinType::ShopLine}};
        return table;
    }
};

/// "ShopItem" or "ShopLine".
std::string_view ItemSkinTypeName(ItemSkinType type);

/// Where the store preview shows a character skin's picture.
struct SwingShopValue {
    float scale = 1.0f;
    engine::Vec3 localPosition{};

    static void Reflect(engine::RecordType<SwingShopValue>& t) {
        t.Field("scale", &SwingShopValue::scale)
            .Field("localPosition", &SwingShopValue::localPosition);
    }
};

class ItemSkin : public engine::Component {
public:
    /// How the skin is obtained: a random unlock paid with coins, a rewarded video, or from the
    /// start.
    enum class UnlockType : int32_t { Coin = 0, RewardVideo = 1, Included = 2 };

    /// The skin's stored identity: its type name, "_", its position on its store page.
    std::string key;
    ItemSkinType type = ItemSkinType::ShopItem;
    UnlockType unlockType = UnlockType::Coin;
    /// The cell's picture, showing avt.
    engine::Ref<engine::UiImage> skinImage;
    /// The skin's picture (also shown by the wheel, the gift popup and the character preview).
    std::shared_ptr<engine::Sprite> avt;
    /// State visuals of the cell (UpdateUI shows and hides them).
    engine::Ref<engine::GameObject> bgInUse, bgLock, bgUnlock, iconLock, iconTick, iconVideo;
    /// Character skin: the swing item levels give the character.
    std::shared_ptr<const engine::Template> itemSkinTemplate;
    /// Character skin: its picture's placement in the store preview.
    SwingShopValue swingShopResultValue;
    /// Line skin: the path's look.
    std::shared_ptr<LineData> lineSkinData;

    /// Template fields: every field above ("type" is written "skinType": templates use "type" for
    /// the component).
    static void Reflect(engine::ComponentType<ItemSkin>& type);
    std::string_view typeName() const override { return "ItemSkin"; }

    /// The skin is owned (stored under key + "_isUnlock", default false).
    bool IsUnlock() const;
    void SetIsUnlock(bool value);
    /// The skin is the one in use of its kind (key + "_isInUse", default false).
    bool IsInUse() const;
    void SetIsInUse(bool value);

    /// Shows the state visuals; a skin in use is applied to the game and the store preview.
    void UpdateUI();
    /// Owns the skin and refreshes the cell.
    void OnUnlock();
    /// Clears the in-use mark and refreshes the cell.
    void OnDisableInUse();
    /// Sets the key (authoring).
    void GenerateKey(std::string newKey) { key = std::move(newKey); }
    /// Puts the skin in use: on the active store page when `useOnStore`, else
    /// on the first store page of the skin's type; the page's other skins lose the mark.
    void OnInUse(bool useOnStore);
    /// The cell's button: uses an owned skin, or for a locked video skin
    /// offers a rewarded video that unlocks and uses it once watched.
    void OnClick();

    /// The store controller above the cell, else the scene's store's.
    StoreController* Store() const;

    /// Binds the cell's button to OnClick.
    void Awake() override;

private:
    /// Applies the skin in use to the game and to the store preview.
    void Apply();
};

template <>
struct engine::EnumNames<ItemSkin::UnlockType> {
    static const std::vector<std::pair<const char*, ItemSkin::UnlockType>>& Table() {
        static const std::vector<std::pair<const char*, ItemSkin::UnlockType>> table{
            {"Coin", ItemSkin::UnlockType::Coin},
            {"RewardVideo", ItemSkin::UnlockType::RewardVideo},
            {"Included", ItemSkin::UnlockType::Included}};
        return table;
    }
};
