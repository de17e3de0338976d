/*
 * Draws a sprite as two quads side by side so that its picture wraps around horizontally. Draw
 * cuts the rectangle and the texture range at the fractional part of the offset, and skips a part
 * that has no width.
 */
#include "engine/render/scrolling_sprite_renderer.h"

#include <cmath>

#include "engine/core/transform.h"
#include "engine/render/renderer.h"
#include "engine/resources/type_registry.h"

namespace engine {

void ScrollingSpriteRenderer::Reflect(ComponentType<ScrollingSpriteRenderer>& type) {
    type.Inherit<Renderable>()
        .Field("sprite", &ScrollingSpriteRenderer::sprite_)
        .Field("color", &ScrollingSpriteRenderer::color_)
        .Field("textureOffset", &ScrollingSpriteRenderer::textureOffset_);
}

void ScrollingSpriteRenderer::Draw(const DrawContext& ctx) {
    if (!sprite_ || color_.a <= 0.0f) return;
    QuadDraw quad;
    quad.texture = sprite_->texture().get();
    quad.transform = transform().localToWorld();
    quad.color = color_;
    float left = 0, bottom = 0, right = 0, top = 0;
    sprite_->LocalBounds(left, bottom, right, top);
    quad.bottom = bottom;
    quad.top = top;
    const UvRect uv = sprite_->uv();
    // The fraction f of the picture scrolled out on the left comes back on the right.
    const float f = textureOffset_ - std::floor(textureOffset_);
    // Example: bounds -1 to 1, u 0 to 1 and offset -0.75 give f = 0.25. The split is at 0.5; the
    // left quad shows u 0.25 to 1, the right one u 0 to 0.25.
    const float split = left + (right - left) * (1.0f - f);
    const float uSplit = uv.u0 + (uv.u1 - uv.u0) * f;
    quad.uv = {uSplit, uv.v0, uv.u1, uv.v1};
    quad.left = left;
    quad.right = split;
    if (quad.right > quad.left) ctx.renderer.DrawQuad(quad);
    quad.uv = {uv.u0, uv.v0, uSplit, uv.v1};
    quad.left = split;
    quad.right = right;
    if (quad.right > quad.left) ctx.renderer.DrawQuad(quad);
}

}  // namespace engine
