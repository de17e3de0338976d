// NullRenderer: the headless back end. Accepts every call and draws
// nothing; the render system skips preparing draws for it.
#pragma once

#include "engine/render/renderer.h"

namespace engine {

class NullRenderer final : public Renderer {
public:
    /// Reports an output of `width` x `height` pixels (the Screen's by default).
    NullRenderer(int width = 0, int height = 0);

    int width() const override { return width_; }
    int height() const override { return height_; }
    std::string_view backendName() const override { return "null"; }
    bool drawsNothing() const override { return true; }

protected:
    void OnBeginFrame(Color) override {}
    void OnEndFrame(RenderStats&) override {}
    TextureHandle Upload(const Image&, TextureFilter, std::string&) override {
        return ++lastHandle_;
    }
    void Release(TextureHandle) override {}
    void Submit(std::span<const Vertex>, std::span<const uint32_t>, TextureHandle, const Affine2D&,
                RenderStats&) override {}

private:
    int width_;
    int height_;
    TextureHandle lastHandle_ = 0;
};

}  // namespace engine
