/*
 * Computes a UI element's rectangle from its parent's rectangle and its own anchors, pivot and
 * size delta, and moves its Transform to match. Layout does the work and goes on to the children
 * when the rectangle changed. The layout setters run it at once, while reads of the rectangle or
 * position first lay out an element that is new or has changed parent. After the first layout the
 * Transform's local position is what counts, so moving the Transform directly also moves the
 * element's anchored position.
 */
#include "engine/ui/rect_transform.h"

#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/resources/type_registry.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_mask.h"

namespace engine {
namespace {

Vec2 Mul(Vec2 a, Vec2 b) { return {a.x * b.x, a.y * b.y}; }

}  // namespace

void RectTransform::Reflect(ComponentType<RectTransform>& type) {
    type.Field("anchorMin", &RectTransform::anchorMin_)
        .Field("anchorMax", &RectTransform::anchorMax_)
        .Field("pivot", &RectTransform::pivot_)
        .Field("sizeDelta", &RectTransform::sizeDelta_)
        .Field("anchoredPosition", &RectTransform::anchoredPosition_);
}

RectTransform& RectTransform::Of(GameObject& object) {
    if (auto* rt = object.GetComponent<RectTransform>()) return *rt;
    return *object.AddComponent<RectTransform>();
}

void RectTransform::Awake() {
    // UI components enabled before this RectTransform existed register now.
    if (!graphic_)
        for (Graphic* g : gameObject()->GetComponents<Graphic>())
            if (g->isActiveAndEnabled()) {
                graphic_ = Ref<Graphic>(g);
                break;
            }
    if (!group_)
        for (CanvasGroup* g : gameObject()->GetComponents<CanvasGroup>())
            if (g->isActiveAndEnabled()) {
                group_ = Ref<CanvasGroup>(g);
                break;
            }
    if (!mask_)
        if (RectMask* m = gameObject()->GetComponent<RectMask>(); m && m->isActiveAndEnabled())
            mask_ = Ref<RectMask>(m);
    Layout();
}

// --- Properties ---

void RectTransform::SetAnchorMin(Vec2 anchor) { SetAnchors(anchor, anchorMax_); }
void RectTransform::SetAnchorMax(Vec2 anchor) { SetAnchors(anchorMin_, anchor); }

void RectTransform::SetAnchors(Vec2 min, Vec2 max) {
    if (min == anchorMin_ && max == anchorMax_) return;
    EnsureLaidOut();  // the anchored position to keep is measured from the old anchors
    anchorMin_ = min;
    anchorMax_ = max;
    Layout();
}

void RectTransform::SetPivot(Vec2 pivot) {
    if (pivot == pivot_) return;
    EnsureLaidOut();
    pivot_ = pivot;
    Layout();
}

void RectTransform::SetSizeDelta(Vec2 sizeDelta) {
    if (sizeDelta == sizeDelta_) return;
    EnsureLaidOut();
    sizeDelta_ = sizeDelta;
    Layout();
}

Vec2 RectTransform::anchoredPosition() const {
    EnsureLaidOut();
    // A canvas root is not placed by anchors, so it has no offset to report.
    if (canvasRoot_) return {};
    return transform().localPosition().xy() - anchorReference_;
}

void RectTransform::SetAnchoredPosition(Vec2 position) {
    // Brings anchorReference_ up to date before the new position is added to it.
    EnsureLaidOut();
    anchoredPosition_ = position;
    if (!canvasRoot_) MoveTo(anchorReference_ + position);
}

Vec2 RectTransform::offsetMin() const { return anchoredPosition() - Mul(sizeDelta_, pivot_); }

void RectTransform::SetOffsetMin(Vec2 offset) {
    // With pivot 0.5, size delta 100 and position 0, offsetMin is -50. Setting it to -30 gives
    // delta 20, size delta 80 and position 10, so offsetMax stays at 50.
    Vec2 delta = offset - offsetMin();
    // Moving the lower-left corner alone: grow by -delta, shift the pivot by its share.
    Vec2 position = anchoredPosition() + Mul(delta, Vec2{1.0f - pivot_.x, 1.0f - pivot_.y});
    SetSizeDelta(sizeDelta_ - delta);
    SetAnchoredPosition(position);
}

Vec2 RectTransform::offsetMax() const {
    return anchoredPosition() + Mul(sizeDelta_, Vec2{1.0f - pivot_.x, 1.0f - pivot_.y});
}

void RectTransform::SetOffsetMax(Vec2 offset) {
    Vec2 delta = offset - offsetMax();
    // The lower-left corner stays put, so the pivot moves by its own share of the growth: with
    // pivot 0.5, a delta of 20 moves it 10.
    Vec2 position = anchoredPosition() + Mul(delta, pivot_);
    SetSizeDelta(sizeDelta_ + delta);
    SetAnchoredPosition(position);
}

// The size delta is what the size adds to the anchors' span. In a parent 800 wide with anchors at
// 0.25 and 0.75, a size of 500 needs a delta of 500 - 400 = 100.
void RectTransform::SetSizeWithCurrentAnchors(Axis axis, float size) {
    UiRect parent = ParentRect();
    Vec2 delta = sizeDelta_;
    if (axis == Axis::Horizontal)
        delta.x = size - parent.width * (anchorMax_.x - anchorMin_.x);
    else
        delta.y = size - parent.height * (anchorMax_.y - anchorMin_.y);
    SetSizeDelta(delta);
}

UiRect RectTransform::rect() const {
    EnsureLaidOut();
    return rect_;
}

Vec2 RectTransform::LocalPointOf(Vec2 normalized) const {
    UiRect r = rect();
    return {r.x + r.width * normalized.x, r.y + r.height * normalized.y};
}

// The corners run from lower left through upper left and upper right to lower right.
std::array<Vec3, 4> RectTransform::GetWorldCorners() const {
    UiRect r = rect();
    Affine2D world = transform().localToWorld();
    auto corner = [&](float x, float y) { return world.TransformPoint(Vec3{x, y, 0.0f}); };
    return {corner(r.x, r.y), corner(r.x, r.y + r.height), corner(r.x + r.width, r.y + r.height),
            corner(r.x + r.width, r.y)};
}

void RectTransform::ForceUpdate() { Layout(); }

void RectTransform::SetGraphic(Graphic* graphic) { graphic_ = Ref<Graphic>(graphic); }

void RectTransform::SetGroup(CanvasGroup* group) { group_ = Ref<CanvasGroup>(group); }

void RectTransform::SetMask(RectMask* mask) { mask_ = Ref<RectMask>(mask); }

void RectTransform::SetCanvasSize(Vec2 size) {
    // The same size is skipped only once the element is a laid-out canvas root; the first call
    // must still switch Layout from the anchors to the canvas size.
    if (canvasRoot_ && size == canvasSize_ && laidOut_) return;
    canvasRoot_ = true;
    canvasSize_ = size;
    Layout();
}

// --- Layout ---

bool RectTransform::ParentChanged() const {
    const Transform* parent = gameObject() ? transform().parent() : nullptr;
    // With no parent now, having recorded one earlier counts as a change.
    if (!parent) return parentSeen_.token() != nullptr;
    return parentSeen_.get() != parent->gameObject();
}

void RectTransform::EnsureLaidOut() const {
    // A parent's change of size is not checked here; the parent's own Layout passes it down
    // through LayoutChildren.
    if (!laidOut_ || ParentChanged()) Layout();
}

UiRect RectTransform::ParentRect() const {
    const Transform* parent = transform().parent();
    if (!parent) return {};
    // A parent that is not a UI element is a point: anchors collapse onto its origin.
    const RectTransform* parentRect = parent->gameObject()->GetComponent<RectTransform>();
    // Calling rect() lays out the parent first if it needs it, and so on up the hierarchy.
    return parentRect ? parentRect->rect() : UiRect{};
}

void RectTransform::MoveTo(Vec2 local) const {
    Transform& t = transform();
    Vec3 current = t.localPosition();
    if (current.x != local.x || current.y != local.y)
        t.SetLocalPosition({local.x, local.y, current.z});
}

void RectTransform::Layout() const {
    if (!gameObject()) return;
    Transform& t = transform();
    // Must be worked out before parentSeen_ is overwritten below, or the change of parent would go
    // unnoticed.
    bool parentChanged = laidOut_ && ParentChanged();
    Transform* parent = t.parent();
    parentSeen_ = parent ? Ref<GameObject>(parent->gameObject()) : Ref<GameObject>();

    Vec2 size;
    if (canvasRoot_) {
        size = canvasSize_;
    } else {
        UiRect parentRect = ParentRect();
        // For a parent from -400 to 400 with anchors 0.25 and 0.75, the anchors land at -200 and
        // 200. A size delta of 100 then gives size 500, and pivot 0.5 puts the reference at 0.
        Vec2 anchorLow = parentRect.min() + Mul(parentRect.size(), anchorMin_);
        Vec2 anchorHigh = parentRect.min() + Mul(parentRect.size(), anchorMax_);
        Vec2 span = anchorHigh - anchorLow;
        size = span + sizeDelta_;
        Vec2 reference = anchorLow + Mul(span, pivot_);
        // Read after ParentRect(), since laying out the parent can lay out and move this element
        // too.
        Vec2 local = t.localPosition().xy();
        // Before the first layout the given anchored position counts; after a
        // move to another parent, the place the move kept; otherwise the
        // offset the element has from its old reference point.
        Vec2 anchored = !laidOut_       ? anchoredPosition_
                        : parentChanged ? local - reference
                                        : local - anchorReference_;
        // Replaced only after the offset was taken from the old reference. If the reference goes
        // from 400 to 500, an element at 390 keeps its offset of -10 and moves to 490.
        anchorReference_ = reference;
        MoveTo(reference + anchored);
    }

    // The pivot is the local origin: a width of 200 with pivot 0.5 spans -100 to 100.
    UiRect newRect{-pivot_.x * size.x, -pivot_.y * size.y, size.x, size.y};
    // A move alone does not count as a change, because children follow through their parent's
    // Transform.
    bool changed = !laidOut_ || !(newRect == rect_);
    rect_ = newRect;
    // Set before the children are laid out, because they call rect() on this element and would
    // otherwise start its Layout again.
    laidOut_ = true;
    if (changed) {
        ++rectVersion_;
        LayoutChildren();
    }
}

// The descent ends at a child without a RectTransform, and at one whose own rectangle stays the
// same.
void RectTransform::LayoutChildren() const {
    for (Transform* child : transform().children())
        if (const RectTransform* rt = child->gameObject()->GetComponent<RectTransform>())
            rt->Layout();
}

}  // namespace engine
