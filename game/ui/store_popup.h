// StorePopup: the store of character and line skins, over any screen. Its
// preview shows the skins in use: a line in the line skin's colours and the
// character skin's picture. Opened from the main menu it leaves the coin
// counter alone; opened from the gameplay screen or level select it shows
// the counter while open, moved into the panel's `coinSlot` (its own place
// on those screens is the dimmed SKINS button's). Closing over the gameplay
// screen re-creates the level's character when the character skin changed
// meanwhile.
//
// The popup's object stays active while hidden (only its background and
// panel show and hide); the store starts when it wakes with the scene and
// applies the saved skins before any level loads.
#pragma once

#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "engine/core/math.h"
#include "engine/core/object.h"
#include "game/ui/base_popup.h"

namespace engine {
class GameObject;
class ParticleSystem;
class Sprite;
class UiImage;
class UiLine;
template <typename T>
class ComponentType;
}  // namespace engine

struct LineData;
struct SwingShopValue;
class StoreController;

class StorePopup : public BasePopup {
public:
    using BasePopup::OnClose;
    using BasePopup::OnOpen;

    /// Seconds of the preview's fade in and out, the decorations' fades.
    static constexpr float kShowResultSeconds = 0.5f;
    static constexpr float kHideResultSeconds = 0.2f;
    static constexpr float kDecoCloseSeconds = 0.225f;

    /// The close button; grows in after the popup has opened.
    engine::Ref<engine::GameObject> btnClose;
    /// Decorations that fade with the popup.
    std::vector<engine::Ref<engine::UiImage>> listDecoBG;
    engine::Ref<StoreController> storeController;
    /// The popup was opened from the main menu.
    bool isOpenOnMainMenu = false;
    /// A random unlock runs: the popup cannot close.
    bool isRandomItem = false;
    /// The preview line, in the colours of the line skin in use.
    engine::Ref<engine::UiLine> line;
    /// The preview picture of the character skin in use.
    engine::Ref<engine::UiImage> swing;
    /// A fixed picture of the preview area.
    engine::Ref<engine::UiImage> mc;
    /// The pen-tip effect of the line skin in use, kept stopped on the preview line.
    engine::Ref<engine::ParticleSystem> fxLine;
    /// Where the coin counter stands while the in-game form is open.
    engine::Ref<engine::GameObject> coinSlot;

    /// Template fields: background, container (BasePopup) and btnClose, listDecoBG,
    /// storeController, line, swing, mc, coinSlot.
    static void Reflect(engine::ComponentType<StorePopup>& type);
    std::string_view typeName() const override { return "StorePopup"; }

    /// The default skins have been given (stored under "IsInitializedDefaultSkinKey").
    static bool IsInitializedDefaultSkin();
    static void SetIsInitializedDefaultSkin(bool value);

    /// Opens in its in-game form (coin counter shown while open).
    void OnOpen() override;
    /// Opens; `openOnMainMenu` leaves the coin counter as it is.
    void OnOpen(bool openOnMainMenu);
    void OnClose() override;
    /// Close button: closes unless coins fly or a random unlock runs.
    void OnClickClose();
    /// Begin-drag of the page scrolls: the page-scroll sound.
    void OnBeginDrag();
    /// Preview fade in and out.
    void ShowResult();
    void HideResult();
    /// The preview line takes the line skin's colours and (stopped) effect.
    void UpdateLineData(const LineData& lineData);
    /// The preview picture shows `sprite` at its own size, placed by `swingShopValue`.
    void UpdateSwingData(const SwingShopValue& swingShopValue,
                         const std::shared_ptr<engine::Sprite>& sprite);

    /// Runs the store's start-up once (the first call does it).
    void EnsureStarted();

    /// Finds the store controller, binds the close button and the page
    /// scrolls' drags, and runs the store's start-up.
    void Awake() override;
    /// The start-up, if the controller was set only after waking.
    void Start() override;

private:
    /// Moves the coin counter into coinSlot, and back where it came from.
    void MoveCounterIntoPanel();
    void PutCounterBack();

    /// Where the counter came from while it stands in coinSlot.
    struct CounterHome {
        engine::Ref<engine::GameObject> parent;
        int siblingIndex = 0;
        engine::Vec2 anchorMin, anchorMax, pivot, anchoredPosition;
    };
    std::optional<CounterHome> counterHome_;
    /// The object made for fxLine (its root, which may hold the effect on a child).
    engine::Ref<engine::GameObject> fxLineRoot_;
    bool started_ = false;
};
