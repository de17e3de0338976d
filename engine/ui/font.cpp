/*
 * Finds font files and uses SDL_ttf to turn text into RGBA images or to measure it. Fonts::Find
 * picks a file, which the caller passes on in a TextRasterRequest; RasterizeText and MeasureText
 * then get the opened font from one shared FontCache. The search paths and the cache both live in
 * the current Context. Failures are reported through `error` or `tried`, not thrown.
 */
#include "engine/ui/font.h"

#include <SDL.h>
#include <SDL_ttf.h>
#include <fmt/format.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <system_error>
#include <tuple>

#include "engine/core/context.h"
#include "engine/resources/resource_paths.h"

namespace engine {
namespace {

// The game ships its fonts in its resources (DejaVu, whose licence allows
// it), so an installed game needs no system font.
std::vector<std::filesystem::path> DefaultPaths(FontStyle style) {
    std::filesystem::path regular = "Fonts/DejaVuSans.ttf";
    std::filesystem::path bold = "Fonts/DejaVuSans-Bold.ttf";
    // The other weight follows as a fallback, so bold text still finds a font when only the
    // regular file exists.
    if (style == FontStyle::Bold) return {bold, regular};
    return {regular, bold};
}

struct Settings {
    std::vector<std::filesystem::path> normal = DefaultPaths(FontStyle::Normal);
    std::vector<std::filesystem::path> bold = DefaultPaths(FontStyle::Bold);
    // Goes up with each change of the paths, so a caller that kept a result of Find can tell it
    // may be stale.
    unsigned version = 1;
};

Settings& settings() { return Context::Current().Get<Settings>(); }

bool IsFile(const std::filesystem::path& p) {
    std::error_code ec;
    // The error_code overload reports an unreadable or missing path as false instead of throwing.
    return std::filesystem::is_regular_file(p, ec);
}

// Open fonts by (file, size, outline); closed when the process ends.
class FontCache {
public:
    ~FontCache() {
        // Fonts must be closed before TTF_Quit shuts the library down.
        for (auto& [key, font] : fonts_)
            if (font) TTF_CloseFont(font);
        if (initialised_) TTF_Quit();
    }

    // The cache owns the returned font; callers must not close it. A failed start or open is not
    // remembered, so the next call tries again.
    TTF_Font* Get(const TextRasterRequest& r, std::string& error) {
        if (!initialised_) {
            if (TTF_Init() != 0) {
                error = fmt::format("cannot start the font library: {}", TTF_GetError());
                return nullptr;
            }
            initialised_ = true;
        }
        int size = std::clamp(r.pixelSize, 1, kMaxFontPixels);
        // The key uses the adjusted values, so a size of 0 shares the entry of size 1 and an
        // outline of -2 that of 0.
        auto key = std::make_tuple(r.fontFile.string(), size, std::max(0, r.outlinePixels));
        if (auto it = fonts_.find(key); it != fonts_.end()) return it->second;
        TTF_Font* font = TTF_OpenFont(r.fontFile.string().c_str(), size);
        if (!font) {
            error = fmt::format("cannot open font {}: {}", r.fontFile.string(), TTF_GetError());
            return nullptr;
        }
        // Outline and hinting are set once, at opening. Changing them makes SDL_ttf drop its
        // rendered glyphs, which is why each outline width has its own font.
        TTF_SetFontOutline(font, std::get<2>(key));
        TTF_SetFontHinting(font, TTF_HINTING_LIGHT);
        fonts_.emplace(key, font);
        return font;
    }

private:
    bool initialised_ = false;
    std::map<std::tuple<std::string, int, int>, TTF_Font*> fonts_;
};

FontCache& cache() { return Context::Current().Get<FontCache>(); }

int WrapAlign(HorizontalAlign a) {
    switch (a) {
        case HorizontalAlign::Center:
            return TTF_WRAPPED_ALIGN_CENTER;
        case HorizontalAlign::Right:
            return TTF_WRAPPED_ALIGN_RIGHT;
        default:
            return TTF_WRAPPED_ALIGN_LEFT;
    }
}

}  // namespace

void Fonts::SetSearchPaths(FontStyle style, std::vector<std::filesystem::path> files) {
    (style == FontStyle::Bold ? settings().bold : settings().normal) = std::move(files);
    ++settings().version;
}

std::vector<std::filesystem::path> Fonts::SearchPaths(FontStyle style) {
    return style == FontStyle::Bold ? settings().bold : settings().normal;
}

void Fonts::ResetSearchPaths() {
    settings().normal = DefaultPaths(FontStyle::Normal);
    settings().bold = DefaultPaths(FontStyle::Bold);
    ++settings().version;
}

unsigned Fonts::version() { return settings().version; }

// Tries the resource path, then the environment variable, then the search paths of the style, and
// returns the first file that exists. `tried` collects a line for each miss, so it can be
// non-empty even on success.
std::optional<std::filesystem::path> Fonts::Find(FontStyle style, std::string_view resourcePath,
                                                 std::vector<std::string>& tried) {
    tried.clear();
    if (!resourcePath.empty()) {
        // A refused path is noted without being looked up, and the search goes on with the
        // fallbacks.
        if (!ResourcePaths::IsSafe(resourcePath)) {
            tried.push_back(
                fmt::format("{}.ttf ({})", resourcePath, ResourcePaths::kUnsafeMessage));
        } else if (auto file = ResourcePaths::Resolve(resourcePath, ".ttf")) {
            return *file;
        } else {
            for (const auto& root : ResourcePaths::Roots())
                tried.push_back((root / (std::string(resourcePath) + ".ttf")).string());
            if (ResourcePaths::Roots().empty())
                tried.push_back(std::string(resourcePath) + ".ttf (no resource roots)");
        }
    }
    // A variable that is set but empty counts as unset.
    if (const char* env = std::getenv(kEnvironmentVariable); env && *env) {
        if (IsFile(env)) return std::filesystem::path(env);
        tried.push_back(fmt::format("{} (from {})", env, kEnvironmentVariable));
    }
    for (const auto& file : SearchPaths(style)) {
        // Relative entries are looked up in the resource roots, with no extension added because
        // they carry their own. Absolute ones are checked on disk.
        if (file.is_relative()) {
            if (auto found = ResourcePaths::Resolve(file.string(), "")) return *found;
            tried.push_back(file.string() + " (in the resources)");
        } else {
            if (IsFile(file)) return file;
            tried.push_back(file.string());
        }
    }
    return std::nullopt;
}

bool RasterizeText(const TextRasterRequest& request, std::string_view text, Image& out,
                   std::string& error) {
    out = Image{};
    // Empty text succeeds with an empty image and never opens the font; MeasureText opens it first
    // and so can fail on empty text.
    if (text.empty()) return true;
    TTF_Font* font = cache().Get(request, error);
    if (!font) return false;
    // Alignment is not part of the cache key, so it must be set on each call: another request may
    // have left a different one on the shared font.
    TTF_SetFontWrappedAlign(font, WrapAlign(request.align));
    // A string_view need not end in a zero, which the C function requires.
    std::string s(text);
    const SDL_Color white{255, 255, 255, 255};
    // A wrap width of 0 breaks lines only at newlines.
    SDL_Surface* surface = TTF_RenderUTF8_Blended_Wrapped(
        font, s.c_str(), white, static_cast<Uint32>(std::max(0, request.wrapWidth)));
    if (!surface) {
        error = fmt::format("cannot render text with {}: {}", request.fontFile.string(),
                            TTF_GetError());
        return false;
    }
    if (surface->w > kMaxImageSide || surface->h > kMaxImageSide) {
        error = fmt::format("text of {} x {} pixels is larger than the limit of {} (font {})",
                            surface->w, surface->h, kMaxImageSide, request.fontFile.string());
        SDL_FreeSurface(surface);
        return false;
    }
    // RGBA32 means the bytes lie in memory as R, G, B, A on either endianness, as the copy below
    // expects.
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(surface);
    if (!rgba) {
        error = fmt::format("cannot convert rendered text: {}", SDL_GetError());
        return false;
    }
    out.width = rgba->w;
    out.height = rgba->h;
    out.rgba.resize(static_cast<size_t>(out.width) * out.height * 4);
    SDL_LockSurface(rgba);
    // Copied row by row because surface rows may be padded. At width 3 a row has 12 bytes; with a
    // pitch of 16, row 2 is read from byte 32 and written to byte 24.
    for (int y = 0; y < out.height; ++y)
        std::memcpy(
            out.rgba.data() + static_cast<size_t>(y) * out.width * 4,
            static_cast<const uint8_t*>(rgba->pixels) + static_cast<size_t>(y) * rgba->pitch,
            static_cast<size_t>(out.width) * 4);
    SDL_UnlockSurface(rgba);
    SDL_FreeSurface(rgba);
    return true;
}

bool MeasureText(const TextRasterRequest& request, std::string_view text, int& width, int& height,
                 std::string& error) {
    width = height = 0;
    TTF_Font* font = cache().Get(request, error);
    if (!font) return false;
    if (text.empty()) return true;
    int lines = 0;
    size_t start = 0;
    // The `<=` counts the empty line after a final newline: "a\n" gives two lines, and empty lines
    // add height but no width.
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        std::string line(text.substr(start, end - start));
        int w = 0, h = 0;
        if (!line.empty() && TTF_SizeUTF8(font, line.c_str(), &w, &h) == 0)
            width = std::max(width, w);
        ++lines;
        start = end + 1;
    }
    // The last line adds its full height and the others the line skip: with a height of 20 and a
    // skip of 24, two lines give 44.
    height = TTF_FontHeight(font) + (lines - 1) * TTF_FontLineSkip(font);
    return true;
}

}  // namespace engine
