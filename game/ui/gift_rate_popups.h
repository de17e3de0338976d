// The two popups the screen controller opens by itself.
//
// GiftPopup: over the gameplay screen at the gift levels, it offers one
// random locked video skin for a rewarded video; taking it unlocks the skin
// and puts it in use at once (the level's carrier changes as the popup
// closes). With no skin left it logs "No Item" and stays closed. The
// decline button shows 2.25 s after the popup starts opening.
//
// RatePopup: over the win screen after the wins of levels 5, 15 and 50; it
// asks for a rating on the store page. Its close button takes taps only
// once it has grown (0.85 s after the popup starts opening).
#pragma once

#include <random>
#include <string_view>

#include "engine/core/object.h"
#include "engine/core/random_seed.h"
#include "game/ui/base_popup.h"

namespace engine {
class GameObject;
class UiImage;
template <typename T>
class ComponentType;
}  // namespace engine

class ItemSkin;

class GiftPopup : public BasePopup {
public:
    using BasePopup::OnClose;
    using BasePopup::OnOpen;

    static constexpr float kButtonSeconds = 0.25f;
    static constexpr float kNoThanksDelay = 1.5f;

    engine::Ref<engine::GameObject> btnGetSkin, btnNoThanks;
    engine::Ref<engine::UiImage> imageNewSkin;
    /// The skin offered, chosen at each opening.
    engine::Ref<ItemSkin> giftItemSkin;

    /// Template fields: background, container (BasePopup), btnGetSkin, btnNoThanks, imageNewSkin.
    static void Reflect(engine::ComponentType<GiftPopup>& type);
    std::string_view typeName() const override { return "GiftPopup"; }

    /// A random locked video skin of the store, or null.
    ItemSkin* InitNewItemSkin();
    /// Offers a new skin ("No Item" logged and nothing shown when none is left).
    void OnOpen() override;
    /// Closes; the level on stage then takes the character skin in use.
    void OnClose() override;
    /// A rewarded video; once watched the skin is owned, in use, and the popup closes.
    void OnClickGetSkin();
    void OnClickNoThanks();

    /// Binds "GetSkin" and "NoThanks".
    void Awake() override;
    void SeedRandom(unsigned seed) { random_.seed(seed); }

private:
    std::mt19937 random_{engine::RandomSeed()};
};

class RatePopup : public BasePopup {
public:
    using BasePopup::OnClose;
    using BasePopup::OnOpen;

    static constexpr float kCloseDelay = 0.1f;
    static constexpr float kCloseGrowSeconds = 0.25f;

    engine::Ref<engine::GameObject> btnClose;
    /// The close button takes taps (false from the opening until it has grown).
    bool allowClose = false;

    /// Template fields: background, container (BasePopup), btnClose.
    static void Reflect(engine::ComponentType<RatePopup>& type);
    std::string_view typeName() const override { return "RatePopup"; }

    void OnOpen() override;
    void OnClose() override;
    /// Stores that the player rated (the popup never opens again), opens the store page, closes.
    void OnClickRate();
    /// Closes once the close button has grown; earlier taps are dropped.
    void OnClickClose();

    /// Binds "Rate" and "Close".
    void Awake() override;
};
