// Sprite: a picture to draw, cut from a texture, with its pivot and scale.
//
// Loaded by resource path: "Sprites/character_head" reads
// Sprites/character_head.png from the resource roots (ResourcePaths). An
// optional sidecar Sprites/character_head.sprite.json sets
//   {"pixelsPerUnit": 100, "pivot": [0.5, 0.9]}
// Pixels per unit: the art is drawn for a 1080x1920 display at 100 pixels
// per world unit (see art/README.md), so a 120-pixel head is 1.2 units.
// Pivot: 0..1 over the picture, (0, 0) bottom-left; the object's position
// sits on it. Main thread only.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "engine/core/math.h"
#include "engine/render/renderer.h"
#include "engine/render/texture.h"
#include "engine/resources/asset_cache.h"
#include "engine/resources/field_traits.h"

namespace engine {

class Sprite {
public:
    /// Pixels per world unit when a sprite does not say otherwise.
    static constexpr float kDefaultPixelsPerUnit = 100.0f;

    /// A sprite showing `rect` of `texture` (the whole texture if the rect
    /// is empty); pixelsPerUnit must be positive (else the default is used).
    Sprite(std::shared_ptr<Texture> texture, PixelRect rect, Vec2 pivot, float pixelsPerUnit,
           std::string name = {});

    /// A sprite of the whole texture.
    static std::shared_ptr<Sprite> FromTexture(std::shared_ptr<Texture> texture,
                                               float pixelsPerUnit = kDefaultPixelsPerUnit,
                                               Vec2 pivot = {0.5f, 0.5f});
    /// The sprite at resource path `path`, shared through the asset cache.
    /// When it cannot be loaded an error naming the path is logged (once
    /// while it keeps failing) and a placeholder is returned: never null.
    static std::shared_ptr<Sprite> Load(std::string_view path);
    /// A visible stand-in (magenta checks, one unit square) named `name`.
    static std::shared_ptr<Sprite> Placeholder(std::string name);
    /// Built-in white pictures, 1 unit across: a square and a soft-edged disc.
    static const std::shared_ptr<Sprite>& WhiteSquare();
    static const std::shared_ptr<Sprite>& WhiteCircle();

    const std::shared_ptr<Texture>& texture() const { return texture_; }
    PixelRect rect() const { return rect_; }
    Vec2 pivot() const { return pivot_; }
    float pixelsPerUnit() const { return pixelsPerUnit_; }
    /// Width and height in world units (pixels / pixelsPerUnit).
    Vec2 size() const;
    /// The picture's rectangle in local units around the pivot: left, bottom, right, top.
    void LocalBounds(float& left, float& bottom, float& right, float& top) const;
    /// Texture coordinates of rect().
    UvRect uv() const;
    /// Resource path or built-in name.
    const std::string& name() const { return name_; }
    /// True for the stand-in of a sprite that failed to load.
    bool isPlaceholder() const { return placeholder_; }

private:
    std::shared_ptr<Texture> texture_;
    PixelRect rect_;
    Vec2 pivot_;
    float pixelsPerUnit_;
    std::string name_;
    bool placeholder_ = false;
};

/// Strict loader for the asset cache: null with a reason when the PNG or its
/// sidecar is missing or bad. Game code uses Sprite::Load, which falls back
/// to a placeholder.
template <>
struct AssetLoader<Sprite> {
    /// The sprite at `path` (PNG and optional sidecar), or null with `error`.
    static std::shared_ptr<Sprite> Load(const std::string& path, std::string& error);
};

/// Sprite fields in templates: a resource path string or null. A path that
/// cannot be loaded logs an error and sets a placeholder (play goes on);
/// a value of another kind is refused.
template <>
struct FieldTraits<std::shared_ptr<Sprite>> {
    /// Reads a path (loading it, placeholder on failure) or null; false for other kinds.
    static bool Parse(const nlohmann::json& v, std::shared_ptr<Sprite>& out, LoadContext& ctx,
                      std::string& error);
};

}  // namespace engine
