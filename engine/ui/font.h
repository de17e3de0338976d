// Fonts for UI text: where the font files are found, and turning a string
// into a picture with SDL_ttf (kept inside font.cpp; no SDL type leaves it).
//
// A text's font file is looked up in this order:
//   1. the text's own font, a resource path of a .ttf ("Fonts/Title"), if set;
//   2. the file named by the environment variable INKWAY_FONT, if set;
//   3. the search paths of its style (a relative path is a resource file):
//      by default the game's own "Fonts/DejaVuSans-Bold.ttf" for bold and
//      "Fonts/DejaVuSans.ttf" for normal text, each falling back on the other.
// When none exists the text draws nothing and one error names every path
// tried. Opened fonts are kept for the life of the engine::Context, one per file,
// size and outline. Main thread only.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/render/image.h"

namespace engine {

enum class FontStyle { Normal, Bold };
enum class HorizontalAlign { Left, Center, Right };
enum class VerticalAlign { Top, Middle, Bottom };

class Fonts {
public:
    /// Environment variable naming a font file used for every style.
    static constexpr const char* kEnvironmentVariable = "INKWAY_FONT";

    /// Font files tried for `style` after the text's own font and INKWAY_FONT;
    /// relative paths are looked up in the resource roots.
    static void SetSearchPaths(FontStyle style, std::vector<std::filesystem::path> files);
    static std::vector<std::filesystem::path> SearchPaths(FontStyle style);
    /// Back to the DejaVu defaults.
    static void ResetSearchPaths();
    /// Increases whenever the search paths change, so texts can cache a lookup.
    static unsigned version();

    /// The first existing font file for a text of `style` whose own font is
    /// `resourcePath` ("" for none). Without one, nullopt, and `tried` lists
    /// every path looked at, in order.
    static std::optional<std::filesystem::path> Find(FontStyle style, std::string_view resourcePath,
                                                     std::vector<std::string>& tried);
};

/// How to turn a string into a picture.
struct TextRasterRequest {
    std::filesystem::path fontFile;
    /// Em height in output pixels (1..kMaxFontPixels).
    int pixelSize = 16;
    /// Stroke width in pixels around every glyph; 0 renders the glyphs themselves.
    int outlinePixels = 0;
    /// Lines longer than this many pixels wrap at word breaks; 0 wraps only at '\n'.
    int wrapWidth = 0;
    /// Alignment of the lines of wrapped text within the picture.
    HorizontalAlign align = HorizontalAlign::Left;
};

/// Largest em height a text is rendered at, in pixels.
inline constexpr int kMaxFontPixels = 1024;

/// Renders `text` (UTF-8) in white with antialiased alpha, to be tinted
/// when drawn. An empty text gives an empty image and true. False with a
/// message naming the font file when the font cannot be opened, the text
/// cannot be rendered, or the picture would be larger than kMaxImageSide.
bool RasterizeText(const TextRasterRequest& request, std::string_view text, Image& out,
                   std::string& error);

/// Width and height in pixels that RasterizeText would give (without the
/// wrap), false with a message when the font cannot be opened.
bool MeasureText(const TextRasterRequest& request, std::string_view text, int& width, int& height,
                 std::string& error);

}  // namespace engine
