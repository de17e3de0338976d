#include "engine/render/sdl_device.h"

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"

namespace engine::render_detail {
namespace {

// A batch is flushed when it holds this many vertices, to bound its memory.
constexpr size_t kMaxBatchVertices = 1u << 16;

SDL_Texture* ToSdl(TextureHandle handle) { return reinterpret_cast<SDL_Texture*>(handle); }

}  // namespace

SdlDevice::SdlDevice(SDL_Renderer* renderer) : renderer_(renderer) {
    vertices_.reserve(4096);
    indices_.reserve(6144);
}

int SdlDevice::width() const {
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(renderer_, &w, &h);
    return w;
}

int SdlDevice::height() const {
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(renderer_, &w, &h);
    return h;
}

void SdlDevice::Clear(Color clear) {
    vertices_.clear();
    indices_.clear();
    texture_ = nullptr;
    const Color32 c = Color32::From(clear);
    SDL_RenderSetClipRect(renderer_, nullptr);
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(renderer_, c.r, c.g, c.b, c.a);
    SDL_RenderClear(renderer_);
    // Untextured geometry blends with the draw blend mode.
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
}

namespace {

// SDL's software renderer draws an axis-aligned textured quad as a blit to
// an integer rectangle, truncating its corners. A corner a hair below a
// whole pixel (43.9999 for 44, after snapping to pixels and transforming
// back) then moves a pixel, and two cells that meet there leave a
// one-pixel seam. Corners that close to a whole pixel are put on it.
float OnWholePixelIfNear(float v) {
    const float whole = std::round(v);
    return std::fabs(v - whole) < 1e-3f ? whole : v;
}

}  // namespace

void SdlDevice::Submit(std::span<const Vertex> vertices, std::span<const uint32_t> indices,
                       TextureHandle texture, const Affine2D& m, RenderStats& stats) {
    SDL_Texture* sdlTexture = ToSdl(texture);
    if (sdlTexture != texture_ || vertices_.size() + vertices.size() > kMaxBatchVertices)
        Flush(stats);
    texture_ = sdlTexture;
    const int base = static_cast<int>(vertices_.size());
    for (const Vertex& v : vertices) {
        SDL_Vertex out;
        out.position.x = OnWholePixelIfNear(m.a * v.position.x + m.c * v.position.y + m.tx);
        out.position.y = OnWholePixelIfNear(m.b * v.position.x + m.d * v.position.y + m.ty);
        out.color = SDL_Color{v.color.r, v.color.g, v.color.b, v.color.a};
        out.tex_coord.x = v.uv.x;
        out.tex_coord.y = v.uv.y;
        vertices_.push_back(out);
    }
    for (uint32_t i : indices) indices_.push_back(base + static_cast<int>(i));
    stats.vertices += static_cast<int>(vertices.size());
    stats.triangles += static_cast<int>(indices.size() / 3);
}

void SdlDevice::Flush(RenderStats& stats) {
    if (!indices_.empty()) {
        if (SDL_RenderGeometry(renderer_, texture_, vertices_.data(),
                               static_cast<int>(vertices_.size()), indices_.data(),
                               static_cast<int>(indices_.size())) != 0)
            log::Error("render", "SDL_RenderGeometry failed: {}", SDL_GetError());
        ++stats.drawCalls;
    }
    vertices_.clear();
    indices_.clear();
}

void SdlDevice::Clip(const PixelRect* clip, RenderStats& stats) {
    Flush(stats);
    if (!clip) {
        SDL_RenderSetClipRect(renderer_, nullptr);
        return;
    }
    const SDL_Rect rect{clip->x, clip->y, std::max(clip->width, 0), std::max(clip->height, 0)};
    SDL_RenderSetClipRect(renderer_, &rect);
}

TextureHandle SdlDevice::Upload(const Image& image, TextureFilter filter, std::string& error) {
    SDL_Texture* texture = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA32,
                                             SDL_TEXTUREACCESS_STATIC, image.width, image.height);
    if (!texture) {
        error = SDL_GetError();
        return 0;
    }
    if (SDL_UpdateTexture(texture, nullptr, image.rgba.data(), image.width * 4) != 0) {
        error = SDL_GetError();
        SDL_DestroyTexture(texture);
        return 0;
    }
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(
        texture, filter == TextureFilter::Linear ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
    return reinterpret_cast<TextureHandle>(texture);
}

void SdlDevice::Release(TextureHandle texture) {
    SDL_Texture* t = ToSdl(texture);
    if (t == texture_) {
        // Never free a texture a pending batch still draws with.
        RenderStats ignored;
        Flush(ignored);
        texture_ = nullptr;
    }
    SDL_DestroyTexture(t);
}

}  // namespace engine::render_detail
