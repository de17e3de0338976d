// Texture: an image the renderers can draw from. The pixels stay on the CPU
// side; each Renderer uploads a texture the first time it draws it and drops
// its copy once the Texture is gone, so one Texture serves every back end.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/render/image.h"

namespace engine {

/// How a texture is sampled when drawn larger or smaller than its pixels.
enum class TextureFilter { Linear = 0, Point = 1 };

class Texture : public std::enable_shared_from_this<Texture> {
public:
    /// A texture of `image`; null (after logging an error naming `name`)
    /// when the image is not valid().
    static std::shared_ptr<Texture> Create(Image image,
                                           TextureFilter filter = TextureFilter::Linear,
                                           std::string name = {});

    /// 1x1 opaque white, for untextured quads that want a texture anyway.
    static const std::shared_ptr<Texture>& White();
    /// 64x64 white disc with a soft edge (the default look of round particles).
    static const std::shared_ptr<Texture>& SoftCircle();
    /// Magenta and dark grey checks, point-sampled: stands in for a missing picture.
    static const std::shared_ptr<Texture>& Checker();

    int width() const { return image_.width; }
    int height() const { return image_.height; }
    const Image& image() const { return image_; }
    TextureFilter filter() const { return filter_; }
    /// Where the pixels came from (a resource path or a built-in name), for messages.
    const std::string& name() const { return name_; }
    /// Unique for the life of the process; renderers key their uploads by it.
    uint64_t id() const { return id_; }

    /// Shared, never copied: renderers key their uploads by identity.
    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;

private:
    Texture(Image image, TextureFilter filter, std::string name);

    Image image_;
    TextureFilter filter_;
    std::string name_;
    uint64_t id_;
};

}  // namespace engine
