// SpinPopup: the prize wheel, opened from the main menu. Each spin costs a
// rewarded video; once it has been watched the spin and close buttons
// shrink away, the wheel turns, and the prize shows on a result panel and
// is paid when the panel has grown. Coins and hints close the panel by
// themselves; a skin waits for the player to use it or close.
#pragma once

#include <string>
#include <string_view>

#include "engine/core/object.h"
#include "game/ui/base_popup.h"

namespace engine {
class GameObject;
class Text;
class UiImage;
template <typename T>
class ComponentType;
}  // namespace engine

class ItemSkin;
class PickerWheel;
class RewardSpin;
struct WheelPiece;

class SpinPopup : public BasePopup {
public:
    using BasePopup::OnClose;
    using BasePopup::OnOpen;

    static constexpr float kButtonSeconds = 0.25f;
    static constexpr float kCloseButtonWait = 0.25f;
    static constexpr float kResultSeconds = 0.5f;
    static constexpr float kResultCloseDelay = 0.125f;

    engine::Ref<engine::GameObject> btnClose, btnSpin;
    /// The result panel over the wheel and its background.
    engine::Ref<engine::GameObject> panelResult;
    engine::Ref<engine::UiImage> panelResultBG;
    /// Result displays: coins and hints, and a skin (with its use and close buttons).
    engine::Ref<engine::GameObject> resultItem, resultSkin;
    engine::Ref<engine::UiImage> resultItemImage, resultSkinImage;
    /// The amount won, under the coin or hint picture ("+500", "+3 HINTS"):
    /// the picture alone shows 50 and 500 coins alike.
    engine::Ref<engine::Text> textResultAmount;
    engine::Ref<PickerWheel> pickerWheel;
    /// From the video's reward to the end of the wheel's turn.
    bool isSpinning = false;
    engine::Ref<engine::GameObject> currentResultContainer;
    engine::Ref<RewardSpin> currentRewardSpin;
    /// The skin won by the last skin prize.
    engine::Ref<ItemSkin> tempItemSkin;

    /// Template fields: background, container (BasePopup) and every field above but the state.
    static void Reflect(engine::ComponentType<SpinPopup>& type);
    std::string_view typeName() const override { return "SpinPopup"; }

    /// The buttons grow in after the popup has opened; the result panel is
    /// reset; a skin piece whose offered skin was obtained elsewhere offers another.
    void OnOpen() override;
    void OnClose() override;
    /// A rewarded video, then the spin.
    void OnClickSpin();
    void OnClickClose();
    /// Closes the result panel of a skin prize (the others close by themselves).
    void OnClickClosePanelResult();
    /// Closes the result panel and puts the won skin in use.
    void OnClickUseNewSkin();
    /// The wheel stopped on `piece`: the result panel grows, then the prize is paid.
    void OnSpinComplete(WheelPiece& piece);
    void ResetPanelResult();
    /// The text of a coin or hint prize on the result panel.
    static std::string AmountText(const RewardSpin& reward);
    void OnClosePanelResult();

    /// Binds the buttons ("Spin", "Close", "ClosePanelResult", "UseNewSkin").
    void Awake() override;
};
