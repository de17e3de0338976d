// UiImage: a UI element showing a sprite (or a plain colour) in its rect.
// Templates name it "Image"; in C++ it is UiImage because engine::Image is
// the in-memory picture of engine/render.
//
// Sizes: a sprite's native size in canvas units is its pixel size scaled by
// 100 / its pixelsPerUnit, so art drawn for the 1080 x 1920 reference shows
// one art pixel per canvas unit, as sprites in the world show 100 per unit.
#pragma once

#include <memory>
#include <string_view>

#include "engine/ui/graphic.h"

namespace engine {

class Sprite;

class UiImage final : public Graphic {
public:
    /// Canvas units per sprite pixel are 100 / the sprite's pixelsPerUnit.
    static constexpr float kReferencePixelsPerUnit = 100.0f;

    enum class Type {
        Simple,  ///< The sprite stretched over the rect.
        Sliced,  ///< Nine-patch: corners keep their size, edges and centre stretch.
        Filled,  ///< A part of the sprite, by fillAmount, from fillOrigin.
    };
    enum class FillMethod { Horizontal, Vertical };
    /// Side the fill grows from: Start is left or bottom, End right or top.
    enum class FillOrigin { Start, End };
    /// Widths of the fixed edges of a sliced sprite, in sprite pixels.
    struct SliceBorder {
        float left = 0.0f, bottom = 0.0f, right = 0.0f, top = 0.0f;
        constexpr bool operator==(const SliceBorder&) const = default;
    };

    UiImage() = default;

    /// Template fields: sprite (resource path or null), color, raycastTarget,
    /// preserveAspect, imageType ("type" names the component), sliceBorder ([left, bottom, right,
    /// top]), fillMethod, fillOrigin, fillAmount, setNativeSize (true: size the rect to the sprite
    /// when the image wakes).
    static void Reflect(ComponentType<UiImage>& type);

    /// The picture; null draws a plain rectangle of color().
    const std::shared_ptr<Sprite>& sprite() const { return sprite_; }
    void SetSprite(std::shared_ptr<Sprite> sprite) { sprite_ = std::move(sprite); }
    /// Keep the sprite's shape: drawn as large as fits in the rect, around the pivot.
    bool preserveAspect() const { return preserveAspect_; }
    void SetPreserveAspect(bool preserve) { preserveAspect_ = preserve; }
    Type type() const { return type_; }
    void SetType(Type type) { type_ = type; }
    SliceBorder sliceBorder() const { return border_; }
    void SetSliceBorder(SliceBorder border) { border_ = border; }
    FillMethod fillMethod() const { return fillMethod_; }
    void SetFillMethod(FillMethod method) { fillMethod_ = method; }
    FillOrigin fillOrigin() const { return fillOrigin_; }
    void SetFillOrigin(FillOrigin origin) { fillOrigin_ = origin; }
    /// Part shown by a Filled image, 0..1 (clamped).
    float fillAmount() const { return fillAmount_; }
    void SetFillAmount(float amount);

    /// The sprite's size in canvas units; zero without a sprite.
    Vec2 nativeSize() const;
    /// Sizes the rect to nativeSize() (the anchors join at anchorMin, as a
    /// fixed-size element's do). Does nothing without a sprite.
    void SetNativeSize();

    void Awake() override;
    void Draw(const UiDrawContext& ctx) override;

private:
    void DrawSliced(const UiDrawContext& ctx, const struct UiRect& rect, Color color) const;

    std::shared_ptr<Sprite> sprite_;
    bool preserveAspect_ = false;
    Type type_ = Type::Simple;
    SliceBorder border_;
    FillMethod fillMethod_ = FillMethod::Horizontal;
    FillOrigin fillOrigin_ = FillOrigin::Start;
    float fillAmount_ = 1.0f;
    bool nativeSizeOnAwake_ = false;
};

}  // namespace engine
