/*
 * Draws a sprite or a plain colour into an element's rect, and reads its settings from JSON
 * templates through Reflect. Draw is the entry point: it leaves early when nothing would show,
 * hands a sliced sprite to DrawSliced, and otherwise builds one quad, which aspect fitting and
 * then the fill may shrink. Positions are in the element's local canvas units and ctx.world
 * carries them to the world. Sprite pixels turn into canvas units by the same ratio in nativeSize
 * and DrawSliced, so both agree on size.
 */
#include "engine/ui/ui_image.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/render/renderer.h"
#include "engine/render/sprite.h"
#include "engine/resources/json_text.h"
#include "engine/resources/type_registry.h"
#include "engine/ui/rect_transform.h"

namespace engine {

// Pairs each enumerator with its template spelling. An explicit specialisation has to be declared
// before the first code that uses it, so these tables stay above Reflect. A new enumerator needs a
// row here to have a name.
template <>
struct EnumNames<UiImage::Type> {
    static const std::vector<std::pair<const char*, UiImage::Type>>& Table() {
        // Built on the first call and kept for the life of the program, so the returned reference
        // stays valid.
        static const std::vector<std::pair<const char*, UiImage::Type>> table = {
            {"Simple", UiImage::Type::Simple},
            {"Sliced", UiImage::Type::Sliced},
            {"Filled", UiImage::Type::Filled}};
        return table;
    }
};
template <>
struct EnumNames<UiImage::FillMethod> {
    static const std::vector<std::pair<const char*, UiImage::FillMethod>>& Table() {
        static const std::vector<std::pair<const char*, UiImage::FillMethod>> table = {
            {"Horizontal", UiImage::FillMethod::Horizontal},
            {"Vertical", UiImage::FillMethod::Vertical}};
        return table;
    }
};
template <>
struct EnumNames<UiImage::FillOrigin> {
    static const std::vector<std::pair<const char*, UiImage::FillOrigin>>& Table() {
        static const std::vector<std::pair<const char*, UiImage::FillOrigin>> table = {
            {"Start", UiImage::FillOrigin::Start}, {"End", UiImage::FillOrigin::End}};
        return table;
    }
};

namespace {

// Returns false with `error` filled on bad input. `out` is written only after all four sides pass,
// so a rejected array leaves the old border whole.
bool ParseBorder(const nlohmann::json& v, UiImage::SliceBorder& out, std::string& error) {
    if (!v.is_array() || v.size() != 4) {
        error = ExpectedButGot("[left, bottom, right, top] in sprite pixels", v);
        return false;
    }
    std::array<float, 4> sides{};
    for (size_t i = 0; i < 4; ++i) {
        // The type test comes first because get<double>() throws on a value that is not a number.
        if (!v[i].is_number() || v[i].get<double>() < 0.0) {
            error = ExpectedButGot("a number of pixels, 0 or more", v[i]);
            NestError(error, PointerSegment(i));
            return false;
        }
        sides[i] = v[i].get<float>();
    }
    // The template's order, left, bottom, right, top, is also the member order of SliceBorder;
    // changing either one alone would swap sides.
    out = {sides[0], sides[1], sides[2], sides[3]};
    return true;
}

}  // namespace

// Plain members bind directly; sliceBorder and fillAmount go through setters because their values
// need checking before they are stored.
void UiImage::Reflect(ComponentType<UiImage>& type) {
    type.Inherit<Graphic>()
        .Field("sprite", &UiImage::sprite_)
        .Field("preserveAspect", &UiImage::preserveAspect_)
        .Field("imageType", &UiImage::type_)
        .Setter<std::vector<float>>(
            "sliceBorder", [](UiImage& image, const nlohmann::json& v, LoadContext&,
                              std::string& error) { return ParseBorder(v, image.border_, error); })
        .Field("fillMethod", &UiImage::fillMethod_)
        .Field("fillOrigin", &UiImage::fillOrigin_)
        .Setter<float>(
            "fillAmount",
            [](UiImage& image, const nlohmann::json& v, LoadContext& ctx, std::string& error) {
                float amount = 1.0f;
                if (!FieldTraits<float>::Parse(v, amount, ctx, error)) return false;
                // Template values out of range are an error here, whereas SetFillAmount clamps
                // them: 1.2 fails to load but becomes 1 when set from code.
                if (amount < 0.0f || amount > 1.0f) {
                    error = fmt::format("fillAmount must be within 0..1, got {}", amount);
                    return false;
                }
                image.fillAmount_ = amount;
                return true;
            })
        .Field("setNativeSize", &UiImage::nativeSizeOnAwake_);
}

void UiImage::SetFillAmount(float amount) { fillAmount_ = std::clamp(amount, 0.0f, 1.0f); }

// A sprite 64 pixels wide at 50 pixels per unit gives 100 / 50 = 2 units per pixel, so 128 canvas
// units.
Vec2 UiImage::nativeSize() const {
    if (!sprite_) return {};
    // Pixels times canvas units per pixel: exact for the usual 100 pixels per unit.
    const float unitsPerPixel = kReferencePixelsPerUnit / sprite_->pixelsPerUnit();
    return {sprite_->rect().width * unitsPerPixel, sprite_->rect().height * unitsPerPixel};
}

void UiImage::SetNativeSize() {
    if (!sprite_) return;
    RectTransform& rt = rectTransform();
    rt.SetAnchors(rt.anchorMin(), rt.anchorMin());
    rt.SetSizeDelta(nativeSize());
}

void UiImage::Awake() {
    Graphic::Awake();
    if (nativeSizeOnAwake_) SetNativeSize();
}

void UiImage::Draw(const UiDrawContext& ctx) {
    UiRect r = rectTransform().rect();
    Color color = DrawColor(ctx.groupAlpha);
    // Tests the element's rect before any fitting, so the code below can count on a non-zero width
    // and height.
    if (color.a <= 0.0f || r.width == 0.0f || r.height == 0.0f) return;
    const Texture* texture = sprite_ ? sprite_->texture().get() : nullptr;

    // A Sliced image without a sprite has nothing to cut up and goes on as a plain coloured quad.
    if (type_ == Type::Sliced && sprite_) {
        DrawSliced(ctx, r, color);
        return;
    }
    QuadDraw quad;
    quad.texture = texture;
    quad.transform = ctx.world;
    quad.color = color;
    if (sprite_) quad.uv = sprite_->uv();

    if (preserveAspect_ && sprite_ && type_ != Type::Sliced) {
        Vec2 native = nativeSize();
        if (native.x > 0.0f && native.y > 0.0f) {
            // The largest rect of the sprite's shape that fits, keeping the pivot where it is.
            float scale = std::min(r.width / native.x, r.height / native.y);
            // Example: a 50 x 50 sprite in a 200 x 100 rect gets scale min(4, 2) = 2 and is drawn
            // 100 x 100. With the rect's x at -100 and pivot 0.5, the pivot point is 0 and the new
            // x is -50.
            Vec2 fitted = native * scale;
            Vec2 pivot = rectTransform().pivot();
            Vec2 pivotPoint{r.x + r.width * pivot.x, r.y + r.height * pivot.y};
            r = {pivotPoint.x - fitted.x * pivot.x, pivotPoint.y - fitted.y * pivot.y, fitted.x,
                 fitted.y};
        }
    }
    quad.left = r.x;
    quad.bottom = r.y;
    quad.right = r.x + r.width;
    quad.top = r.y + r.height;

    // Runs after the aspect fit, so the fraction is taken of the fitted picture. Position and uv
    // are cut by the same fraction, which crops the sprite instead of squeezing it: at 0.25 a 200
    // wide quad from Start keeps its left 50 units and the first quarter of its u range.
    if (type_ == Type::Filled) {
        if (fillAmount_ <= 0.0f) return;
        float a = fillAmount_;
        UvRect& uv = quad.uv;
        if (fillMethod_ == FillMethod::Horizontal) {
            if (fillOrigin_ == FillOrigin::Start) {
                quad.right = quad.left + r.width * a;
                uv.u1 = uv.u0 + (uv.u1 - uv.u0) * a;
            } else {
                quad.left = quad.right - r.width * a;
                uv.u0 = uv.u1 - (uv.u1 - uv.u0) * a;
            }
        } else {
            // Texture v runs down: the bottom edge is v1.
            if (fillOrigin_ == FillOrigin::Start) {
                quad.top = quad.bottom + r.height * a;
                uv.v0 = uv.v1 - (uv.v1 - uv.v0) * a;
            } else {
                quad.bottom = quad.top - r.height * a;
                uv.v1 = uv.v0 + (uv.v1 - uv.v0) * a;
            }
        }
    }
    ctx.DrawQuad(quad);
}

void UiImage::DrawSliced(const UiDrawContext& ctx, const UiRect& r, Color color) const {
    const Texture& texture = *sprite_->texture();
    const UvRect uv = sprite_->uv();
    const float unitsPerPixel = kReferencePixelsPerUnit / sprite_->pixelsPerUnit();
    float left = border_.left * unitsPerPixel, right = border_.right * unitsPerPixel;
    float bottom = border_.bottom * unitsPerPixel, top = border_.top * unitsPerPixel;
    // A rect smaller than its borders shrinks them in proportion rather than folding over.
    if (left + right > r.width && left + right > 0.0f) {
        // Borders of 30 and 30 in a rect 40 wide get k = 2/3 and become 20 each; the middle column
        // is then empty.
        float k = r.width / (left + right);
        left *= k;
        right *= k;
    }
    if (bottom + top > r.height && bottom + top > 0.0f) {
        float k = r.height / (bottom + top);
        bottom *= k;
        top *= k;
    }
    const float tw = static_cast<float>(texture.width()), th = static_cast<float>(texture.height());
    float xs[4] = {r.x, r.x + left, r.x + r.width - right, r.x + r.width};
    float ys[4] = {r.y, r.y + bottom, r.y + r.height - top, r.y + r.height};
    // On whole output pixels the edges stay crisp and every border is drawn
    // the same width, and neighbouring cells never leave a row between them.
    const Affine2D toPixels = ctx.renderer.view() * ctx.world;
    // Only without rotation or skew does pixel x depend on x alone, so that each edge can be
    // rounded by itself. The scales must be non-zero because the rounding divides by them. With a
    // = 0.5 and tx = 0.25, x = 3 lands on 1.75, rounds to 2 and maps back to 3.5.
    if (std::fabs(toPixels.b) < 1e-6f && std::fabs(toPixels.c) < 1e-6f &&
        std::fabs(toPixels.a) > 1e-6f && std::fabs(toPixels.d) > 1e-6f) {
        for (float& x : xs)
            x = (std::round(toPixels.a * x + toPixels.tx) - toPixels.tx) / toPixels.a;
        for (float& y : ys)
            y = (std::round(toPixels.d * y + toPixels.ty) - toPixels.ty) / toPixels.d;
    }
    // Texture cuts use the full border in pixels even when the drawn border was shrunk, so a
    // corner is squeezed whole, not cropped.
    const float us[4] = {uv.u0, uv.u0 + border_.left / tw, uv.u1 - border_.right / tw, uv.u1};
    // Rows bottom to top; v runs down, so the bottom row is v1.
    const float vs[4] = {uv.v1, uv.v1 - border_.bottom / th, uv.v0 + border_.top / th, uv.v0};
    // Nine quads (rows bottom to top), each cut by the mask on its own.
    QuadDraw cell;
    cell.texture = &texture;
    cell.transform = ctx.world;
    cell.color = color;
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col) {
            // Skips columns and rows left without area by a zero border, by shrinking or by
            // rounding.
            if (xs[col + 1] <= xs[col] || ys[row + 1] <= ys[row]) continue;
            cell.left = xs[col];
            cell.right = xs[col + 1];
            cell.bottom = ys[row];
            cell.top = ys[row + 1];
            // vs[row + 1] is the cell's top edge and so its smaller v, which puts it in the v0
            // place.
            cell.uv = {us[col], vs[row + 1], us[col + 1], vs[row]};
            ctx.DrawQuad(cell);
        }
}

}  // namespace engine
