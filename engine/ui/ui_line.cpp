/*
 * Draws a polyline as one rotated, untextured quad per segment, coloured by a gradient over the
 * whole length. Draw needs the total from Length before its first segment, since each colour is
 * looked up by the fraction of the path walked so far.
 */
#include "engine/ui/ui_line.h"

#include <cmath>

#include "engine/resources/type_registry.h"

namespace engine {

void UiLine::Reflect(ComponentType<UiLine>& type) {
    type.Inherit<Graphic>()
        .Field("points", &UiLine::points)
        .Field("width", &UiLine::width)
        .Field("colorGradient", &UiLine::colorGradient);
}

// Starts at the second point, so an empty or single-point line has length 0.
float UiLine::Length() const {
    float length = 0.0f;
    for (size_t i = 1; i < points.size(); ++i) {
        const Vec2 d = points[i] - points[i - 1];
        length += std::sqrt(d.x * d.x + d.y * d.y);
    }
    return length;
}

void UiLine::Draw(const UiDrawContext& ctx) {
    const Color tintColor = DrawColor(ctx.groupAlpha);
    const float total = Length();
    // A zero total also has to stop here because the gradient lookup divides by it.
    if (tintColor.a <= 0.0f || total <= 0.0f) return;
    float walked = 0.0f;
    for (size_t i = 1; i < points.size(); ++i) {
        const Vec2 a = points[i - 1];
        const Vec2 b = points[i];
        const Vec2 d = b - a;
        const float length = std::sqrt(d.x * d.x + d.y * d.y);
        // Repeated points have no direction to turn a quad to.
        if (length <= 0.0f) continue;
        // Coloured at the segment's middle; overlapping by half the width closes the joints.
        const Color at = colorGradient.Evaluate((walked + length * 0.5f) / total);
        // Advanced after the lookup: segments of 30 and 10 sample at 15 / 40 = 0.375 and 35 / 40 =
        // 0.875.
        walked += length;
        const float degrees = std::atan2(d.y, d.x) * 57.29578f;
        QuadDraw quad;
        quad.transform =
            ctx.world * Affine2D::FromTRS({(a.x + b.x) * 0.5f, (a.y + b.y) * 0.5f, 0.0f}, degrees,
                                          {1.0f, 1.0f});
        quad.left = -(length + width) * 0.5f;
        quad.right = (length + width) * 0.5f;
        quad.bottom = -width * 0.5f;
        quad.top = width * 0.5f;
        quad.color =
            Color{at.r * tintColor.r, at.g * tintColor.g, at.b * tintColor.b, at.a * tintColor.a};
        ctx.DrawQuad(quad);
    }
}

}  // namespace engine
