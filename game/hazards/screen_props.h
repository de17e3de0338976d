// Props that adapt the stage to the display's shape, each once, when its
// object wakes.
//
//   ScaleScreen   on the main camera: the orthographic size a becomes
//                 a x reference aspect / display aspect when that is larger,
//                 so on displays narrower than the UI's reference shape the
//                 authored width stays in view; it never narrows the view.
//                 It is the only component that widens the main camera.
//   GroundDynamic on a ground: y becomes y x 0.5625 / display aspect when
//                 that is lower (z 0), so grounds sink toward the bottom of
//                 displays taller than 9:16 and never rise.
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

class ScaleScreen : public engine::Component {
public:
    /// The scaler whose reference resolution gives the reference shape.
    engine::Ref<engine::CanvasScaler> UICanvas;
    /// The camera of this object, found when it wakes.
    engine::Ref<engine::Camera> c;

    /// Template field: UICanvas.
    static void Reflect(engine::ComponentType<ScaleScreen>& type);
    std::string_view typeName() const override { return "ScaleScreen"; }
    void Awake() override;
};

class GroundDynamic : public engine::Component {
public:
    /// The display shape the levels are authored for (9:16).
    static constexpr float kReferenceAspect = 0.5625f;

    std::string_view typeName() const override { return "GroundDynamic"; }
    void Awake() override;
};
