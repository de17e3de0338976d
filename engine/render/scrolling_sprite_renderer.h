// ScrollingSpriteRenderer: draws a sprite like SpriteRenderer, with its
// picture shifted sideways inside its rectangle and wrapped around, so that
// moving `textureOffset` makes the picture scroll endlessly (a ground strip,
// a sky). An offset of 1 is one whole picture width; the picture moves left
// as the offset grows. Drawn as two quads split where the picture wraps.
#pragma once

#include <memory>
#include <string_view>

#include "engine/core/math.h"
#include "engine/render/renderable.h"
#include "engine/render/sprite.h"

namespace engine {

class ScrollingSpriteRenderer final : public Renderable {
public:
    std::string_view typeName() const override { return "ScrollingSpriteRenderer"; }
    /// Template fields: sprite (resource path), color, textureOffset, and the sorting fields.
    static void Reflect(ComponentType<ScrollingSpriteRenderer>& type);

    const std::shared_ptr<Sprite>& sprite() const { return sprite_; }
    void SetSprite(std::shared_ptr<Sprite> sprite) { sprite_ = std::move(sprite); }
    Color color() const { return color_; }
    void SetColor(Color color) { color_ = color; }
    /// Horizontal shift of the picture, in picture widths (any value; only
    /// its fraction shows).
    float textureOffset() const { return textureOffset_; }
    void SetTextureOffset(float offset) { textureOffset_ = offset; }

    /// Two quads at the object's world transform; nothing without a sprite or at alpha 0.
    void Draw(const DrawContext& ctx) override;

private:
    std::shared_ptr<Sprite> sprite_;
    Color color_ = Color::White();
    float textureOffset_ = 0.0f;
};

}  // namespace engine
