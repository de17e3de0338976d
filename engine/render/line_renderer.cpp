/*
 * Turns a list of points and their looks into triangles on demand and hands them to the renderer.
 * The setters only store a value and mark the mesh dirty; Mesh does the work later, so many
 * changes between two draws cost one rebuild. Draw works out how wide one pixel is in the mesh's
 * own units and passes that on as the feather. A rebuild therefore happens when the line was
 * changed or when the pixel size has moved past the tolerance.
 */
#include "engine/render/line_renderer.h"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/render/renderer.h"
#include "engine/resources/type_registry.h"

namespace engine {
namespace {

// The edge smoothing is rebuilt when the pixel size changes by more than this fraction.
constexpr float kFeatherTolerance = 0.02f;

}  // namespace

void LineRenderer::Reflect(ComponentType<LineRenderer>& type) {
    // "width" comes before the end widths and the gradient before the end
    // colours, so the specific fields win when a template gives both.
    type.Inherit<Renderable>()
        .Field("positions", &LineRenderer::positions_)
        .Field("useWorldSpace", &LineRenderer::useWorldSpace_)
        .Setter<float>(
            "width",
            [](LineRenderer& line, const nlohmann::json& v, LoadContext& ctx, std::string& error) {
                // Parsed into a local first, so a bad value leaves both widths as they were.
                float width = 0.0f;
                if (!FieldTraits<float>::Parse(v, width, ctx, error)) return false;
                line.SetWidth(width);
                return true;
            })
        .Field("startWidth", &LineRenderer::startWidth_)
        .Field("endWidth", &LineRenderer::endWidth_)
        .Field("colorGradient", &LineRenderer::colorGradient_)
        .Setter<Color>(
            "startColor",
            [](LineRenderer& line, const nlohmann::json& v, LoadContext& ctx, std::string& error) {
                // SetStartColor keeps the current end colour, so a template may give one end or
                // both. After a red-green-blue gradient, a white startColor leaves white to blue:
                // the middle keys are gone.
                Color c;
                if (!FieldTraits<Color>::Parse(v, c, ctx, error)) return false;
                line.SetStartColor(c);
                return true;
            })
        .Setter<Color>(
            "endColor",
            [](LineRenderer& line, const nlohmann::json& v, LoadContext& ctx, std::string& error) {
                Color c;
                if (!FieldTraits<Color>::Parse(v, c, ctx, error)) return false;
                line.SetEndColor(c);
                return true;
            })
        .Field("materialColor", &LineRenderer::materialColor_);
}

// An unchanged count returns before Touch and so costs no rebuild; this includes a negative count
// on an empty line, which becomes 0 first.
void LineRenderer::SetPositionCount(int count) {
    if (count < 0) {
        log::Error("render", "LineRenderer on \"{}\": position count {} is negative; set to 0",
                   gameObject() ? gameObject()->name() : "", count);
        count = 0;
    }
    if (count == positionCount()) return;
    positions_.resize(static_cast<size_t>(count));
    Touch();
}

// Moving a point to where it already is keeps the mesh, so callers may set the same position every
// frame. On an empty line every index is refused, and the message shows the range as 0..-1.
void LineRenderer::SetPosition(int index, Vec3 position) {
    if (index < 0 || index >= positionCount()) {
        log::Error("render",
                   "LineRenderer on \"{}\": SetPosition index {} is outside 0..{}; ignored",
                   gameObject() ? gameObject()->name() : "", index, positionCount() - 1);
        return;
    }
    if (positions_[size_t(index)] == position) return;
    positions_[size_t(index)] = position;
    Touch();
}

Vec3 LineRenderer::GetPosition(int index) const {
    if (index < 0 || index >= positionCount()) {
        log::Error("render", "LineRenderer on \"{}\": GetPosition index {} is outside 0..{}",
                   gameObject() ? gameObject()->name() : "", index, positionCount() - 1);
        return {};
    }
    return positions_[size_t(index)];
}

// Marks the mesh dirty without comparing, even for equal points. The span must not view this
// line's own list, because assign may not read from the vector it overwrites.
void LineRenderer::SetPositions(std::span<const Vec3> positions) {
    positions_.assign(positions.begin(), positions.end());
    Touch();
}

void LineRenderer::SetUseWorldSpace(bool world) {
    if (world == useWorldSpace_) return;
    useWorldSpace_ = world;
    Touch();
}

void LineRenderer::SetStartWidth(float width) {
    startWidth_ = width;
    Touch();
}

void LineRenderer::SetEndWidth(float width) {
    endWidth_ = width;
    Touch();
}

void LineRenderer::SetWidth(float width) {
    startWidth_ = endWidth_ = width;
    Touch();
}

void LineRenderer::SetColorGradient(Gradient gradient) {
    colorGradient_ = std::move(gradient);
    Touch();
}

// The other end's colour is read from the old gradient before that is replaced; keys between the
// ends are lost.
void LineRenderer::SetStartColor(Color color) {
    SetColorGradient(Gradient::TwoColor(color, endColor()));
}
void LineRenderer::SetEndColor(Color color) {
    SetColorGradient(Gradient::TwoColor(startColor(), color));
}

void LineRenderer::SetMaterialColor(Color color) {
    if (color == materialColor_) return;
    materialColor_ = color;
    Touch();
}

const LineMesh& LineRenderer::Mesh(float feather) {
    // The change is measured against the larger of the two feathers. With a mesh built at 0.0100,
    // a request for 0.0101 differs by 0.0001, under the limit of about 0.0002, and keeps it;
    // 0.0103 rebuilds.
    const bool featherChanged =
        (feather > 0.0f) != (meshFeather_ > 0.0f) ||
        std::fabs(feather - meshFeather_) > kFeatherTolerance * std::max(feather, meshFeather_);
    if (dirty_ || featherChanged) {
        // The scratch list is a member so that its memory is reused between rebuilds. The mesh is
        // flat: z is dropped here.
        scratch_.clear();
        for (const Vec3& p : positions_) scratch_.push_back(p.xy());
        LineStyle style;
        style.startWidth = startWidth_;
        style.endWidth = endWidth_;
        style.gradient = &colorGradient_;
        style.tint = materialColor_;
        style.feather = feather;
        BuildLineMesh(scratch_, style, mesh_);
        // Remembers the feather the mesh was built with, not the last one asked for, so a slow
        // zoom adds up until it passes the tolerance.
        meshFeather_ = feather;
        dirty_ = false;
    }
    return mesh_;
}

void LineRenderer::Draw(const DrawContext& ctx) {
    // A single point still goes on, as it gives a disc. A line left out here stays dirty and is
    // built when it next shows.
    if (positions_.empty() || materialColor_.a <= 0.0f) return;
    Affine2D model;
    // At 100 pixels per unit one pixel is 0.01 units.
    float feather = ctx.pixelsPerUnit > 0.0f ? 1.0f / ctx.pixelsPerUnit : 0.0f;
    if (!useWorldSpace_) {
        model = transform().localToWorld();
        // One pixel in local units.
        const float scale = std::sqrt(std::fabs(model.Determinant()));
        // The model matrix scales the fade along with the line, so it is divided out first: at
        // scale 2 the determinant is 4 and a feather of 0.01 becomes 0.005. Uneven scales use
        // their geometric mean, and a mirrored object works through the absolute value. An object
        // scaled to almost nothing gets hard edges instead of a division by zero.
        feather = scale > 1e-6f ? feather / scale : 0.0f;
    }
    const LineMesh& mesh = Mesh(feather);
    ctx.renderer.DrawTriangles(mesh.vertices, mesh.indices, nullptr, model);
}

}  // namespace engine
