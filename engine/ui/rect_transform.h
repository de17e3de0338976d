// RectTransform: the rectangle of a UI element, laid out against the
// rectangle of its parent, driving the object's Transform.
//
// Units are canvas units (the canvas scaler's reference resolution is
// 1080 x 1920 of them by default); the element's local space is its
// Transform's, so a child's local position is measured from its parent's
// pivot. Layout, as mainstream engines do it:
//   anchor points  parent rect corners lerped by anchorMin / anchorMax
//   size           (anchorMax point - anchorMin point) + sizeDelta
//   local position the point between the anchor points at `pivot`, plus
//                  anchoredPosition (the pivot's offset from that point)
//   rect           (-pivot * size, size): the element around its pivot
//
// The Transform's local position and anchoredPosition are one state:
// setting either moves the element, and a tween or a script that moves the
// Transform moves the anchored position with it. Scale and rotation of the
// Transform are never touched by layout. Layout never changes local z.
//
// Layout runs at once when a property changes, and is pushed down to the
// children whose parent rect changed; nothing runs per frame when nothing
// changed. An element that is moved to another parent is laid out against
// the new one the next time it is read or drawn (the move itself keeps its
// local or world position, as Transform::SetParent says). In templates,
// place UI elements with anchoredPosition: the Transform's position is
// replaced by the first layout.
#pragma once

#include <array>
#include <string_view>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/object.h"

namespace engine {

class CanvasGroup;
class GameObject;
class Graphic;
class RectMask;
template <typename T>
class ComponentType;

/// An axis-aligned rectangle: x, y is its bottom-left corner.
struct UiRect {
    float x = 0.0f;
    float y = 0.0f;
    float width = 0.0f;
    float height = 0.0f;

    constexpr Vec2 min() const { return {x, y}; }
    constexpr Vec2 max() const { return {x + width, y + height}; }
    constexpr Vec2 size() const { return {width, height}; }
    constexpr Vec2 center() const { return {x + width * 0.5f, y + height * 0.5f}; }
    /// Inside or on the edge.
    constexpr bool Contains(Vec2 p) const {
        return p.x >= x && p.y >= y && p.x <= x + width && p.y <= y + height;
    }
    constexpr bool operator==(const UiRect&) const = default;
};

class RectTransform final : public Component {
public:
    enum class Axis { Horizontal = 0, Vertical = 1 };

    RectTransform() = default;

    /// Template fields: anchorMin, anchorMax, pivot, sizeDelta, anchoredPosition.
    static void Reflect(ComponentType<RectTransform>& type);

    /// The RectTransform of `object`, added if it has none.
    static RectTransform& Of(GameObject& object);

    /// Normalised point of the parent rect the lower-left anchor sits on (0..1).
    Vec2 anchorMin() const { return anchorMin_; }
    void SetAnchorMin(Vec2 anchor);
    /// Normalised point of the parent rect the upper-right anchor sits on.
    Vec2 anchorMax() const { return anchorMax_; }
    void SetAnchorMax(Vec2 anchor);
    /// Both anchors at once (one layout).
    void SetAnchors(Vec2 min, Vec2 max);
    /// Normalised point of the element it is placed and turned around.
    Vec2 pivot() const { return pivot_; }
    void SetPivot(Vec2 pivot);
    /// Size minus the distance between the anchor points, canvas units.
    Vec2 sizeDelta() const { return sizeDelta_; }
    void SetSizeDelta(Vec2 sizeDelta);
    /// The pivot's offset from the anchor reference point, canvas units.
    Vec2 anchoredPosition() const;
    void SetAnchoredPosition(Vec2 position);
    /// Offset of the lower-left corner from the lower-left anchor point.
    Vec2 offsetMin() const;
    void SetOffsetMin(Vec2 offset);
    /// Offset of the upper-right corner from the upper-right anchor point.
    Vec2 offsetMax() const;
    void SetOffsetMax(Vec2 offset);
    /// Changes sizeDelta so the size along `axis` becomes `size`, whatever the anchors.
    void SetSizeWithCurrentAnchors(Axis axis, float size);

    /// The rectangle in local units around the pivot (x, y the lower-left corner).
    UiRect rect() const;
    /// rect().size(): width and height in canvas units.
    Vec2 size() const { return rect().size(); }
    /// World points of the corners: bottom-left, top-left, top-right, bottom-right.
    std::array<Vec3, 4> GetWorldCorners() const;
    /// Local point (pivot-relative canvas units) of the normalised point `n` of the rect.
    Vec2 LocalPointOf(Vec2 normalized) const;

    /// Lays the element (and its children) out again now; for code that
    /// moved it to another parent and reads its Transform straight away.
    void ForceUpdate();
    /// Increases whenever rect() changes (for caches of drawn geometry).
    unsigned rectVersion() const { return rectVersion_; }

    void Awake() override;

    // --- For the Canvas of the same object ---
    /// Makes this the root of a canvas: `size` replaces the anchor layout
    /// and the Transform's position is left to the canvas.
    void SetCanvasSize(Vec2 size);
    bool isCanvasRoot() const { return canvasRoot_; }
    /// Lays out if the parent changed since the last layout, or if it never ran.
    void EnsureLaidOut() const;

    // --- Kept by the UI components of the same object (OnEnable / OnDisable),
    // so that walks of the tree find them without searching the object ---
    /// The graphic the canvas draws and hits on this object, if any is enabled.
    Graphic* graphic() const { return graphic_.get(); }
    void SetGraphic(Graphic* graphic);
    /// The enabled CanvasGroup of this object, if any.
    CanvasGroup* group() const { return group_.get(); }
    void SetGroup(CanvasGroup* group);
    /// The enabled RectMask of this object, if any.
    RectMask* mask() const { return mask_.get(); }
    void SetMask(RectMask* mask);

private:
    // Recomputes rect and local position; pushes to children when the rect changed.
    void Layout() const;
    void LayoutChildren() const;
    bool ParentChanged() const;
    UiRect ParentRect() const;
    void MoveTo(Vec2 local) const;

    Vec2 anchorMin_{0.5f, 0.5f};
    Vec2 anchorMax_{0.5f, 0.5f};
    Vec2 pivot_{0.5f, 0.5f};
    Vec2 sizeDelta_{100.0f, 100.0f};
    // The anchored position as given before the first layout (templates, setters);
    // afterwards the Transform's local position holds it.
    Vec2 anchoredPosition_{};
    bool canvasRoot_ = false;
    Vec2 canvasSize_{};

    // Layout results, recomputed lazily from const getters.
    mutable bool laidOut_ = false;
    mutable UiRect rect_{};
    mutable Vec2 anchorReference_{};  // parent-local point anchoredPosition is measured from
    mutable unsigned rectVersion_ = 0;
    mutable Ref<GameObject> parentSeen_;  // parent at the last layout (null: a root)
    Ref<Graphic> graphic_;
    Ref<CanvasGroup> group_;
    Ref<RectMask> mask_;
};

}  // namespace engine
