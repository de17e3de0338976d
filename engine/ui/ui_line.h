// UiLine: a polyline drawn on the canvas, coloured along its length by a
// gradient (the store's preview of a line skin). Points are in the
// element's local canvas units; each segment is one plain quad `width` thick.
#pragma once

#include <string_view>
#include <vector>

#include "engine/core/math.h"
#include "engine/render/gradient.h"
#include "engine/ui/graphic.h"

namespace engine {

template <typename T>
class ComponentType;

class UiLine final : public Graphic {
public:
    std::vector<Vec2> points;
    float width = 20.0f;
    Gradient colorGradient = Gradient::Solid(Color::White());

    UiLine() = default;
    /// Template fields: color, raycastTarget (Graphic), points, width, colorGradient.
    static void Reflect(ComponentType<UiLine>& type);
    std::string_view typeName() const override { return "UiLine"; }

    /// Total length of the polyline in canvas units.
    float Length() const;
    void Draw(const UiDrawContext& ctx) override;
};

}  // namespace engine
