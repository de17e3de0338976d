/*
 * Makes textures whose pixels stay in memory and gives each an id as it is constructed. Create is
 * the way in: it refuses an invalid image before the private constructor runs. The built-in
 * pictures go through it too, each built on the first call and then held by a function-local
 * static, so later calls share one texture.
 */
#include "engine/render/texture.h"

#include <algorithm>
#include <atomic>
#include <cmath>

#include "engine/core/log.h"

namespace engine {
namespace {

// Counting starts at 1 and is atomic, so textures made on different threads still get different
// ids.
std::atomic<uint64_t> g_nextTextureId{1};

}  // namespace

Texture::Texture(Image image, TextureFilter filter, std::string name)
    : image_(std::move(image)), filter_(filter), name_(std::move(name)), id_(g_nextTextureId++) {}

std::shared_ptr<Texture> Texture::Create(Image image, TextureFilter filter, std::string name) {
    if (!image.valid()) {
        log::Error("render",
                   "texture \"{}\" not made: image of {}x{} pixels with {} bytes (sides must be "
                   "1..{}, 4 bytes a pixel)",
                   name, image.width, image.height, image.rgba.size(), kMaxImageSide);
        return nullptr;
    }
    // std::make_shared cannot reach the private constructor, hence the plain new.
    return std::shared_ptr<Texture>(new Texture(std::move(image), filter, std::move(name)));
}

const std::shared_ptr<Texture>& Texture::White() {
    static const auto texture = Texture::Create(Image::Filled(1, 1, {255, 255, 255, 255}),
                                                TextureFilter::Point, "builtin:white");
    return texture;
}

const std::shared_ptr<Texture>& Texture::SoftCircle() {
    static const auto texture = [] {
        constexpr int kSide = 64;
        Image image = Image::Filled(kSide, kSide, {255, 255, 255, 0});
        // The radius is 31, one less than half the side, so border pixels, at least 31.5 from the
        // centre, are fully transparent.
        const float centre = kSide / 2.0f, radius = kSide / 2.0f - 1.0f;
        for (int y = 0; y < kSide; ++y)
            for (int x = 0; x < kSide; ++x) {
                // Measured from pixel centres, hence the 0.5. At d = 29.5 alpha is 0.5, stored as
                // 128; from 28 inwards it is full.
                const float d = std::hypot(x + 0.5f - centre, y + 0.5f - centre);
                // Full inside, a 3-pixel fade at the rim.
                const float alpha = std::clamp((radius - d) / 3.0f, 0.0f, 1.0f);
                image.SetPixel(x, y, {255, 255, 255, static_cast<uint8_t>(alpha * 255.0f + 0.5f)});
            }
        return Texture::Create(std::move(image), TextureFilter::Linear, "builtin:circle");
    }();
    return texture;
}

const std::shared_ptr<Texture>& Texture::Checker() {
    static const auto texture = [] {
        constexpr int kSide = 8;
        Image image = Image::Filled(kSide, kSide, {255, 0, 255, 255});
        // Checks are 2x2 pixels: (2, 0) sums to 1 and turns grey, (2, 2) sums to 2 and stays
        // magenta.
        for (int y = 0; y < kSide; ++y)
            for (int x = 0; x < kSide; ++x)
                if ((x / 2 + y / 2) % 2) image.SetPixel(x, y, {40, 40, 40, 255});
        return Texture::Create(std::move(image), TextureFilter::Point, "builtin:checker");
    }();
    return texture;
}

}  // namespace engine
