// Components of the demo scene (Scenes/Demo): two screens changed under the
// controller's fade with their own music, a popup with the base animations,
// and a controller that binds the demo's buttons and can tour the demo by
// itself. They exercise the screen and popup bases; the game's own screens
// replace them.
#pragma once

#include <string>
#include <string_view>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "game/ui/base_popup.h"
#include "game/ui/base_ui.h"

namespace engine {
class SkeletonGraphic;
class Text;
template <typename T>
class ComponentType;
}  // namespace engine

/// A demo screen: plays its music list when it opens, and its logo's
/// "begin" then "idle" animations fading in.
class DemoScreen : public BaseUI {
public:
    /// The SoundController list to play on open: "MainMenu", "SelectLevel" or "GamePlay"; "" for
    /// none.
    std::string music;
    /// Logo skeleton replayed on open; may be unset.
    engine::Ref<engine::SkeletonGraphic> logo;

    /// Template fields: those of BaseUI, music, logo.
    static void Reflect(engine::ComponentType<DemoScreen>& type);
    /// The name templates use for this component.
    std::string_view typeName() const override { return "DemoScreen"; }

    /// Opens the screen, cross-fades to its music and replays the logo.
    void OnOpen() override;
};

/// A demo popup: the base animations, and a status line telling what it did.
class DemoPopup : public BasePopup {
public:
    using BasePopup::OnClose;
    using BasePopup::OnOpen;

    /// Tells the player the gift is ready once the panel has grown; may be unset.
    engine::Ref<engine::Text> status;
    /// Multiplies the background, which the open turns plain white: the dimming colour.
    engine::Color backgroundTint{0.05f, 0.06f, 0.18f, 0.6f};

    /// Template fields: those of BasePopup, status, backgroundTint.
    static void Reflect(engine::ComponentType<DemoPopup>& type);
    /// The name templates use for this component.
    std::string_view typeName() const override { return "DemoPopup"; }

    /// Opens unless it is up already.
    void OnOpen() override;
    /// Closes when it is up.
    void OnClose() override;

    /// Applies backgroundTint to the background.
    void Awake() override;
};

/// Binds the demo's buttons (by their action names) and opens the first screen.
class DemoController : public engine::Component {
public:
    /// The two screens the "NextScreen" button swaps.
    engine::Ref<DemoScreen> firstScreen, secondScreen;
    /// The popup of "OpenPopup" and "ClosePopup".
    engine::Ref<DemoPopup> popup;
    /// Coins credited by "AddCoins" and "FlyCoins".
    int coinReward = 50;
    /// Runs the tour by itself (popup, coins, screen change) in a loop.
    bool autoTour = false;

    /// Template fields: firstScreen, secondScreen, popup, coinReward, autoTour.
    static void Reflect(engine::ComponentType<DemoController>& type);
    /// The name templates use for this component.
    std::string_view typeName() const override { return "DemoController"; }

    /// Fades to the other screen; the change happens while the display is covered.
    void SwapScreens();
    /// Credits coinReward with the counter pulse unless coins are flying.
    void AddCoins();
    /// Credits coinReward with the fly-in unless coins are flying.
    void FlyCoins();
    /// Closes the popup and credits coinReward with the pulse.
    void CollectGift();

    /// Binds the buttons below this object and opens the first screen.
    void Start() override;

private:
    engine::Task Tour();
    /// The screen open now (the second while it is active, else the first).
    bool secondShowing_ = false;
};

/// Registers DemoScreen, DemoPopup and DemoController with the TypeRegistry.
void RegisterDemoTypes();
