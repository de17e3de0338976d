// SpriteRenderer: draws a sprite at its object's world transform, sized by
// the sprite's pixels per unit and placed by its pivot, tinted by `color`.
#pragma once

#include <memory>
#include <string_view>

#include "engine/core/math.h"
#include "engine/render/renderable.h"
#include "engine/render/sprite.h"

namespace engine {

class SpriteRenderer final : public Renderable {
public:
    /// No sprite yet, white, unflipped.
    SpriteRenderer() = default;

    std::string_view typeName() const override { return "SpriteRenderer"; }
    /// Template fields: sprite (resource path), color, flipX, flipY, and the
    /// sorting fields.
    static void Reflect(ComponentType<SpriteRenderer>& type);

    /// The picture; null draws nothing.
    const std::shared_ptr<Sprite>& sprite() const { return sprite_; }
    void SetSprite(std::shared_ptr<Sprite> sprite) { sprite_ = std::move(sprite); }
    /// Multiplies the picture; alpha 0 hides it (fades tween this).
    Color color() const { return color_; }
    void SetColor(Color color) { color_ = color; }
    /// Mirrors the picture about its pivot (only the drawing; the transform is unchanged).
    bool flipX() const { return flipX_; }
    void SetFlipX(bool flip) { flipX_ = flip; }
    bool flipY() const { return flipY_; }
    void SetFlipY(bool flip) { flipY_ = flip; }
    /// The sprite's size in world units before the transform; zero without one.
    Vec2 size() const { return sprite_ ? sprite_->size() : Vec2{}; }

    /// One quad at the object's world transform; nothing without a sprite or at alpha 0.
    void Draw(const DrawContext& ctx) override;

private:
    std::shared_ptr<Sprite> sprite_;
    Color color_ = Color::White();
    bool flipX_ = false;
    bool flipY_ = false;
};

}  // namespace engine
