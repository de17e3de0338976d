/*
 * Draws a string as textured quads, rasterizing it only when its look in pixels changes. Draw gets
 * the font file from FontFile, converts sizes from canvas units to output pixels and compares them
 * with the key of the last build; on a difference Rebuild makes new glyph and outline textures.
 * The setters only store values, which the next Draw picks up. Colours are not part of the key:
 * Tinted applies them to the finished textures, so a colour change does not rasterize the text
 * again.
 */
#include "engine/ui/text.h"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/transform.h"
#include "engine/render/renderer.h"
#include "engine/render/texture.h"
#include "engine/resources/type_registry.h"
#include "engine/ui/rect_transform.h"

namespace engine {

// Pairs template spellings with enum values. Each table is a function static, built on the first
// call, so the returned reference stays valid afterwards.
template <>
struct EnumNames<FontStyle> {
    static const std::vector<std::pair<const char*, FontStyle>>& Table() {
        static const std::vector<std::pair<const char*, FontStyle>> table = {
            {"Normal", FontStyle::Normal}, {"Bold", FontStyle::Bold}};
        return table;
    }
};
template <>
struct EnumNames<HorizontalAlign> {
    static const std::vector<std::pair<const char*, HorizontalAlign>>& Table() {
        static const std::vector<std::pair<const char*, HorizontalAlign>> table = {
            {"Left", HorizontalAlign::Left},
            {"Center", HorizontalAlign::Center},
            {"Right", HorizontalAlign::Right}};
        return table;
    }
};
template <>
struct EnumNames<VerticalAlign> {
    static const std::vector<std::pair<const char*, VerticalAlign>>& Table() {
        static const std::vector<std::pair<const char*, VerticalAlign>> table = {
            {"Top", VerticalAlign::Top},
            {"Middle", VerticalAlign::Middle},
            {"Bottom", VerticalAlign::Bottom}};
        return table;
    }
};

namespace {

// "Canvas/Panel/Label": where a text is, for messages.
std::string PathOf(const GameObject& object) {
    // Starts with the object's own name and puts each ancestor in front of it, up to the root.
    std::string path = object.name();
    for (const Transform* t = object.transform().parent(); t; t = t->parent())
        path = t->gameObject()->name() + "/" + path;
    return path;
}

std::string Join(const std::vector<std::string>& parts) {
    std::string out;
    for (const auto& p : parts) {
        if (!out.empty()) out += ", ";
        out += p;
    }
    return out;
}

// Writes `out` only on success, so a rejected template value leaves the text's current size in
// place.
bool PositiveSize(const nlohmann::json& v, float& out, LoadContext& ctx, std::string& error,
                  const char* what) {
    float f = 0.0f;
    if (!FieldTraits<float>::Parse(v, f, ctx, error)) return false;
    // Written as a negation so that NaN is refused too; a test for f <= 0 would let it through.
    if (!(f > 0.0f)) {
        error = fmt::format("{} must be above 0, got {}", what, f);
        return false;
    }
    out = f;
    return true;
}

}  // namespace

// Font size and outline width go through setters because they have a range to check; the other
// fields are bound directly to their members.
void Text::Reflect(ComponentType<Text>& type) {
    type.Inherit<Graphic>()
        .Field("text", &Text::text_)
        .Setter<float>("fontSize",
                       [](Text& t, const nlohmann::json& v, LoadContext& ctx, std::string& error) {
                           return PositiveSize(v, t.fontSize_, ctx, error, "fontSize");
                       })
        .Field("fontStyle", &Text::fontStyle_)
        .Field("font", &Text::font_)
        .Field("horizontalAlign", &Text::horizontalAlign_)
        .Field("verticalAlign", &Text::verticalAlign_)
        .Field("wrap", &Text::wrap_)
        .Field("outlineColor", &Text::outlineColor_)
        .Setter<float>("outlineWidth",
                       [](Text& t, const nlohmann::json& v, LoadContext& ctx, std::string& error) {
                           // Parsed into a local first, so an invalid width does not reach
                           // outlineWidth_.
                           float w = 0.0f;
                           if (!FieldTraits<float>::Parse(v, w, ctx, error)) return false;
                           if (w < 0.0f) {
                               error = fmt::format("outlineWidth must be 0 or more, got {}", w);
                               return false;
                           }
                           t.outlineWidth_ = w;
                           return true;
                       })
        .Field("shadowColor", &Text::shadowColor_)
        .Field("shadowOffset", &Text::shadowOffset_);
}

// Zero, negative and NaN sizes are ignored and the old size stays, whereas the template field
// reports an error for them.
void Text::SetFontSize(float size) {
    if (size > 0.0f) fontSize_ = size;
}

void Text::SetOutline(Color color, float width) {
    outlineColor_ = color;
    outlineWidth_ = std::max(0.0f, width);
}

void Text::SetShadow(Color color, Vec2 offset) {
    shadowColor_ = color;
    shadowOffset_ = offset;
}

void Text::Awake() {
    Graphic::Awake();
    HasFont();  // reports a missing font when the text appears, not at its first draw
}

// The result is cached against the font, the style and the version of Fonts, and a failed search
// is cached as well, so a missing font is not searched for every frame. The pointer refers to
// resolvedFile_, whose content changes with the next lookup.
const std::string* Text::FontFile() const {
    if (!lookedUp_ || resolvedFont_ != font_ || resolvedStyle_ != fontStyle_ ||
        fontsVersion_ != Fonts::version()) {
        lookedUp_ = true;
        resolvedFont_ = font_;
        resolvedStyle_ = fontStyle_;
        fontsVersion_ = Fonts::version();
        std::vector<std::string> tried;
        auto file = Fonts::Find(fontStyle_, font_, tried);
        fontFound_ = file.has_value();
        resolvedFile_ = file ? file->string() : std::string();
        if (!fontFound_) {
            std::string message =
                fmt::format("Text on \"{}\": no font file found; tried {}",
                            gameObject() ? PathOf(*gameObject()) : std::string("?"), Join(tried));
            // Logs a repeated message once. Rebuild shares this memory for its own errors.
            if (message != reportedError_) {
                reportedError_ = message;
                log::Error("ui", "{}", message);
            }
        }
    }
    return fontFound_ ? &resolvedFile_ : nullptr;
}

bool Text::HasFont() const { return FontFile() != nullptr; }

// Ignores wrapping, outline, shadow and the canvas's pixel scale. A missing font or a failed
// measurement gives a zero size.
Vec2 Text::PreferredSize() const {
    const std::string* file = FontFile();
    if (!file) return {};
    TextRasterRequest request;
    request.fontFile = *file;
    request.pixelSize = std::clamp(static_cast<int>(std::lround(fontSize_)), 1, kMaxFontPixels);
    int w = 0, h = 0;
    std::string error;
    if (!MeasureText(request, text_, w, h, error)) {
        log::Error("ui", "Text on \"{}\": {}", PathOf(*gameObject()), error);
        return {};
    }
    // Measured at one pixel per canvas unit.
    return {static_cast<float>(w), static_cast<float>(h)};
}

void Text::Rebuild(const RasterKey& key) {
    // The key is recorded before any rasterizing, so text that fails is not tried again each
    // frame, only once one of its inputs changes.
    key_ = key;
    built_ = true;
    glyphs_.reset();
    outline_.reset();
    // The tinted copies were made from the textures just dropped, so they go too.
    shadowTint_ = outlineTint_ = glyphsTint_ = {};
    if (key.text.empty()) return;
    TextRasterRequest request;
    request.fontFile = key.fontFile;
    request.pixelSize = key.pixelSize;
    request.wrapWidth = key.wrapWidth;
    request.align = key.align;
    std::string error;
    Image picture;
    ++renderCount_;
    if (RasterizeText(request, key.text, picture, error)) {
        if (picture.valid())
            glyphs_ = Texture::Create(std::move(picture), TextureFilter::Linear, "text");
    }
    // The stroke is a second picture from the same request, so its lines break as the glyphs do.
    // It is skipped if the glyphs failed; if only the stroke fails, the text is still drawn
    // without it.
    if (error.empty() && key.outlinePixels > 0) {
        request.outlinePixels = key.outlinePixels;
        Image stroke;
        if (RasterizeText(request, key.text, stroke, error) && stroke.valid())
            outline_ = Texture::Create(std::move(stroke), TextureFilter::Linear, "text outline");
    }
    if (!error.empty()) {
        std::string message = fmt::format("Text on \"{}\": {}", PathOf(*gameObject()), error);
        if (message != reportedError_) {
            reportedError_ = message;
            log::Error("ui", "{}", message);
        }
    }
}

void Text::Draw(const UiDrawContext& ctx) {
    const std::string* file = FontFile();
    if (!file || text_.empty()) return;
    const UiRect r = rectTransform().rect();
    const float ppu = ctx.pixelsPerUnit > 0.0f ? ctx.pixelsPerUnit : 1.0f;
    // Rasterizing at output resolution keeps the text sharp: size 24 at 1.5 pixels per unit
    // becomes 36 pixels.
    const int pixelSize =
        std::clamp(static_cast<int>(std::lround(fontSize_ * ppu)), 1, kMaxFontPixels);
    // A thin outline still gets one pixel: 0.3 units at scale 1 would otherwise round to 0 and
    // vanish.
    const int outlinePixels =
        outlineWidth_ > 0.0f ? std::max(1, static_cast<int>(std::lround(outlineWidth_ * ppu))) : 0;
    // Rounded down so that lines do not exceed the rect. The minimum is 1 because 0 is the value
    // passed for text that does not wrap.
    const int wrapWidth = wrap_ ? std::max(1, static_cast<int>(std::floor(r.width * ppu))) : 0;
    // Compared field by field so that a steady frame copies no strings.
    if (!built_ || key_.text != text_ || key_.fontFile != *file || key_.pixelSize != pixelSize ||
        key_.outlinePixels != outlinePixels || key_.wrapWidth != wrapWidth ||
        key_.align != horizontalAlign_)
        Rebuild(RasterKey{text_, *file, pixelSize, outlinePixels, wrapWidth, horizontalAlign_});
    if (!glyphs_) return;

    const Color color = DrawColor(ctx.groupAlpha);
    if (color.a <= 0.0f) return;
    // Back to canvas units: a picture 90 pixels wide at 1.5 pixels per unit covers 60 units.
    const float w = glyphs_->width() / ppu, h = glyphs_->height() / ppu;
    // Text larger than the rect is not shrunk. Centred text 120 wide in a rect of 100 starts 10
    // units left of it and overhangs equally on both sides.
    float x = r.x;
    if (horizontalAlign_ == HorizontalAlign::Center)
        x = r.x + (r.width - w) * 0.5f;
    else if (horizontalAlign_ == HorizontalAlign::Right)
        x = r.x + r.width - w;
    float y = r.y;
    if (verticalAlign_ == VerticalAlign::Top)
        y = r.y + r.height - h;
    else if (verticalAlign_ == VerticalAlign::Middle)
        y = r.y + (r.height - h) * 0.5f;
    // Whole output pixels keep the glyphs sharp when the element is not scaled.
    x = std::round(x * ppu) / ppu;
    // At 2 pixels per unit, 10.3 becomes 20.6 pixels, rounds to 21 and returns as 10.5.
    y = std::round(y * ppu) / ppu;

    // Each layer passes its own slot, so shadow, outline and glyphs keep separate tinted copies.
    // The edges are in local units, and ctx.world takes them to the world.
    auto quad = [&](TintedPicture& slot, const Texture& texture, float left, float bottom,
                    float width, float height, Color c) {
        QuadDraw q;
        const QuadLook look = Tinted(slot, texture, c);
        q.texture = look.texture;
        q.color = look.color;
        q.transform = ctx.world;
        q.left = left;
        q.bottom = bottom;
        q.right = left + width;
        q.top = bottom + height;
        ctx.DrawQuad(q);
    };
    // Multiplies by the text's final alpha, so shadow and outline fade together with the glyphs.
    auto withAlpha = [&](Color c) { return Color{c.r, c.g, c.b, c.a * color.a}; };
    // Later quads cover earlier ones, hence shadow, outline, glyphs. A shadow without an offset
    // would lie right under the glyphs and is left out.
    if (!(shadowOffset_ == Vec2{}) && shadowColor_.a > 0.0f)
        quad(shadowTint_, *glyphs_, x + shadowOffset_.x, y + shadowOffset_.y, w, h,
             withAlpha(shadowColor_));
    if (outline_ && outlineColor_.a > 0.0f) {
        // The stroke picture can be larger than the glyph picture, so it is shifted by half the
        // difference: 64 against 60 units moves it 2 to the left, keeping the centres together.
        const float ow = outline_->width() / ppu, oh = outline_->height() / ppu;
        quad(outlineTint_, *outline_, x - (ow - w) * 0.5f, y - (oh - h) * 0.5f, ow, oh,
             withAlpha(outlineColor_));
    }
    quad(glyphsTint_, *glyphs_, x, y, w, h, color);
}

// Bakes a colour into a copy of the texture once it has been asked for twice running. The first
// call with red draws the source coloured red, the second makes the copy, and later ones reuse it,
// drawn in white because the colour is already in its pixels.
Text::QuadLook Text::Tinted(TintedPicture& slot, const Texture& source, Color color) {
    const Color32 tint = Color32::From(color);
    if (tint == Color32{}) return {&source, color};
    if (slot.texture && slot.sourceId == source.id() && slot.color == tint)
        return {slot.texture.get(), Color::White()};
    // Alpha is part of the tint, so a fade that changes it each frame is not steady and makes no
    // new texture per frame.
    const bool steady = slot.lastSourceId == source.id() && slot.lastColor == tint;
    slot.lastSourceId = source.id();
    slot.lastColor = tint;
    if (!steady) return {&source, color};
    slot.texture = Texture::Create(source.image().Tinted(tint), source.filter(), source.name());
    slot.sourceId = source.id();
    slot.color = tint;
    // If the copy could not be created, the source is coloured at draw time instead.
    if (!slot.texture) return {&source, color};
    return {slot.texture.get(), Color::White()};
}

}  // namespace engine
