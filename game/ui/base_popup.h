// BasePopup: the base of every popup (store, spin, gift, rate). A popup
// opens over the current screen with a dimmed background and leaves the
// screen open beneath it.
//
// Open: the background fades in (alpha 0 -> 1, 0.5 s, out-expo) while the
// panel grows (scale 0 -> 1, 0.5 s, out-expo). Close: the background fades
// out (0.25 s, in-expo) and the panel vanishes at once 0.125 s after the
// call, right after `nextAction` ran. `isActive` is true from the start of
// the open until the end of the background's fade-out; the game's
// popupOpened and popupClosed signals are raised, here only, as it turns true
// and false.
//
// Subclasses add a parameterless OnOpen()/OnClose() that prepares their
// content and calls the base operations with their own callbacks; callers
// use those. A subclass that overrides one overload should add
// `using BasePopup::OnOpen; using BasePopup::OnClose;` so the other stays visible.
#pragma once

#include <string_view>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "game/common/callback.h"

namespace engine {
class GameObject;
class UiImage;
template <typename T>
class ComponentType;
}  // namespace engine

class BasePopup : public engine::Component {
public:
    /// Seconds the background fade and the panel growth take on open.
    static constexpr float kOpenSeconds = 0.5f;
    /// Seconds from the close call to `nextAction` and the panel vanishing.
    static constexpr float kPanelHideSeconds = 0.125f;
    /// Seconds the background fade takes on close.
    static constexpr float kBackgroundCloseSeconds = 0.25f;

    /// Image covering the display behind the panel.
    engine::Ref<engine::UiImage> background;
    /// The panel itself.
    engine::Ref<engine::GameObject> container;
    /// True from the start of opening until the end of the background's fade-out on closing.
    bool isActive = false;

    /// Template fields: background, container.
    static void Reflect(engine::ComponentType<BasePopup>& type);
    /// The name templates use for this component.
    std::string_view typeName() const override { return "BasePopup"; }

    /// Shows the popup with the open animation; `onUpdate` runs on every step
    /// of the panel's growth and `showComplete` when it has ended (both may be empty).
    virtual void OnOpen(Callback showComplete, Callback onUpdate);
    /// Hides the popup; `nextAction` (may be empty) runs 0.125 s after the
    /// call, while isActive is still true, just before the panel vanishes.
    virtual void OnClose(Callback nextAction);
    /// The caller-facing open; the base opens without callbacks. Subclasses
    /// prepare their content here and call OnOpen(showComplete, onUpdate).
    virtual void OnOpen();
    /// The caller-facing close; the base closes without a next action.
    virtual void OnClose();

private:
    /// Sets isActive and raises popupOpened / popupClosed when it changes.
    void SetActiveState(bool active);
    /// Counts opens, so the delayed steps of a close overtaken by a new open do nothing.
    unsigned openCount_ = 0;
};
