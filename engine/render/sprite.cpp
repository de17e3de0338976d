/*
 * Builds sprites, each a rectangle of a texture with a pivot and a scale, and loads them by
 * resource path from a PNG and an optional JSON sidecar. Sprite::Load asks AssetCache, and the
 * AssetLoader below does the file work, reporting failure as null with an error text. Load turns
 * such a failure into a placeholder, so its callers get a sprite either way. The field parser at
 * the end leads JSON values to the same Load.
 */
#include "engine/render/sprite.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "engine/core/context.h"
#include "engine/core/log.h"
#include "engine/resources/json_text.h"
#include "engine/resources/record_type.h"
#include "engine/resources/resource_paths.h"

namespace engine {
namespace {

// What a sprite's sidecar file may set.
struct SpriteMeta {
    float pixelsPerUnit = Sprite::kDefaultPixelsPerUnit;
    Vec2 pivot{0.5f, 0.5f};

    static void Reflect(RecordType<SpriteMeta>& t) {
        t.Field("pixelsPerUnit", &SpriteMeta::pixelsPerUnit).Field("pivot", &SpriteMeta::pivot);
    }
};

// Paths whose failure was logged and that have not loaded since: one line
// per broken sprite, not one per use.
struct Reported {
    std::set<std::string, std::less<>> paths;
};

// The set lives in the current Context, so each Context logs a broken path for itself.
std::set<std::string, std::less<>>& ReportedFailures() {
    return Context::Current().Get<Reported>().paths;
}

std::string RootList() {
    std::string list;
    for (const auto& root : ResourcePaths::Roots())
        list += (list.empty() ? "" : ", ") + root.string();
    return list.empty() ? "no resource roots are set" : "looked in " + list;
}

// Without a sidecar, meta keeps its defaults and the result is true. A sidecar that exists but
// cannot be read, parsed or accepted returns false, which makes the whole sprite fail to load.
bool ReadSidecar(const std::string& path, SpriteMeta& meta, std::string& error) {
    const std::string sidecar = path + ".sprite";
    if (!ResourcePaths::Resolve(sidecar, ".json")) return true;  // optional
    nlohmann::json json;
    std::string file;
    if (!ReadJsonResource(sidecar, json, file, error)) return false;
    DataLoadContext ctx;
    std::string parseError;
    if (!FieldTraits<SpriteMeta>::Parse(json, meta, ctx, parseError)) {
        error = LocatedError(file, "", parseError);
        return false;
    }
    // Written as a negated comparison so that NaN is refused along with zero and negative values.
    if (!(meta.pixelsPerUnit > 0.0f)) {
        error = LocatedError(file, "/pixelsPerUnit",
                             "must be above 0, got " + std::to_string(meta.pixelsPerUnit));
        return false;
    }
    return true;
}

}  // namespace

// Replaces unusable arguments instead of failing: a null texture becomes the checker, and a scale
// that is not positive and finite becomes the default.
Sprite::Sprite(std::shared_ptr<Texture> texture, PixelRect rect, Vec2 pivot, float pixelsPerUnit,
               std::string name)
    : texture_(std::move(texture)),
      pivot_(pivot),
      pixelsPerUnit_(pixelsPerUnit > 0.0f && std::isfinite(pixelsPerUnit) ? pixelsPerUnit
                                                                          : kDefaultPixelsPerUnit),
      name_(std::move(name)) {
    if (!texture_) texture_ = Texture::Checker();
    const int w = texture_->width(), h = texture_->height();
    // A rectangle without area means the whole texture; the PixelRect{} passed by the functions
    // below relies on this.
    if (rect.width <= 0 || rect.height <= 0) rect = {0, 0, w, h};
    // Keep the rectangle inside the texture.
    rect.x = std::clamp(rect.x, 0, w - 1);
    rect.y = std::clamp(rect.y, 0, h - 1);
    // Uses the x already clamped above: in a texture 64 wide, x = 60 with width 10 keeps x and
    // cuts the width to 4.
    rect.width = std::clamp(rect.width, 1, w - rect.x);
    rect.height = std::clamp(rect.height, 1, h - rect.y);
    rect_ = rect;
    if (!std::isfinite(pivot_.x) || !std::isfinite(pivot_.y)) pivot_ = {0.5f, 0.5f};
}

std::shared_ptr<Sprite> Sprite::FromTexture(std::shared_ptr<Texture> texture, float pixelsPerUnit,
                                            Vec2 pivot) {
    // Read before the texture is moved into the constructor call, which would leave the pointer
    // null.
    std::string name = texture ? texture->name() : std::string();
    return std::make_shared<Sprite>(std::move(texture), PixelRect{}, pivot, pixelsPerUnit,
                                    std::move(name));
}

std::shared_ptr<Sprite> Sprite::Load(std::string_view path) {
    std::string error;
    if (std::shared_ptr<Sprite> sprite = AssetCache::Load<Sprite>(path, error)) {
        // A path that loads again is forgotten, so that a later failure is logged anew.
        if (auto it = ReportedFailures().find(path); it != ReportedFailures().end())
            ReportedFailures().erase(it);
        return sprite;
    }
    // Only the log line is limited to once; each failing call still returns a new placeholder,
    // named after the path.
    if (ReportedFailures().insert(std::string(path)).second)
        log::Error("render", "cannot load sprite \"{}\": {}; showing a placeholder", path, error);
    return Placeholder(std::string(path));
}

std::shared_ptr<Sprite> Sprite::Placeholder(std::string name) {
    // 8 checks a side at 8 pixels per unit: one world unit square.
    auto sprite = std::make_shared<Sprite>(Texture::Checker(), PixelRect{}, Vec2{0.5f, 0.5f}, 8.0f,
                                           std::move(name));
    sprite->placeholder_ = true;
    return sprite;
}

const std::shared_ptr<Sprite>& Sprite::WhiteSquare() {
    // Made on the first call and shared by all callers from then on.
    static const auto sprite = std::make_shared<Sprite>(Texture::White(), PixelRect{},
                                                        Vec2{0.5f, 0.5f}, 1.0f, "builtin:square");
    return sprite;
}

const std::shared_ptr<Sprite>& Sprite::WhiteCircle() {
    // Using the texture's width as pixels per unit makes the circle one world unit wide.
    static const auto sprite =
        std::make_shared<Sprite>(Texture::SoftCircle(), PixelRect{}, Vec2{0.5f, 0.5f},
                                 float(Texture::SoftCircle()->width()), "builtin:circle");
    return sprite;
}

Vec2 Sprite::size() const { return {rect_.width / pixelsPerUnit_, rect_.height / pixelsPerUnit_}; }

// Places the pivot at the local origin, with y up. A 100x50 pixel rectangle at 100 pixels per unit
// with pivot (0.5, 0) gives left -0.5, right 0.5, bottom 0, top 0.5.
void Sprite::LocalBounds(float& left, float& bottom, float& right, float& top) const {
    const Vec2 s = size();
    left = -pivot_.x * s.x;
    right = (1.0f - pivot_.x) * s.x;
    bottom = -pivot_.y * s.y;
    top = (1.0f - pivot_.y) * s.y;
}

UvRect Sprite::uv() const {
    const float w = float(texture_->width()), h = float(texture_->height());
    // Dividing by the float size avoids integer division: x = 32 and width 16 in a texture 64 wide
    // give u from 0.5 to 0.75.
    return {rect_.x / w, rect_.y / h, (rect_.x + rect_.width) / w, (rect_.y + rect_.height) / h};
}

std::shared_ptr<Sprite> AssetLoader<Sprite>::Load(const std::string& path, std::string& error) {
    const auto file = ResourcePaths::Resolve(path, ".png");
    if (!file) {
        error = "no file " + path + ".png (" + RootList() + ")";
        return nullptr;
    }
    Image image;
    if (!LoadImageFile(*file, image, error)) return nullptr;
    SpriteMeta meta;
    // Comes before the texture is created, so a bad sidecar ends the load without making one.
    if (!ReadSidecar(path, meta, error)) return nullptr;
    auto texture = Texture::Create(std::move(image), TextureFilter::Linear, path);
    if (!texture) {
        error = "the image is not usable as a texture";
        return nullptr;
    }
    return std::make_shared<Sprite>(std::move(texture), PixelRect{}, meta.pivot, meta.pixelsPerUnit,
                                    path);
}

bool FieldTraits<std::shared_ptr<Sprite>>::Parse(const nlohmann::json& v,
                                                 std::shared_ptr<Sprite>& out, LoadContext&,
                                                 std::string& error) {
    // Null is a valid value and clears the field, unlike the failures below, which leave `out` as
    // it was.
    if (v.is_null()) {
        out.reset();
        return true;
    }
    if (!v.is_string()) {
        error = ExpectedButGot("a sprite resource path or null", v);
        return false;
    }
    const auto& path = v.get_ref<const std::string&>();
    if (!ResourcePaths::IsSafe(path)) {
        error =
            "sprite path \"" + path + "\" is not a safe resource path (relative, without \"..\")";
        return false;
    }
    // A missing or broken file is not a parse error: Load logs it and `out` receives the
    // placeholder.
    out = Sprite::Load(path);
    return true;
}

}  // namespace engine
