// The window back end: an SDL_Renderer on the platform's window.
#include <SDL.h>

#include <string>
#include <string_view>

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

// The name of the GL rasteriser behind an OpenGL renderer when it is one of
// Mesa's CPU rasterisers, else empty.
std::string SoftwareGlName(SDL_Renderer* renderer) {
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(renderer, &info) != 0 || !info.name ||
        std::string_view(info.name).rfind("opengl", 0) != 0)
        return {};
    using GetString = const unsigned char* (*)(unsigned int);
    auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    constexpr unsigned int kGlRenderer = 0x1F01;
    const unsigned char* raw = getString ? getString(kGlRenderer) : nullptr;
    if (!raw) return {};
    const std::string name(reinterpret_cast<const char*>(raw));
    for (std::string_view cpu : {"llvmpipe", "softpipe", "swrast", "Software Rasterizer"})
        if (name.find(cpu) != std::string::npos) return name;
    return {};
}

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
    // An accelerated renderer on a CPU rasteriser (no GPU) draws on the CPU
    // as well, only slower than the software renderer presenting its surface
    // directly (720x1280: 285 against 116 ms to the first frame, 5.4 against
    // 0.3 ms for a bare present). $SDL_RENDER_DRIVER, when set, still decides.
    bool onCpuGl = false;
    if (renderer && !SDL_GetHint(SDL_HINT_RENDER_DRIVER)) {
        if (const std::string cpu = SoftwareGlName(renderer); !cpu.empty()) {
            onCpuGl = true;
            log::Info("render", "OpenGL here is a CPU rasteriser ({}); drawing in software", cpu);
            SDL_DestroyRenderer(renderer);
            renderer = nullptr;  // the window presents its surface directly (see Window)
        }
    }
    if (!renderer) {
        if (!options.software && !onCpuGl)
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
