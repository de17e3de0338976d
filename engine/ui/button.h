// Button: runs its click listeners when the pointer goes down and up over
// it, and tints its target graphic for the normal, pressed and disabled
// states. The tint follows the button's own state at once and the
// CanvasGroups above it from the next frame after any group changes.
//
// Listeners are bound in code (std::function); templates cannot hold them.
// A template names what a button is for with its "action" field instead,
// and the screen that owns the buttons binds every action it knows at once:
//   {"type": "Button", "action": "Back"}                 // in the template
//   BindButtonActions(*screenRoot, {{"Back", [this] { OnClickBack(); }}});
// so no code has to find each button by its path.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/ui/event_system.h"

namespace engine {

class Graphic;
template <typename T>
class ComponentType;

class Button final : public Component,
                     public IPointerDownHandler,
                     public IPointerUpHandler,
                     public IPointerClickHandler {
public:
    /// Identifies a listener for RemoveListener.
    using ListenerId = int;

    Button() = default;

    /// Template fields: interactable, targetGraphic ({"ref": path}; default:
    /// the graphic on the button's object), normalColor, pressedColor,
    /// disabledColor, action.
    static void Reflect(ComponentType<Button>& type);

    /// The button's own switch; a button inside a non-interactable
    /// CanvasGroup ignores clicks as well.
    bool interactable() const { return interactable_; }
    void SetInteractable(bool interactable);
    /// interactable(), enabled and active, and every CanvasGroup above allows it.
    bool IsInteractable() const;

    /// Adds a click listener; listeners run in the order they were added.
    ListenerId AddListener(std::function<void()> listener);
    /// Removes one listener; safe from inside a listener (it will not run again).
    void RemoveListener(ListenerId id);
    void RemoveAllListeners();
    size_t listenerCount() const { return listeners_.size(); }
    /// Runs the listeners now, as a click does, if IsInteractable().
    void Click();

    /// The graphic that shows the state tint (may be empty).
    const Ref<Graphic>& targetGraphic() const { return targetGraphic_; }
    void SetTargetGraphic(Graphic* graphic);
    Color normalColor() const { return normalColor_; }
    Color pressedColor() const { return pressedColor_; }
    Color disabledColor() const { return disabledColor_; }
    void SetColors(Color normal, Color pressed, Color disabled);
    /// True between the press over the button and its release.
    bool isPressed() const { return pressed_; }

    /// The name screens bind a listener to (see BindButtonActions); "" for none.
    const std::string& action() const { return action_; }
    void SetAction(std::string action) { action_ = std::move(action); }

    void Awake() override;
    void OnDisable() override;
    void LateUpdate() override;
    void OnPointerDown(PointerEventData& event) override;
    void OnPointerUp(PointerEventData& event) override;
    void OnPointerClick(PointerEventData& event) override;

private:
    void UpdateTint();

    bool interactable_ = true;
    Ref<Graphic> targetGraphic_;
    Color normalColor_ = Color::White();
    Color pressedColor_{0.78f, 0.78f, 0.78f, 1.0f};
    Color disabledColor_{0.78f, 0.78f, 0.78f, 0.5f};
    std::string action_;
    bool pressed_ = false;
    unsigned groupsSeen_ = 0;  // CanvasGroup::interactionVersion() at the last tint
    std::vector<std::pair<ListenerId, std::function<void()>>> listeners_;
    ListenerId nextId_ = 1;
};

/// A listener that calls `handler` on `owner` while the owner lives and does
/// nothing once it is destroyed: what a screen binds to its buttons.
template <typename T>
std::function<void()> WhileAlive(T* owner, void (T::*handler)()) {
    return [self = Ref<T>(owner), handler] {
        if (T* target = self.get()) (target->*handler)();
    };
}

/// Adds `actions[button.action()]` as a click listener of every button at or
/// below `root` (inactive ones too) whose action is in the map. Buttons whose
/// action is not in the map are reported in one warning naming them; returns
/// the number of buttons bound.
int BindButtonActions(GameObject& root,
                      const std::map<std::string, std::function<void()>, std::less<>>& actions);

}  // namespace engine
