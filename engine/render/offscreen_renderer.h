// OffscreenRenderer: draws into an RGBA image in memory, with no display.
// Used for screenshots and image tests. It is SDL's software renderer on a
// memory surface: the same draw path as the window back end (SDL_Renderer
// and SDL_RenderGeometry), so what it shows is what a window shows, and it
// needs no video driver. Textures are sampled nearest-pixel.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "engine/render/image.h"
#include "engine/render/renderer.h"

namespace engine {

class OffscreenRenderer : public Renderer {
public:
    /// An offscreen target of `width` x `height` pixels (1..kMaxImageSide);
    /// null with `error` when it cannot be made.
    static std::unique_ptr<OffscreenRenderer> Create(int width, int height, std::string& error);

    std::string_view backendName() const override { return "offscreen"; }

    /// A copy of the picture as it is now (after EndFrame: the whole frame).
    virtual Image ReadImage() const = 0;
    /// Writes the picture as a PNG; false with a message naming the file.
    bool SavePng(const std::filesystem::path& file, std::string& error) const;
};

}  // namespace engine
