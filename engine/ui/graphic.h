// Graphic: the base of UI elements that draw (images, texts) and that the
// pointer can hit.
//
// One graphic per object: the canvas draws and hits the first enabled
// Graphic of each object (the usual authoring puts a label in a child of
// its button, not beside the button's image).
#pragma once

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/render/renderer.h"
#include "engine/ui/rect_transform.h"

namespace engine {

class Canvas;
template <typename T>
class ComponentType;

/// The rectangle of a RectMask that clips the elements below it.
struct UiClip {
    /// World units to the mask's local canvas units.
    Affine2D worldToMask;
    /// The visible area in the mask's local units (empty: nothing shows).
    UiRect rect;

    /// Cuts `quad` (element-local rect and uv, placed by quad.transform) to
    /// the visible area; false when nothing of it is left. A quad turned
    /// against the mask is kept whole when it overlaps the area at all.
    bool ClipQuad(QuadDraw& quad) const;
    /// True if the world point `p` is in the visible area.
    bool Contains(Vec3 p) const;
    /// This clip narrowed by `outer` where the two are aligned.
    UiClip Within(const UiClip& outer) const;
};

/// What a graphic needs to draw itself.
struct UiDrawContext {
    Renderer& renderer;
    /// Element-local canvas units to world units.
    Affine2D world;
    /// Product of the alphas of the canvas groups above the element.
    float groupAlpha = 1.0f;
    /// Output pixels per canvas unit (for pictures made at display resolution, such as text).
    float pixelsPerUnit = 1.0f;
    /// The mask above the element, if any.
    const UiClip* clip = nullptr;

    /// Draws `quad` through the renderer, cut by the mask.
    void DrawQuad(QuadDraw quad) const;
};

class Graphic : public Component {
public:
    /// Template fields: color, raycastTarget.
    static void Reflect(ComponentType<Graphic>& type);

    /// The element's colour; its alpha fades the element.
    Color color() const { return color_; }
    void SetColor(Color color) { color_ = color; }
    float alpha() const { return color_.a; }
    /// Sets the alpha, keeping the colour.
    void SetAlpha(float alpha) { color_.a = alpha; }
    /// Whether the pointer can hit this element (EventSystem::RaycastAll).
    bool raycastTarget() const { return raycastTarget_; }
    void SetRaycastTarget(bool target) { raycastTarget_ = target; }
    /// A second colour multiplier, kept apart from color() so that a button's
    /// pressed or disabled tint and a fade of the colour do not overwrite each other.
    Color tint() const { return tint_; }
    void SetTint(Color tint) { tint_ = tint; }
    /// color() times tint(), with the group alpha applied: what is drawn.
    Color DrawColor(float groupAlpha) const;

    /// The object's RectTransform (added on first use if missing).
    RectTransform& rectTransform() const;
    /// The canvas this element is drawn on (the nearest Canvas above it), or null.
    Canvas* canvas() const;

    /// Puts the element on screen; called by the UI system while drawing
    /// (between the renderer's BeginFrame and EndFrame). Must not change the scene.
    virtual void Draw(const UiDrawContext& ctx) = 0;
    /// True if the element-local point `local` (canvas units) hits it: inside its rect.
    virtual bool HitTest(Vec2 local) const;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    Color color_ = Color::White();
    Color tint_ = Color::White();
    bool raycastTarget_ = true;
    mutable Ref<RectTransform> rect_;
};

}  // namespace engine
