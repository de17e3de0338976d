// Image: an RGBA8 picture in memory (rows top to bottom, straight alpha),
// and reading and writing image files with SDL_image. Used for textures,
// offscreen frames and screenshots.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/math.h"

namespace engine {

/// A colour as four bytes, the form vertices and images carry.
struct Color32 {
    uint8_t r = 255;
    uint8_t g = 255;
    uint8_t b = 255;
    uint8_t a = 255;

    constexpr bool operator==(const Color32&) const = default;
    /// Rounds each channel of `c` (clamped to 0..1) to a byte.
    static Color32 From(Color c);
    /// Back to 0..1 channels.
    Color ToColor() const { return {r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f}; }
};

/// Largest width or height, in pixels, of an image the engine reads or makes.
inline constexpr int kMaxImageSide = 8192;

struct Image {
    int width = 0;
    int height = 0;
    /// width * height * 4 bytes: R, G, B, A per pixel, rows top to bottom.
    std::vector<uint8_t> rgba;

    /// An image of `width` x `height` pixels of one colour (empty when a side is out of range).
    static Image Filled(int width, int height, Color32 color);
    /// Sides within 1..kMaxImageSide and the byte count matching them.
    bool valid() const;
    /// The pixel at column x, row y (0 at the top); transparent black outside the image.
    Color32 PixelAt(int x, int y) const;
    /// Writes one pixel; ignored outside the image.
    void SetPixel(int x, int y, Color32 color);
    /// A copy with every channel multiplied by `tint`'s (255 keeps a channel).
    Image Tinted(Color32 tint) const;
};

/// Reads a PNG (or any format SDL_image knows) into `out`. False with a
/// message naming the file on a missing, unreadable, corrupt or oversized file.
bool LoadImageFile(const std::filesystem::path& file, Image& out, std::string& error);

/// Writes `image` as a PNG. False with a message naming the file on failure.
bool SavePng(const Image& image, const std::filesystem::path& file, std::string& error);

}  // namespace engine
