// LineRenderer: a smooth thick line through a list of points (the drawn
// path, its blocked preview, hint lines, links), with round joins and caps,
// a width from start to end, a colour gradient along its length and a
// material colour that multiplies it.
//
// Points are world positions (useWorldSpace, the default) or local to the
// object. The triangles are rebuilt only when points or looks change (or
// when the pixel size of the view changes enough to matter for the edge
// smoothing), not every frame.
#pragma once

#include <span>
#include <string_view>
#include <vector>

#include "engine/core/math.h"
#include "engine/render/gradient.h"
#include "engine/render/line_mesh.h"
#include "engine/render/renderable.h"

namespace engine {

class LineRenderer final : public Renderable {
public:
    /// An empty white line, 0.1 units wide, in world space.
    LineRenderer() = default;

    std::string_view typeName() const override { return "LineRenderer"; }
    /// Template fields: positions, useWorldSpace, startWidth, endWidth,
    /// width (both), colorGradient, startColor, endColor, materialColor, and
    /// the sorting fields.
    static void Reflect(ComponentType<LineRenderer>& type);

    // --- Points ---
    int positionCount() const { return static_cast<int>(positions_.size()); }
    /// Grows (new points at the origin) or shrinks the list; 0 hides the line.
    void SetPositionCount(int count);
    /// Sets point `index`; an index outside 0..positionCount-1 is ignored with an error.
    void SetPosition(int index, Vec3 position);
    /// Point `index`, or the origin (with an error) outside the list.
    Vec3 GetPosition(int index) const;
    /// Replaces every point.
    void SetPositions(std::span<const Vec3> positions);
    const std::vector<Vec3>& positions() const { return positions_; }
    /// Points are world positions (true) or local to the object (false).
    bool useWorldSpace() const { return useWorldSpace_; }
    void SetUseWorldSpace(bool world);

    // --- Looks ---
    /// Full widths at the first and last point, world units (local units when not world space).
    float startWidth() const { return startWidth_; }
    void SetStartWidth(float width);
    float endWidth() const { return endWidth_; }
    void SetEndWidth(float width);
    /// Sets both widths.
    void SetWidth(float width);
    const Gradient& colorGradient() const { return colorGradient_; }
    void SetColorGradient(Gradient gradient);
    /// The gradient's colour at the first and last point.
    Color startColor() const { return colorGradient_.Evaluate(0.0f); }
    Color endColor() const { return colorGradient_.Evaluate(1.0f); }
    /// Replaces the gradient by one from `color` to the current end colour.
    void SetStartColor(Color color);
    /// Replaces the gradient by one from the current start colour to `color`.
    void SetEndColor(Color color);
    /// Multiplies the gradient (the line's material colour).
    Color materialColor() const { return materialColor_; }
    void SetMaterialColor(Color color);

    /// The triangles as last built (in world units when useWorldSpace, else
    /// local), rebuilding them first if anything changed; `feather` as in LineStyle.
    const LineMesh& Mesh(float feather = 0.0f);

    /// Draws the mesh (rebuilt first if needed) with a one-pixel edge fade.
    void Draw(const DrawContext& ctx) override;

private:
    void Touch() { dirty_ = true; }

    std::vector<Vec3> positions_;
    bool useWorldSpace_ = true;
    float startWidth_ = 0.1f;
    float endWidth_ = 0.1f;
    Gradient colorGradient_ = Gradient::Solid(Color::White());
    Color materialColor_ = Color::White();

    LineMesh mesh_;
    std::vector<Vec2> scratch_;
    float meshFeather_ = -1.0f;
    bool dirty_ = true;
};

}  // namespace engine
