// ResponsiveView: widens the camera's view, when it wakes, on displays
// narrower than the canvas's reference shape, so the stage authored for
// that shape stays in view. It never narrows the view.
#pragma once

#include <string_view>

#include "engine/core/component.h"
#include "engine/core/object.h"

namespace engine {
class Camera;
class CanvasScaler;
template <typename T>
class ComponentType;
}  // namespace engine

class ResponsiveView : public engine::Component {
public:
    /// The scaler whose reference resolution gives the reference shape.
    engine::Ref<engine::CanvasScaler> UICanvas;
    /// The camera of this object, found when it wakes.
    engine::Ref<engine::Camera> c;

    /// Template field: UICanvas.
    static void Reflect(engine::ComponentType<ResponsiveView>& type);
    /// The name templates use for this component.
    std::string_view typeName() const override { return "ResponsiveView"; }

    /// Orthographic size x r, r = reference aspect / display aspect, when that is larger.
    void Awake() override;
};
