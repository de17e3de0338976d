/*
 * Turns draw requests into vertices, indices and a matrix for the back end, and keeps one upload
 * per texture id. Between BeginFrame and EndFrame, both draw calls look up their texture through
 * TextureFor and pass the product of view and model matrix to the virtual Submit. Counts gather in
 * stats_ during the frame and are copied to lastStats_ at its end, so stats() does not change
 * halfway through a frame.
 */
#include "engine/render/renderer.h"

#include <array>
#include <vector>

#include "engine/core/log.h"

namespace engine {
namespace {

// Uploads of textures that are gone are looked for this often.
constexpr int kFramesBetweenPurges = 300;

constexpr std::array<uint32_t, 6> kQuadIndices = {0, 1, 2, 0, 2, 3};

}  // namespace

void Renderer::BeginFrame(Color clear) {
    // A frame left open is finished first, so its counts reach lastStats_ before stats_ is cleared
    // below.
    if (inFrame_) EndFrame();
    inFrame_ = true;
    stats_ = {};
    view_ = {};
    if (++framesSincePurge_ >= kFramesBetweenPurges) {
        framesSincePurge_ = 0;
        ReleaseUnusedTextures();
    }
    OnBeginFrame(clear);
}

void Renderer::EndFrame() {
    if (!inFrame_) return;
    OnEndFrame(stats_);
    inFrame_ = false;
    // Copied after OnEndFrame, because the back end's last flush still adds to stats_.
    lastStats_ = stats_;
}

void Renderer::DrawQuad(const QuadDraw& quad) {
    if (!inFrame_ || drawsNothing()) return;
    float u0 = quad.uv.u0, u1 = quad.uv.u1, v0 = quad.uv.v0, v1 = quad.uv.v1;
    // Flipping swaps texture coordinates and leaves the corners alone: with u from 0 to 0.5, the
    // left corners get 0.5 and the right ones 0.
    if (quad.flipX) std::swap(u0, u1);
    if (quad.flipY) std::swap(v0, v1);
    const Color32 c = Color32::From(quad.color);
    // Local y is up, texture v is down: the top edge takes v0.
    const std::array<Vertex, 4> corners = {
        Vertex{{quad.left, quad.top}, c, {u0, v0}},
        Vertex{{quad.right, quad.top}, c, {u1, v0}},
        Vertex{{quad.right, quad.bottom}, c, {u1, v1}},
        Vertex{{quad.left, quad.bottom}, c, {u0, v1}},
    };
    const TextureHandle texture = quad.texture ? TextureFor(*quad.texture) : 0;
    Submit(corners, kQuadIndices, texture, view_ * quad.transform, stats_);
}

void Renderer::DrawTriangles(std::span<const Vertex> vertices, std::span<const uint32_t> indices,
                             const Texture* texture, const Affine2D& model) {
    if (!inFrame_ || drawsNothing() || indices.empty()) return;
    if (indices.size() % 3 != 0) {
        log::Error("render",
                   "DrawTriangles: {} indices is not a whole number of triangles; nothing drawn",
                   indices.size());
        return;
    }
    // All indices are checked before Submit, since back ends rely on it and a bad one must not
    // leave half the triangles drawn.
    for (uint32_t i : indices)
        if (i >= vertices.size()) {
            log::Error("render",
                       "DrawTriangles: index {} is outside the {} vertices; nothing drawn", i,
                       vertices.size());
            return;
        }
    const TextureHandle handle = texture ? TextureFor(*texture) : 0;
    Submit(vertices, indices, handle, view_ * model, stats_);
}

void Renderer::SetClip(const PixelRect* clip) {
    if (inFrame_) OnClip(clip, stats_);
}

TextureHandle Renderer::TextureFor(const Texture& texture) {
    auto it = uploads_.find(texture.id());
    // The handle found may be 0, for a texture refused earlier; it is not tried again while the
    // entry stays.
    if (it != uploads_.end()) return it->second.handle;
    std::string error;
    const TextureHandle handle = Upload(texture.image(), texture.filter(), error);
    if (!handle)
        log::Error("render",
                   "{} renderer cannot upload texture \"{}\" ({}x{}): {}; drawn untextured",
                   backendName(), texture.name(), texture.width(), texture.height(), error);
    else
        ++stats_.textureUploads;
    // A refused texture is remembered too, so it is reported once.
    uploads_.emplace(texture.id(), UploadEntry{texture.weak_from_this(), handle});
    return handle;
}

size_t Renderer::ReleaseUnusedTextures() {
    size_t released = 0;
    for (auto it = uploads_.begin(); it != uploads_.end();) {
        if (it->second.source.expired()) {
            // Entries of refused textures hold 0: there is nothing to release, but they are erased
            // and counted as well.
            if (it->second.handle) Release(it->second.handle);
            it = uploads_.erase(it);
            ++released;
        } else {
            ++it;
        }
    }
    return released;
}

// Must run before ~Renderer, where the back end's override of Release can no longer be called.
void Renderer::ReleaseAllTextures() {
    for (auto& [id, entry] : uploads_)
        if (entry.handle) Release(entry.handle);
    uploads_.clear();
}

}  // namespace engine
