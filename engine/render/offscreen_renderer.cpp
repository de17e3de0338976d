// The offscreen back end: SDL's software renderer drawing into a memory
// surface. It needs no video driver, so tests and tools use it headless.
#include "engine/render/offscreen_renderer.h"

#include <SDL.h>

#include <cstring>

#include "engine/render/sdl_device.h"

namespace engine {
namespace {

// Owns both the surface and the SDL renderer that draws into it, and frees them together. The size
// comes from the surface, so it cannot drift from the pixels ReadImage copies.
class SoftwareOffscreen final : public render_detail::SdlDeviceRenderer<OffscreenRenderer> {
public:
    SoftwareOffscreen(SDL_Surface* surface, SDL_Renderer* renderer)
        : SdlDeviceRenderer(renderer), surface_(surface) {}
    ~SoftwareOffscreen() override {
        // The order matters: textures belong to the SDL renderer and must go before it, and the
        // renderer draws into the surface, which must outlive it.
        ReleaseAllTextures();
        SDL_DestroyRenderer(device_.renderer());
        SDL_FreeSurface(surface_);
    }

    int width() const override { return surface_->w; }
    int height() const override { return surface_->h; }

    Image ReadImage() const override {
        Image image;
        image.width = surface_->w;
        image.height = surface_->h;
        image.rgba.resize(size_t(image.width) * size_t(image.height) * 4);
        SDL_LockSurface(surface_);
        // Copied row by row because the surface's pitch may be larger than width * 4, while the
        // image is tightly packed. The RGBA32 format has its bytes in R, G, B, A order on every
        // platform, so no channel swap is needed.
        for (int y = 0; y < image.height; ++y)
            std::memcpy(
                &image.rgba[size_t(y) * size_t(image.width) * 4],
                static_cast<const uint8_t*>(surface_->pixels) + size_t(y) * size_t(surface_->pitch),
                size_t(image.width) * 4);
        SDL_UnlockSurface(surface_);
        return image;
    }

protected:
    void OnEndFrame(RenderStats& stats) override {
        // Must come before the SDL flush, which covers only commands SDL has already been given.
        device_.Flush(stats);
        // SDL queues commands; make them land in the surface now.
        SDL_RenderFlush(device_.renderer());
    }

private:
    SDL_Surface* surface_;
};

}  // namespace

std::unique_ptr<OffscreenRenderer> OffscreenRenderer::Create(int width, int height,
                                                             std::string& error) {
    if (width < 1 || height < 1 || width > kMaxImageSide || height > kMaxImageSide) {
        error = "offscreen size " + std::to_string(width) + "x" + std::to_string(height) +
                " is outside 1.." + std::to_string(kMaxImageSide) + " per side";
        return nullptr;
    }
    SDL_Surface* surface =
        SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32);
    if (!surface) {
        error = std::string("cannot create the offscreen surface: ") + SDL_GetError();
        return nullptr;
    }
    SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(surface);
    if (!renderer) {
        error = std::string("cannot create the software renderer: ") + SDL_GetError();
        // The software renderer does not own the surface, so it is freed here. The error text is
        // read first, since later SDL calls may change it.
        SDL_FreeSurface(surface);
        return nullptr;
    }
    return std::make_unique<SoftwareOffscreen>(surface, renderer);
}

bool OffscreenRenderer::SavePng(const std::filesystem::path& file, std::string& error) const {
    // The engine:: prefix is needed: inside the class the member SavePng hides the free function.
    return engine::SavePng(ReadImage(), file, error);
}

}  // namespace engine
