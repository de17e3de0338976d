// UIController: the one object holding every screen and popup, the
// full-display fade that covers each change of screen, the coin counter
// with its two crediting effects, and the rules that open the gift and
// rate popups. It also adapts the canvas to the display's aspect ratio.
//
// Every screen and popup is wired in the scene; any of them may be absent,
// and a call into an absent one is skipped.
//
// Coins: the counter shows the Wallet's count and follows coinsChanged.
// Both crediting effects store the coins in the Wallet at once and leave
// the counter's number as it was until the effect shows the coins
// arriving. `isFlyingCoin` is true for the whole effect; the counter
// ignores coinsChanged then, and the screens drop their coin-related taps.
//
// The timed steps of the fade and of the coin effects are delayed calls,
// which are never cancelled; the tweens only show them. A fade always runs
// its step and a coin effect always releases `isFlyingCoin`, even when the
// image or the counter is destroyed halfway.
#pragma once

#include <string_view>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "game/common/callback.h"
#include "game/common/context_instance.h"

namespace engine {
class CanvasScaler;
class GameObject;
class Text;
class UiImage;
template <typename T>
class ComponentType;
}  // namespace engine

class BaseUI;
class BasePopup;
class FlyViewManager;
class GamePlay;
class StorePopup;

class UIController : public engine::Component {
public:
    /// Aspect ratio (width / height, rounded to 2 decimals) of the reference 9:16 display.
    static constexpr float kReferenceAspect = 0.56f;
    /// Seconds of each half of the fade.
    static constexpr float kFadeSeconds = 0.45f;
    /// Seconds of each half of the counter pulse.
    static constexpr float kPulseSeconds = 0.1f;
    /// Peak scale of the counter pulse.
    static constexpr float kPulseScale = 1.2f;
    /// Seconds from the coins' arrival to the end of a fly-in.
    static constexpr float kFlyEndHoldSeconds = 0.5f;
    /// Value every coin fly-in shows, whatever it credits (eight flying coins).
    static constexpr double kFlyCoinValue = 25.0;
    /// Seconds from the gift rule holding to the gift popup opening.
    static constexpr float kGiftPopupDelay = 0.25f;

    /// The first controller to wake; later ones leave it unchanged.
    /// (Kept in the current engine context: each engine has its own.)
    static inline ContextInstance<UIController> instance;

    /// The canvas's scaler; its match weight is set at start.
    engine::Ref<engine::CanvasScaler> canvasScaler;
    /// Full-display image of the fade; its object is inactive while no fade runs.
    engine::Ref<engine::UiImage> fadeScreenImage;
    /// The coin counter (icon and number); screens show or hide it.
    engine::Ref<engine::GameObject> coinGroup;
    /// The counter's coin icon, where flying coins land.
    engine::Ref<engine::GameObject> coinImage;
    /// The counter's number: the stored coin count in decimal.
    engine::Ref<engine::Text> coinText;

    /// The screen that opened last (written only by BaseUI::OnOpen).
    engine::Ref<BaseUI> currentUI;
    /// Screens; typed by their base until their own classes exist.
    engine::Ref<BaseUI> mainMenu, selectLevel, win, endless;
    /// The gameplay screen.
    engine::Ref<GamePlay> gamePlay;
    /// The store of skins.
    engine::Ref<StorePopup> storePopup;
    /// Popups; typed by their base until their own classes exist.
    engine::Ref<BasePopup> spinPopup, ratePopup, giftPopup;
    /// The animator of flying coins.
    engine::Ref<FlyViewManager> flyViewManager;

    /// True while a coin fly-in or a counter pulse runs.
    bool isFlyingCoin = false;
    /// Level numbers at which the gift popup may open.
    std::vector<int> listLevelShowGift;

    /// Template fields: every field above except instance, currentUI and isFlyingCoin.
    static void Reflect(engine::ComponentType<UIController>& type);
    /// The name templates use for this component.
    std::string_view typeName() const override { return "UIController"; }

    /// Covers the display with the fade image (alpha 0 -> 1, 0.45 s, in-back),
    /// runs `callback` (may be empty) while covered, then EndFadeScreen.
    void StartFadeScreen(Callback callback);
    /// Uncovers the display (alpha -> 0, 0.45 s, out-back), then deactivates the fade image's
    /// object.
    void EndFadeScreen();
    /// Credits `coinEarned` coins at once and shows coins flying from the
    /// world point `startPosition` into the counter (flyViewManager, always
    /// the eight coins of a value of 25); the counter shows the new amount
    /// when they have arrived, and `onCompleteFly` (may be empty) runs 0.5 s
    /// later. Without a fly manager the arrival is shown by the counter pulse (0.2 s).
    void StartFlyViewCoin(engine::Vec3 startPosition, int coinEarned, Callback onCompleteFly);
    /// Credits `coinEarned` coins at once and pulses the counter's number
    /// (to 1.2 and back, 0.1 s each); `onComplete` (may be empty) runs at its end.
    void StartScaleCoin(int coinEarned, Callback onComplete);
    /// Opens the gift popup 0.25 s from now when the current level is listed
    /// in listLevelShowGift above the last level that brought it (stored at once).
    void CheckGiftPopup();
    /// Opens the rate popup after a first win of level 5, 15 or 50 unless
    /// the player has rated; the level is stored in LocalStorage::RateLevel
    /// only when the popup opens (a scene without one keeps the prompt).
    void CheckRatePopup();
    /// Raises the UI object `object` by (1 - r) x `offset` on displays whose
    /// rounded aspect r is below 0.56; nothing otherwise.
    void CalibrationObject(engine::GameObject* object, float offset);

    /// The main camera's aspect (width / height), or the display's without a
    /// main camera, rounded to 2 decimals half to even.
    static float RoundedAspect();

    /// Makes `screen` currentUI and switches drawing on or off to match.
    void SetCurrentScreen(BaseUI& screen);
    /// Drawing is on while the gameplay screen is current and neither the
    /// store nor the gift popup is open; the pen is told at each change.
    void UpdateDrawing();

    /// Writes the Wallet's coin count into the counter.
    void ShowStoredCoins();

    /// Registers the first controller in `instance` and follows coinsChanged
    /// and the popups (for drawing).
    void Awake() override;
    /// Sets the canvas match weight from the display's aspect and shows the stored coins.
    void Start() override;

private:
    /// Stores `amount` more coins in the Wallet (the counter waits for the effect).
    void CreditCoins(int amount);
    /// The counter pulse: up to 1.2, ShowStoredCoins, back to 1, then `onComplete`.
    void PulseCoinText(Callback onComplete);
};
