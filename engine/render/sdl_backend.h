// The SDL window back end, for engine/platform: the platform layer opens
// the window and hands it (or an SDL renderer it made) to one of these
// factories. Nothing else needs this header; it names SDL types only as
// incomplete declarations.
#pragma once

#include <memory>
#include <string>

#include "engine/render/renderer.h"

struct SDL_Renderer;
struct SDL_Window;

namespace engine {

struct SdlRendererOptions {
    /// Use SDL's software renderer even when a GPU one exists.
    bool software = false;
    /// Wait for the display's refresh when presenting.
    bool vsync = true;
};

/// Makes an SDL renderer for `window` (accelerated, falling back to
/// software) and a Renderer on it that owns it. Null with `error` on failure.
std::unique_ptr<Renderer> CreateSdlRenderer(SDL_Window* window, const SdlRendererOptions& options,
                                            std::string& error);
/// A Renderer drawing with `renderer`, which the caller keeps and destroys
/// after the returned object.
std::unique_ptr<Renderer> WrapSdlRenderer(SDL_Renderer* renderer);

}  // namespace engine
