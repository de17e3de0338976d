// Internal to engine/render: the drawing code shared by the window and the
// offscreen back ends, on an SDL_Renderer. Includes SDL; never include it
// from a public header.
#pragma once

#include <SDL.h>

#include <span>
#include <string>
#include <vector>

#include "engine/render/renderer.h"

namespace engine::render_detail {

/// Batches triangles per texture into SDL_RenderGeometry calls.
class SdlDevice {
public:
    /// Draws with `renderer`, which the caller keeps alive longer than this.
    explicit SdlDevice(SDL_Renderer* renderer);
    SdlDevice(const SdlDevice&) = delete;
    SdlDevice& operator=(const SdlDevice&) = delete;

    SDL_Renderer* renderer() const { return renderer_; }
    /// Output size in pixels.
    int width() const;
    int height() const;

    void Clear(Color clear);
    void Submit(std::span<const Vertex> vertices, std::span<const uint32_t> indices,
                TextureHandle texture, const Affine2D& toPixels, RenderStats& stats);
    /// Hands the pending batch to SDL.
    void Flush(RenderStats& stats);
    /// Flushes, then clips what follows to `clip` (null: nothing clipped).
    void Clip(const PixelRect* clip, RenderStats& stats);

    TextureHandle Upload(const Image& image, TextureFilter filter, std::string& error);
    void Release(TextureHandle texture);

private:
    SDL_Renderer* renderer_;
    std::vector<SDL_Vertex> vertices_;
    std::vector<int> indices_;
    SDL_Texture* texture_ = nullptr;  // of the pending batch
};

/// A renderer back end drawing through an SdlDevice: the window and the
/// offscreen back ends share everything but how a frame is finished.
template <typename Base>
class SdlDeviceRenderer : public Base {
protected:
    explicit SdlDeviceRenderer(SDL_Renderer* renderer) : device_(renderer) {}

    void OnBeginFrame(Color clear) override { device_.Clear(clear); }
    TextureHandle Upload(const Image& image, TextureFilter filter, std::string& error) override {
        return device_.Upload(image, filter, error);
    }
    void Release(TextureHandle texture) override { device_.Release(texture); }
    void OnClip(const PixelRect* clip, RenderStats& stats) override { device_.Clip(clip, stats); }
    void Submit(std::span<const Vertex> vertices, std::span<const uint32_t> indices,
                TextureHandle texture, const Affine2D& toPixels, RenderStats& stats) override {
        device_.Submit(vertices, indices, texture, toPixels, stats);
    }

    SdlDevice device_;
};

}  // namespace engine::render_detail
