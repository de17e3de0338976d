// BaseUI: the base of every full-display screen (main menu, level select,
// gameplay, win, endless). A screen is visible exactly while its `container`
// is active; screens have no animation of their own and change while the
// controller's fade covers the display. Showing and hiding raise the game's
// screenShown and screenHidden signals, here and nowhere else.
#pragma once

#include <string_view>

#include "engine/core/component.h"
#include "engine/core/object.h"

namespace engine {
class GameObject;
template <typename T>
class ComponentType;
}  // namespace engine

class BaseUI : public engine::Component {
public:
    /// The object holding the screen's whole content.
    engine::Ref<engine::GameObject> container;

    /// Template field: container.
    static void Reflect(engine::ComponentType<BaseUI>& type);
    /// The name templates use for this component.
    std::string_view typeName() const override { return "BaseUI"; }

    /// Makes this screen the current one (UIController::SetCurrentScreen, when
    /// a controller exists) and activates `container`. Subclasses extend it and call the base.
    virtual void OnOpen();
    /// Deactivates `container`; currentUI is left as it is. Subclasses extend
    /// it and call the base.
    virtual void OnClose();
    /// A screen whose content is already showing when it wakes announces itself shown.
    void OnEnable() override;

private:
    /// Raises screenShown / screenHidden when the content's visibility changes.
    void Announce(bool shown);
    /// The visibility last announced.
    bool shown_ = false;
};
