#include "engine/platform/window.h"

#include <SDL.h>

#include <filesystem>
#include <string_view>

#include "engine/core/log.h"
#include "engine/platform/input.h"
#include "engine/render/camera.h"
#include "engine/render/sdl_backend.h"

namespace engine {

namespace {

// Linux: without a DRI render node there is no GPU to draw with, and OpenGL
// can only be one of Mesa's CPU rasterisers. Finding that out by making a
// GL renderer first costs about as much again as the whole start (360
// against 190 ms to the first frame), so the software renderer is taken
// straight away. Elsewhere the GL renderer is tried and checked.
bool NoGpuDevice() {
#ifdef __linux__
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator("/dev/dri", ec))
        if (entry.path().filename().string().rfind("renderD", 0) == 0) return false;
    return true;
#else
    return false;
#endif
}

// SDL falls back to drivers that draw nowhere when no display exists; a
// window on those would run unseen. They count only when asked for by name.
bool IsInvisibleDriver(const char* name) {
    if (!name) return true;
    std::string_view n(name);
    return n == "offscreen" || n == "dummy" || n == "evdev";
}

// Video started by StartVideo for the window Open makes next.
struct StartedVideo {
    bool held = false;
    bool software = false;
};

StartedVideo& Started() {
    static StartedVideo started;
    return started;
}

// The hints a window needs, set once video runs (SDL reads them when the
// window and its surface are made); true when the window will draw with the
// software renderer.
bool SetWindowHints(const WindowOptions& options) {
    // Touch and mouse arrive as separate events; we merge them ourselves.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    // The software renderer draws into the window's surface; SDL would then
    // upload that surface to an accelerated texture to present it, which on
    // a software GL (no GPU) costs far more than the drawing (5.4 ms against
    // 0.3 ms for a 720x1280 present). Present the surface directly;
    // $SDL_FRAMEBUFFER_ACCELERATION still decides when set. Only a window's
    // surface reads this hint, so an accelerated renderer is unaffected; it
    // is set here for every window, not later by a renderer that falls back
    // to software (its GL found on the CPU), because SDL's hints are not safe
    // to change while another thread reads them.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    // $SDL_RENDER_DRIVER, when set, still chooses the renderer.
    bool software = options.softwareRenderer;
    if (!software && !SDL_GetHint(SDL_HINT_RENDER_DRIVER) && NoGpuDevice()) {
        software = true;
        log::Info("render", "no GPU device (no render node in /dev/dri); drawing in software");
    }
    return software;
}

}  // namespace

bool Window::StartVideo(const WindowOptions& options, std::string& reason) {
    StartedVideo& started = Started();
    if (started.held) return true;
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        reason = SDL_GetError();
        return false;
    }
    const char* driver = SDL_GetCurrentVideoDriver();
    const char* requested = SDL_getenv("SDL_VIDEODRIVER");
    if (IsInvisibleDriver(driver) &&
        !(requested && driver && std::string_view(requested) == driver)) {
        reason = std::string("only the \"") + (driver ? driver : "none") +
                 "\" video driver is available";
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        return false;
    }
    // Kept for Open: connecting to the display again would cost as much
    // as the first time.
    started = {true, SetWindowHints(options)};
    return true;
}

std::unique_ptr<Window> Window::Open(const WindowOptions& options, std::string& error) {
    std::unique_ptr<Window> w(new Window());
    StartedVideo& started = Started();
    bool software = started.software;
    if (!started.held) {
        if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
            error = std::string("cannot start video: ") + SDL_GetError();
            return nullptr;
        }
        software = SetWindowHints(options);
    }
    started = {};
    w->sdlStarted_ = true;
    Uint32 flags = SDL_WINDOW_SHOWN | SDL_WINDOW_ALLOW_HIGHDPI;
    if (options.resizable) flags |= SDL_WINDOW_RESIZABLE;
    w->window_ = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED,
                                  SDL_WINDOWPOS_CENTERED, options.width, options.height, flags);
    if (!w->window_) {
        error = std::string("cannot open a window: ") + SDL_GetError();
        return nullptr;
    }
    SdlRendererOptions ro;
    ro.software = software;
    // The frame cap is ours (a real sleep); vsync would double-wait.
    ro.vsync = false;
    w->renderer_ = CreateSdlRenderer(w->window_, ro, error);
    if (!w->renderer_) return nullptr;
    int pw = 0, ph = 0;
    SDL_GetRendererOutputSize(SDL_GetRenderer(w->window_), &pw, &ph);
    w->HandleResize(pw > 0 ? pw : options.width, ph > 0 ? ph : options.height);
    log::Info("platform", "Window {}x{} ({} renderer)", w->width_, w->height_,
              w->renderer_->backendName());
    return w;
}

Window::~Window() {
    renderer_.reset();
    if (window_) SDL_DestroyWindow(window_);
    if (sdlStarted_) SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

std::unique_ptr<Renderer> Window::TakeRenderer() { return std::move(renderer_); }

void Window::HandleResize(int w, int h) {
    width_ = w;
    height_ = h;
    Screen::SetSize(w, h);
}

bool Window::PumpEvents(Input& input) {
    SDL_Event e;
    // Mouse coordinates are in window points; the renderer may have more
    // pixels (high-DPI), so scale them to output pixels.
    int winW = 1, winH = 1;
    SDL_GetWindowSize(window_, &winW, &winH);
    float sx = winW > 0 ? static_cast<float>(width_) / static_cast<float>(winW) : 1.0f;
    float sy = winH > 0 ? static_cast<float>(height_) / static_cast<float>(winH) : 1.0f;
    while (SDL_PollEvent(&e)) {
        const bool filtered = filter_ && filter_(e);
        if (filtered && e.type != SDL_QUIT && e.type != SDL_WINDOWEVENT) continue;
        switch (e.type) {
            case SDL_QUIT:
                quit_ = true;
                break;
            case SDL_WINDOWEVENT:
                if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
                    int pw = 0, ph = 0;
                    SDL_GetRendererOutputSize(SDL_GetRenderer(window_), &pw, &ph);
                    HandleResize(pw, ph);
                }
                break;
            case SDL_MOUSEBUTTONDOWN:
                if (e.button.button == SDL_BUTTON_LEFT && e.button.which != SDL_TOUCH_MOUSEID)
                    input.QueuePress({e.button.x * sx, e.button.y * sy});
                break;
            case SDL_MOUSEBUTTONUP:
                if (e.button.button == SDL_BUTTON_LEFT && e.button.which != SDL_TOUCH_MOUSEID)
                    input.QueueRelease({e.button.x * sx, e.button.y * sy});
                break;
            case SDL_MOUSEMOTION:
                if (e.motion.which != SDL_TOUCH_MOUSEID)
                    input.QueueMove({e.motion.x * sx, e.motion.y * sy});
                break;
            case SDL_FINGERDOWN:
                // One finger drives the pointer; later fingers are ignored.
                if (fingerId_ < 0) {
                    fingerId_ = static_cast<long long>(e.tfinger.fingerId);
                    input.QueuePress({e.tfinger.x * static_cast<float>(width_),
                                      e.tfinger.y * static_cast<float>(height_)});
                }
                break;
            case SDL_FINGERMOTION:
                if (static_cast<long long>(e.tfinger.fingerId) == fingerId_)
                    input.QueueMove({e.tfinger.x * static_cast<float>(width_),
                                     e.tfinger.y * static_cast<float>(height_)});
                break;
            case SDL_FINGERUP:
                if (static_cast<long long>(e.tfinger.fingerId) == fingerId_) {
                    fingerId_ = -1;
                    input.QueueRelease({e.tfinger.x * static_cast<float>(width_),
                                        e.tfinger.y * static_cast<float>(height_)});
                }
                break;
            default:
                break;
        }
    }
    return !quit_;
}

bool Window::WaitForEvent(int timeoutMs) { return SDL_WaitEventTimeout(nullptr, timeoutMs) == 1; }

}  // namespace engine
