/*
 * Cuts drawn quads and tests points against a rectangular mask, and keeps an object's
 * RectTransform pointing at the graphic that represents it. A quad passed to the draw context is
 * cut in the mask's local space before the renderer gets it, and the point test works in that same
 * space. Within folds an outer mask into an inner one, giving a single clip in the inner mask's
 * units. The first graphic enabled claims the RectTransform's slot, and when it is disabled
 * another enabled graphic inherits it.
 */
#include "engine/ui/graphic.h"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/transform.h"
#include "engine/resources/type_registry.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"

namespace engine {

namespace {

constexpr float kAxisEpsilon = 1e-6f;

bool AxisAligned(const Affine2D& m) {
    return std::fabs(m.b) < kAxisEpsilon && std::fabs(m.c) < kAxisEpsilon;
}

// Bounds of the rect's corners under `m`.
UiRect BoundsUnder(const Affine2D& m, float left, float bottom, float right, float top) {
    // The corners are transformed as vectors, without the translation, which is added once in the
    // return.
    Vec2 corners[4] = {m.TransformVector({left, bottom}), m.TransformVector({left, top}),
                       m.TransformVector({right, top}), m.TransformVector({right, bottom})};
    Vec2 lo = corners[0], hi = corners[0];
    for (const Vec2& c : corners) {
        lo = {std::min(lo.x, c.x), std::min(lo.y, c.y)};
        hi = {std::max(hi.x, c.x), std::max(hi.y, c.y)};
    }
    return {lo.x + m.tx, lo.y + m.ty, hi.x - lo.x, hi.y - lo.y};
}

// The comparisons are strict, so rectangles that merely share an edge do not overlap.
bool Overlap(const UiRect& a, const UiRect& b) {
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height &&
           b.y < a.y + a.height;
}

}  // namespace

bool UiClip::ClipQuad(QuadDraw& q) const {
    if (rect.width <= 0.0f || rect.height <= 0.0f) return false;
    const Affine2D m = worldToMask * q.transform;  // element local to mask local
    // Cutting needs parallel axes and divides by m.a and m.d below. A turned or almost flattened
    // quad is therefore kept uncut if its bounds overlap the mask.
    if (!AxisAligned(m) || std::fabs(m.a) < kAxisEpsilon || std::fabs(m.d) < kAxisEpsilon)
        return Overlap(BoundsUnder(m, q.left, q.bottom, q.right, q.top), rect);
    // The visible area in element-local units (a mirrored element swaps the ends).
    float x0 = (rect.x - m.tx) / m.a, x1 = (rect.x + rect.width - m.tx) / m.a;
    float y0 = (rect.y - m.ty) / m.d, y1 = (rect.y + rect.height - m.ty) / m.d;
    if (x0 > x1) std::swap(x0, x1);
    if (y0 > y1) std::swap(y0, y1);
    const float left = std::max(q.left, x0), right = std::min(q.right, x1);
    const float bottom = std::max(q.bottom, y0), top = std::min(q.top, y1);
    // This also rejects a quad of zero width or height, which would make w or h zero in the
    // divisions below.
    if (left >= right || bottom >= top) return false;
    // Texture coordinates follow the cut in proportion; v runs down from the top edge.
    const float w = q.right - q.left, h = q.top - q.bottom;
    const UvRect uv = q.uv;
    // With edges 0 to 100 and u from 0 to 1, cutting the left edge to 25 gives u0 = 0.25. The
    // formulas read the copy in uv because q.uv is overwritten step by step.
    q.uv.u0 = uv.u0 + (uv.u1 - uv.u0) * (left - q.left) / w;
    q.uv.u1 = uv.u0 + (uv.u1 - uv.u0) * (right - q.left) / w;
    q.uv.v0 = uv.v0 + (uv.v1 - uv.v0) * (q.top - top) / h;
    q.uv.v1 = uv.v0 + (uv.v1 - uv.v0) * (q.top - bottom) / h;
    q.left = left;
    q.right = right;
    q.bottom = bottom;
    q.top = top;
    return true;
}

bool UiClip::Contains(Vec3 p) const {
    Vec3 local = worldToMask.TransformPoint({p.x, p.y, 0.0f});
    return rect.width > 0.0f && rect.height > 0.0f && rect.Contains(local.xy());
}

UiClip UiClip::Within(const UiClip& outer) const {
    // Outer's area seen from this mask: outer local -> world -> this local.
    const Affine2D m = worldToMask * outer.worldToMask.Inverse();
    // A turned outer mask, or one whose matrix is nearly singular, does not narrow this clip.
    if (!AxisAligned(m) || std::fabs(outer.worldToMask.Determinant()) < 1e-12f) return *this;
    UiRect o = BoundsUnder(m, outer.rect.x, outer.rect.y, outer.rect.x + outer.rect.width,
                           outer.rect.y + outer.rect.height);
    float x0 = std::max(rect.x, o.x), y0 = std::max(rect.y, o.y);
    float x1 = std::min(rect.x + rect.width, o.x + o.width),
          y1 = std::min(rect.y + rect.height, o.y + o.height);
    // Disjoint masks would give a negative size: 0 to 100 against 150 to 250 gives x0 = 150 and x1
    // = 100. Zero makes it an empty area, which ClipQuad and Contains both reject.
    return {worldToMask, {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)}};
}

void UiDrawContext::DrawQuad(QuadDraw quad) const {
    if (clip && !clip->ClipQuad(quad)) return;
    renderer.DrawQuad(quad);
}

void Graphic::Reflect(ComponentType<Graphic>& type) {
    type.Field("color", &Graphic::color_).Field("raycastTarget", &Graphic::raycastTarget_);
}

Color Graphic::DrawColor(float groupAlpha) const {
    return {color_.r * tint_.r, color_.g * tint_.g, color_.b * tint_.b,
            color_.a * tint_.a * groupAlpha};
}

RectTransform& Graphic::rectTransform() const {
    if (RectTransform* rt = rect_.get()) return *rt;
    RectTransform& rt = RectTransform::Of(*gameObject());
    rect_ = Ref<RectTransform>(&rt);
    return rt;
}

// The search starts at the element's own object, so a Canvas beside the graphic counts.
Canvas* Graphic::canvas() const {
    for (const Transform* t = &transform(); t; t = t->parent())
        if (Canvas* c = t->gameObject()->GetComponent<Canvas>()) return c;
    return nullptr;
}

bool Graphic::HitTest(Vec2 local) const { return rectTransform().rect().Contains(local); }

void Graphic::Awake() {
    rectTransform();
    if (gameObject()->GetComponent<Graphic>() != this)
        log::Warning("ui", "Object \"{}\" has more than one graphic; only one of them is drawn",
                     gameObject()->name());
}

void Graphic::OnEnable() {
    RectTransform& rt = rectTransform();
    if (!rt.graphic()) rt.SetGraphic(this);
}

// A graphic that does not hold the slot leaves it alone. Otherwise the slot passes on, or is
// cleared when no other graphic is enabled.
void Graphic::OnDisable() {
    RectTransform* rt = rect_.get();
    if (!rt || rt->graphic() != this) return;
    // Another enabled graphic of the object, if there is one, takes over.
    Graphic* next = nullptr;
    gameObject()->ForEachComponent<Graphic>([&](Graphic& g) {
        if (!next && &g != this && g.isActiveAndEnabled()) next = &g;
    });
    rt->SetGraphic(next);
}

}  // namespace engine
