// The game window: an SDL window with an SDL renderer, and the event pump
// that feeds the pointer (mouse or first finger) into Input and the window
// size into Screen. Only this module and engine/render see SDL.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "engine/render/renderer.h"

struct SDL_Window;
union SDL_Event;

namespace engine {

class Input;

struct WindowOptions {
    std::string title = "Inkway";
    /// Client size in pixels (portrait by default).
    int width = 540;
    int height = 960;
    bool resizable = true;
    /// Force SDL's software renderer.
    bool softwareRenderer = false;
};

class Window {
public:
    /// Starts SDL's video for a window like `options` and checks that the
    /// player could see it: false with `reason` when no display, or only a
    /// driver drawing nowhere, is there. Video stays started for the Open
    /// that follows, so the window costs one display connection.
    static bool StartVideo(const WindowOptions& options, std::string& reason);
    /// Opens the window (starting video first unless StartVideo did), or
    /// returns null with `error`.
    static std::unique_ptr<Window> Open(const WindowOptions& options, std::string& error);
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    /// Hands the renderer to its new owner (the render system). Once only.
    std::unique_ptr<Renderer> TakeRenderer();

    /// Reads pending events into `input`; returns false once the user asked
    /// to close the window.
    bool PumpEvents(Input& input);
    /// Sees every event first; when it returns true the event goes no
    /// further (a tool panel under the mouse keeps the click from the game).
    /// Window events (resize, close) are handled whatever it answers.
    using EventFilter = std::function<bool(const SDL_Event& event)>;
    void SetEventFilter(EventFilter filter) { filter_ = std::move(filter); }
    /// The SDL window, for back ends that drive one (engine/tool_ui).
    SDL_Window* sdlWindow() const { return window_; }
    /// Sleeps until an event arrives or `timeoutMs` passes (for idle frames);
    /// true when an event is waiting.
    bool WaitForEvent(int timeoutMs);

    int width() const { return width_; }
    int height() const { return height_; }

private:
    Window() = default;
    void HandleResize(int w, int h);

    SDL_Window* window_ = nullptr;
    std::unique_ptr<Renderer> renderer_;
    int width_ = 0, height_ = 0;
    EventFilter filter_;
    long long fingerId_ = -1;  // the one finger that drives the pointer
    bool quit_ = false;
    bool sdlStarted_ = false;
};

}  // namespace engine
