// Text: a UI element showing a string in its rect.
//
// The string is rendered once into a white picture at the display's
// resolution (font size in canvas units times the canvas's pixels per unit)
// and tinted by the colour when drawn, so changing the colour or the alpha
// costs nothing; the picture is made again only when the string, the size,
// the style, the font, the wrap width or the display resolution changes.
// Scaling the element (a pulse tween) scales the picture without
// re-rendering. Font lookup and the missing-font error: see font.h.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "engine/ui/font.h"
#include "engine/ui/graphic.h"

namespace engine {

class Texture;

class Text final : public Graphic {
public:
    Text() = default;

    /// Template fields: text, fontSize, fontStyle ("Normal", "Bold"), font
    /// (resource path of a .ttf, "" for the default), horizontalAlign
    /// ("Left", "Center", "Right"), verticalAlign ("Top", "Middle",
    /// "Bottom"), wrap, outlineColor, outlineWidth, shadowColor,
    /// shadowOffset, color, raycastTarget.
    static void Reflect(ComponentType<Text>& type);

    const std::string& text() const { return text_; }
    void SetText(std::string text) { text_ = std::move(text); }
    /// Em height in canvas units (default 40); values not above 0 are ignored.
    float fontSize() const { return fontSize_; }
    void SetFontSize(float size);
    FontStyle fontStyle() const { return fontStyle_; }
    void SetFontStyle(FontStyle style) { fontStyle_ = style; }
    /// Resource path of the text's own font ("" for the default fonts).
    const std::string& font() const { return font_; }
    void SetFont(std::string resourcePath) { font_ = std::move(resourcePath); }
    HorizontalAlign horizontalAlign() const { return horizontalAlign_; }
    void SetHorizontalAlign(HorizontalAlign align) { horizontalAlign_ = align; }
    VerticalAlign verticalAlign() const { return verticalAlign_; }
    void SetVerticalAlign(VerticalAlign align) { verticalAlign_ = align; }
    /// Wrap lines at word breaks to the rect's width (default true); else only at '\n'.
    bool wrap() const { return wrap_; }
    void SetWrap(bool wrap) { wrap_ = wrap; }
    /// Stroke around the glyphs, width in canvas units (0: none).
    Color outlineColor() const { return outlineColor_; }
    float outlineWidth() const { return outlineWidth_; }
    void SetOutline(Color color, float width);
    /// A copy of the glyphs behind them, offset in canvas units (zero offset: none).
    Color shadowColor() const { return shadowColor_; }
    Vec2 shadowOffset() const { return shadowOffset_; }
    void SetShadow(Color color, Vec2 offset);

    /// Width and height the text needs at its font size, unwrapped, in
    /// canvas units; zero when no font is found.
    Vec2 PreferredSize() const;
    /// True when a font file was found for this text (logs the error once otherwise).
    bool HasFont() const;
    /// Pictures made so far (the string rendered); for tests of the cache.
    int renderCount() const { return renderCount_; }

    void Awake() override;
    void Draw(const UiDrawContext& ctx) override;

private:
    // Everything the rendered picture depends on.
    struct RasterKey {
        std::string text;
        std::string fontFile;
        int pixelSize = 0;
        int outlinePixels = 0;
        int wrapWidth = 0;
        HorizontalAlign align = HorizontalAlign::Left;
    };
    const std::string* FontFile() const;
    void Rebuild(const RasterKey& key);

    std::string text_;
    float fontSize_ = 40.0f;
    FontStyle fontStyle_ = FontStyle::Normal;
    std::string font_;
    HorizontalAlign horizontalAlign_ = HorizontalAlign::Center;
    VerticalAlign verticalAlign_ = VerticalAlign::Middle;
    bool wrap_ = true;
    Color outlineColor_ = Color::Black();
    float outlineWidth_ = 0.0f;
    Color shadowColor_{0.0f, 0.0f, 0.0f, 0.5f};
    Vec2 shadowOffset_{};

    // Font lookup, redone when the font, the style or the search paths change.
    mutable bool lookedUp_ = false;
    mutable std::string resolvedFont_;
    mutable FontStyle resolvedStyle_ = FontStyle::Normal;
    mutable std::string resolvedFile_;
    mutable bool fontFound_ = false;
    mutable unsigned fontsVersion_ = 0;
    mutable std::string reportedError_;

    RasterKey key_;
    bool built_ = false;
    std::shared_ptr<Texture> glyphs_;
    std::shared_ptr<Texture> outline_;
    int renderCount_ = 0;

    // A picture of this text with one draw colour multiplied in. The software
    // renderer copies a plain picture about three times faster than it blends
    // one with a colour applied per pixel, and a text's colours rarely change.
    // A colour is baked once it is drawn two frames running, so a fade keeps
    // tinting per pixel instead of making a picture every frame.
    struct TintedPicture {
        uint64_t sourceId = 0;
        Color32 color;
        std::shared_ptr<Texture> texture;
        uint64_t lastSourceId = 0;  // what the previous draw asked for
        Color32 lastColor;
    };
    struct QuadLook {
        const Texture* texture;
        Color color;
    };
    QuadLook Tinted(TintedPicture& slot, const Texture& source, Color color);
    TintedPicture shadowTint_, outlineTint_, glyphsTint_;
};

}  // namespace engine
