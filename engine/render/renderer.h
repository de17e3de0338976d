// Renderer: the drawing back end under the render system and the UI.
//
// A frame is BeginFrame(clear colour), any number of draws, EndFrame (which
// presents on a window). Draws pass through the current view matrix, which
// maps world units to output pixels (origin top-left, y down); the render
// system sets it from the camera, and an overlay that draws in pixels sets
// the identity. Quads and triangle lists may be textured; vertices carry a
// colour that multiplies the texture (or is the colour, untextured).
// Blending is straight alpha ("source over").
//
// Textures are engine Textures (CPU pixels). A renderer uploads one on its
// first draw and keeps the upload while the Texture lives; uploads of
// textures that are gone are released every few seconds of frames and by
// ReleaseUnusedTextures.
//
// Back ends: SDL on a window (sdl_backend.h, made by engine/platform),
// offscreen into an image (offscreen_renderer.h), null (null_renderer.h).
// Main thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>

#include "engine/core/math.h"
#include "engine/render/image.h"
#include "engine/render/texture.h"

namespace engine {

/// One corner of a triangle: position (world units, or pixels under an
/// identity view), colour, and texture coordinates (0..1, v down).
struct Vertex {
    Vec2 position;
    Color32 color;
    Vec2 uv;
};

/// Part of a texture, in 0..1 coordinates with v = 0 at the top row.
struct UvRect {
    float u0 = 0.0f, v0 = 0.0f, u1 = 1.0f, v1 = 1.0f;
};

/// A textured (or plain) rectangle placed by an affine transform.
struct QuadDraw {
    /// Null draws a plain rectangle of `color`.
    const Texture* texture = nullptr;
    /// Local to world (a sprite's object transform).
    Affine2D transform;
    /// The rectangle in local units (y up): left, bottom, right, top.
    float left = -0.5f, bottom = -0.5f, right = 0.5f, top = 0.5f;
    UvRect uv;
    Color color = Color::White();
    /// Mirror the picture inside the rectangle.
    bool flipX = false;
    bool flipY = false;
};

/// Work done in one frame, for benchmarks and tests.
struct RenderStats {
    /// Batches handed to the back end (one per run of draws with the same texture).
    int drawCalls = 0;
    int triangles = 0;
    int vertices = 0;
    /// Textures uploaded during the frame.
    int textureUploads = 0;
};

/// A rectangle of pixels (of a texture, or of the output), origin top-left.
struct PixelRect {
    int x = 0, y = 0, width = 0, height = 0;
};

/// A back end's texture, 0 meaning none.
using TextureHandle = std::uintptr_t;

class Renderer {
public:
    /// Back ends release their uploads in their own destructor (ReleaseAllTextures).
    Renderer() = default;
    virtual ~Renderer() = default;
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    /// Size of the output in pixels.
    virtual int width() const = 0;
    virtual int height() const = 0;
    /// "sdl", "offscreen" or "null", for logs.
    virtual std::string_view backendName() const = 0;
    /// True for the null back end: callers may skip preparing draws.
    virtual bool drawsNothing() const { return false; }

    /// Starts a frame by filling the output with `clear`; resets the view to identity.
    void BeginFrame(Color clear);
    /// Finishes the frame (flushes, presents on a window). stats() then reports it.
    void EndFrame();
    bool inFrame() const { return inFrame_; }

    /// Matrix from draw coordinates to output pixels for the following draws.
    void SetView(const Affine2D& worldToPixels) { view_ = worldToPixels; }
    const Affine2D& view() const { return view_; }

    /// Draws a rectangle (two triangles). Only between BeginFrame and EndFrame.
    void DrawQuad(const QuadDraw& quad);
    /// Draws `indices.size() / 3` triangles of `vertices`, placed by `model`
    /// then the view. Indices out of range drop the whole call with an error.
    void DrawTriangles(std::span<const Vertex> vertices, std::span<const uint32_t> indices,
                       const Texture* texture = nullptr, const Affine2D& model = {});

    /// Following draws only change pixels inside `clip` (null: the whole
    /// output), as a panel with scrolled contents needs. Reset by BeginFrame.
    void SetClip(const PixelRect* clip);

    /// The upload of `texture` for this renderer, made on first use; 0 if the
    /// back end refused it (logged once).
    TextureHandle TextureFor(const Texture& texture);
    /// Releases the uploads of textures that no longer exist; returns how many.
    size_t ReleaseUnusedTextures();
    /// Number of textures currently uploaded.
    size_t uploadedTextureCount() const { return uploads_.size(); }

    /// Counts of the last finished frame.
    const RenderStats& stats() const { return lastStats_; }

protected:
    /// Back-end work of BeginFrame: clear the output.
    virtual void OnBeginFrame(Color clear) = 0;
    /// Back-end work of EndFrame: flush (counting into `stats`) and present.
    virtual void OnEndFrame(RenderStats& stats) = 0;
    /// Makes a back-end copy of `image`; 0 with `error` on failure.
    virtual TextureHandle Upload(const Image& image, TextureFilter filter, std::string& error) = 0;
    virtual void Release(TextureHandle texture) = 0;
    /// Back-end work of SetClip; draws already submitted keep the old clip.
    /// Back ends that cannot clip draw everything.
    virtual void OnClip(const PixelRect* /*clip*/, RenderStats& /*stats*/) {}
    /// Draws triangles whose positions `toPixels` maps to output pixels.
    /// Indices are already checked. The back end adds to `stats`.
    virtual void Submit(std::span<const Vertex> vertices, std::span<const uint32_t> indices,
                        TextureHandle texture, const Affine2D& toPixels, RenderStats& stats) = 0;
    /// Releases every upload; back ends call it from their destructor while
    /// they can still release.
    void ReleaseAllTextures();

private:
    struct UploadEntry {
        std::weak_ptr<const Texture> source;
        TextureHandle handle = 0;
    };

    std::unordered_map<uint64_t, UploadEntry> uploads_;
    Affine2D view_;
    RenderStats stats_;
    RenderStats lastStats_;
    int framesSincePurge_ = 0;
    bool inFrame_ = false;
};

}  // namespace engine
