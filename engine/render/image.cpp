/*
 * Keeps pictures as RGBA bytes, four per pixel, row after row, and moves them between memory and
 * files through SDL_image. Loading goes from cheap tests to costly work: the file's existence, the
 * size in a PNG header, decoding, conversion to RGBA, a size check on the result, then a copy into
 * a tightly packed buffer. Saving encodes the PNG into a string first and touches the target file
 * only once that has succeeded. Pixel access and saving depend on valid(), which ties the buffer
 * length to the dimensions.
 */
#include "engine/render/image.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <fstream>

#include "engine/resources/file_write.h"

namespace engine {
namespace {

// Clamps first, because converting an out-of-range float to a byte is undefined, then rounds to
// nearest: 0.53 gives 135.15 + 0.5, cut to 135.
uint8_t ToByte(float v) {
    if (!(v > 0.0f)) return 0;  // also NaN
    if (v >= 1.0f) return 255;
    return static_cast<uint8_t>(v * 255.0f + 0.5f);
}

void EnsureImageLibrary() {
    // The initialiser of a static local runs once, on the first call, even when several threads
    // arrive together.
    static const bool ready = [] {
        IMG_Init(IMG_INIT_PNG);
        return true;
    }();
    (void)ready;
}

// Reads the size from a PNG header without decoding, so an absurd declared
// size is refused before the decoder allocates for it. False if the file is
// not a PNG (the decoder then decides).
bool PeekPngSize(const std::filesystem::path& file, uint32_t& width, uint32_t& height) {
    std::ifstream in(file, std::ios::binary);
    // These 24 bytes are the 8-byte signature, the chunk length, "IHDR" at 12, the width at 16 and
    // the height at 20. A shorter file fails the read below.
    std::array<unsigned char, 24> head{};
    if (!in.read(reinterpret_cast<char*>(head.data()), head.size())) return false;
    static constexpr unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    if (std::memcmp(head.data(), kSignature, 8) != 0 ||
        std::memcmp(head.data() + 12, "IHDR", 4) != 0)
        return false;
    // PNG numbers are big-endian: bytes 0, 0, 2, 28 give 2 * 256 + 28 = 540. Widening to uint32_t
    // before shifting keeps a high first byte out of the sign bit of an int.
    auto be32 = [&](size_t at) {
        return (uint32_t(head[at]) << 24) | (uint32_t(head[at + 1]) << 16) |
               (uint32_t(head[at + 2]) << 8) | uint32_t(head[at + 3]);
    };
    width = be32(16);
    height = be32(20);
    return true;
}

}  // namespace

Color32 Color32::From(Color c) { return {ToByte(c.r), ToByte(c.g), ToByte(c.b), ToByte(c.a)}; }

// Multiplies channel by channel, with 255 as "unchanged". The product is computed as int and the
// division rounds down: 200 tinted by 128 is 25600 / 255, so 100.
Image Image::Tinted(Color32 tint) const {
    Image out = *this;
    const uint8_t factor[4] = {tint.r, tint.g, tint.b, tint.a};
    for (size_t i = 0; i < out.rgba.size(); ++i)
        out.rgba[i] = static_cast<uint8_t>(out.rgba[i] * factor[i % 4] / 255);
    return out;
}

Image Image::Filled(int width, int height, Color32 color) {
    Image image;
    // A refused size returns the default-constructed image, so callers need to test the result.
    if (width < 1 || height < 1 || width > kMaxImageSide || height > kMaxImageSide) return image;
    image.width = width;
    image.height = height;
    image.rgba.resize(size_t(width) * size_t(height) * 4);
    for (size_t i = 0; i < image.rgba.size(); i += 4) {
        image.rgba[i] = color.r;
        image.rgba[i + 1] = color.g;
        image.rgba[i + 2] = color.b;
        image.rgba[i + 3] = color.a;
    }
    return image;
}

bool Image::valid() const {
    // The range tests come first so that the product is computed only for positive, bounded sides;
    // a negative side cast to size_t would become huge.
    return width >= 1 && height >= 1 && width <= kMaxImageSide && height <= kMaxImageSide &&
           rgba.size() == size_t(width) * size_t(height) * 4;
}

Color32 Image::PixelAt(int x, int y) const {
    // Points outside, or an image whose buffer does not fit its size, read as transparent black.
    // For the rest the offset is (y * width + x) * 4: in a 10-wide image, (3, 2) starts at byte
    // 92.
    if (x < 0 || y < 0 || x >= width || y >= height || !valid()) return {0, 0, 0, 0};
    const uint8_t* p = &rgba[(size_t(y) * size_t(width) + size_t(x)) * 4];
    return {p[0], p[1], p[2], p[3]};
}

void Image::SetPixel(int x, int y, Color32 color) {
    if (x < 0 || y < 0 || x >= width || y >= height || !valid()) return;
    uint8_t* p = &rgba[(size_t(y) * size_t(width) + size_t(x)) * 4];
    p[0] = color.r;
    p[1] = color.g;
    p[2] = color.b;
    p[3] = color.a;
}

bool LoadImageFile(const std::filesystem::path& file, Image& out, std::string& error) {
    EnsureImageLibrary();
    const std::string name = file.string();
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec)) {
        error = name + ": no such file";
        return false;
    }
    // Compared as unsigned, since a header may declare sizes too large for an int.
    uint32_t declaredW = 0, declaredH = 0;
    if (PeekPngSize(file, declaredW, declaredH) &&
        (declaredW > uint32_t(kMaxImageSide) || declaredH > uint32_t(kMaxImageSide))) {
        error = name + ": image of " + std::to_string(declaredW) + "x" + std::to_string(declaredH) +
                " pixels is larger than the limit of " + std::to_string(kMaxImageSide) +
                " per side";
        return false;
    }
    SDL_Surface* loaded = IMG_Load(name.c_str());
    if (!loaded) {
        error = name + ": cannot decode the image (" + IMG_GetError() + ")";
        return false;
    }
    // RGBA32 names the byte order in memory, r, g, b, a on any platform, which is the layout
    // `rgba` uses. The result is a new surface, so the decoded one can be freed right away.
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    if (!rgba) {
        error = name + ": cannot convert the image to RGBA (" + SDL_GetError() + ")";
        return false;
    }
    // Covers the formats whose size PeekPngSize could not read beforehand.
    if (rgba->w < 1 || rgba->h < 1 || rgba->w > kMaxImageSide || rgba->h > kMaxImageSide) {
        error = name + ": image of " + std::to_string(rgba->w) + "x" + std::to_string(rgba->h) +
                " pixels is outside 1.." + std::to_string(kMaxImageSide) + " per side";
        SDL_FreeSurface(rgba);
        return false;
    }
    Image image;
    image.width = rgba->w;
    image.height = rgba->h;
    image.rgba.resize(size_t(image.width) * size_t(image.height) * 4);
    SDL_LockSurface(rgba);
    // Copied row by row because a surface may pad its rows: with width 3 and a pitch of 16, row 2
    // is read from byte 32 but stored at byte 24.
    for (int y = 0; y < image.height; ++y)
        std::memcpy(&image.rgba[size_t(y) * size_t(image.width) * 4],
                    static_cast<const uint8_t*>(rgba->pixels) + size_t(y) * size_t(rgba->pitch),
                    size_t(image.width) * 4);
    SDL_UnlockSurface(rgba);
    SDL_FreeSurface(rgba);
    // `out` is assigned only here, so a failed load leaves the caller's image as it was.
    out = std::move(image);
    return true;
}

bool SavePng(const Image& image, const std::filesystem::path& file, std::string& error) {
    EnsureImageLibrary();
    const std::string name = file.string();
    if (!image.valid()) {
        error = name + ": not written, the image is empty or its size does not match its pixels";
        return false;
    }
    // SDL only reads the pixels; the surface borrows them.
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(
        const_cast<uint8_t*>(image.rgba.data()), image.width, image.height, 32, image.width * 4,
        SDL_PIXELFORMAT_RGBA32);
    if (!surface) {
        error = name + ": cannot wrap the image (" + SDL_GetError() + ")";
        return false;
    }
    // Encoded in memory, then written as a whole: SDL's file writer does not
    // report a write that fails when its buffer is flushed (a full disk), and
    // a half-written picture would be left behind.
    std::string png;
    SDL_RWops* out = SDL_AllocRW();
    if (!out) {
        SDL_FreeSurface(surface);
        error = name + ": out of memory for the PNG";
        return false;
    }
    // The callbacks are plain C function pointers and cannot capture, so the target string travels
    // in the stream's user data.
    out->hidden.unknown.data1 = &png;
    out->write = [](SDL_RWops* rw, const void* data, size_t size, size_t count) -> size_t {
        static_cast<std::string*>(rw->hidden.unknown.data1)
            ->append(static_cast<const char*>(data), size * count);
        // The result counts items, not bytes; returning `count` reports a complete write.
        return count;
    };
    out->close = [](SDL_RWops* rw) {
        SDL_FreeRW(rw);
        return 0;
    };
    // The final 1 makes the encoder close `out`, which frees it through the callback above, so it
    // must not be freed again here.
    const int result = IMG_SavePNG_RW(surface, out, 1);
    SDL_FreeSurface(surface);
    if (result != 0) {
        error = name + ": cannot encode the PNG (" + IMG_GetError() + ")";
        return false;
    }
    std::string writeError;
    if (!ReplaceFileContents(file, png, writeError)) {
        error = "the picture: " + writeError;
        return false;
    }
    return true;
}

}  // namespace engine
