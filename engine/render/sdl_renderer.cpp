// The window back end: an SDL_Renderer on the platform's window.
#include <SDL.h>

#include "engine/core/log.h"
#include "engine/render/sdl_backend.h"
#include "engine/render/sdl_device.h"

namespace engine {
namespace {

class SdlWindowRenderer final : public render_detail::SdlDeviceRenderer<Renderer> {
public:
    SdlWindowRenderer(SDL_Renderer* renderer, bool owned)
        : SdlDeviceRenderer(renderer), owned_(owned) {}
    ~SdlWindowRenderer() override {
        ReleaseAllTextures();
        if (owned_) SDL_DestroyRenderer(device_.renderer());
    }

    int width() const override { return device_.width(); }
    int height() const override { return device_.height(); }
    std::string_view backendName() const override { return "sdl"; }

protected:
    void OnEndFrame(RenderStats& stats) override {
        device_.Flush(stats);
        SDL_RenderPresent(device_.renderer());
    }

private:
    bool owned_;
};

}  // namespace

std::unique_ptr<Renderer> CreateSdlRenderer(SDL_Window* window, const SdlRendererOptions& options,
                                            std::string& error) {
    if (!window) {
        error = "no window";
        return nullptr;
    }
    Uint32 flags = options.vsync ? SDL_RENDERER_PRESENTVSYNC : 0;
    SDL_Renderer* renderer = nullptr;
    if (!options.software)
        renderer = SDL_CreateRenderer(window, -1, flags | SDL_RENDERER_ACCELERATED);
    if (!renderer) {
        if (!options.software)
            log::Warning("render", "no accelerated renderer ({}); drawing in software",
                         SDL_GetError());
        renderer = SDL_CreateRenderer(window, -1, flags | SDL_RENDERER_SOFTWARE);
    }
    if (!renderer) {
        error = std::string("cannot create an SDL renderer: ") + SDL_GetError();
        return nullptr;
    }
    return std::make_unique<SdlWindowRenderer>(renderer, true);
}

std::unique_ptr<Renderer> WrapSdlRenderer(SDL_Renderer* renderer) {
    if (!renderer) return nullptr;
    return std::make_unique<SdlWindowRenderer>(renderer, false);
}

}  // namespace engine
