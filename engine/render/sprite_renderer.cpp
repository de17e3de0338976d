/*
 * Turns a sprite and its tint into a single textured quad: the sprite gives pivot-relative bounds
 * and texture coordinates, the transform places them in the world, and the context's renderer
 * draws the result.
 */
#include "engine/render/sprite_renderer.h"

#include "engine/core/transform.h"
#include "engine/render/renderer.h"
#include "engine/resources/type_registry.h"

namespace engine {

void SpriteRenderer::Reflect(ComponentType<SpriteRenderer>& type) {
    type.Inherit<Renderable>()
        .Field("sprite", &SpriteRenderer::sprite_)
        .Field("color", &SpriteRenderer::color_)
        .Field("flipX", &SpriteRenderer::flipX_)
        .Field("flipY", &SpriteRenderer::flipY_);
}

void SpriteRenderer::Draw(const DrawContext& ctx) {
    if (!sprite_ || color_.a <= 0.0f) return;
    QuadDraw quad;
    quad.texture = sprite_->texture().get();
    quad.transform = transform().localToWorld();
    sprite_->LocalBounds(quad.left, quad.bottom, quad.right, quad.top);
    // A flip mirrors the picture about its pivot, as a negative scale would.
    if (flipX_) {
        // Negating swaps the edges, so bounds -0.2..0.8 become -0.8..0.2 and left stays below
        // right. The old left is saved because the next line overwrites it.
        const float left = quad.left;
        quad.left = -quad.right;
        quad.right = -left;
    }
    if (flipY_) {
        const float bottom = quad.bottom;
        quad.bottom = -quad.top;
        quad.top = -bottom;
    }
    quad.uv = sprite_->uv();
    quad.color = color_;
    // The bounds above only move the rectangle; uv is passed unmirrored, so the flags must go
    // along.
    quad.flipX = flipX_;
    quad.flipY = flipY_;
    ctx.renderer.DrawQuad(quad);
}

}  // namespace engine
