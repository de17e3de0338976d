#include "engine/ui/ui_system.h"

#include <algorithm>
#include <cmath>

#include "engine/anim/skeleton_component.h"
#include "engine/anim/skeleton_draw.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/render/camera.h"
#include "engine/render/render_system.h"
#include "engine/render/renderer.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_mask.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_image.h"

namespace engine {
namespace {

// What a walk carries from an element to its children.
struct WalkState {
    Affine2D world;
    float alpha = 1.0f;
    bool blocksRaycasts = true;
    // The nearest RectMask's area, narrowed by those above it; it lives in
    // the walk's frame of the mask's object, which outlives the subtree's walk.
    const UiClip* clip = nullptr;
};

// Visits `object` and its active descendants depth first, parents first,
// composing world matrices on the way down (one multiply per element).
template <typename Visit>
void Walk(GameObject& object, const WalkState& parent, bool isRoot, Visit& visit) {
    const Transform& t = object.transform();
    // The RectTransform keeps the object's enabled graphic and group, so the
    // walk does not search every object's components for them.
    const RectTransform* rt = object.GetComponent<RectTransform>();
    if (rt) rt->EnsureLaidOut();
    WalkState s = parent;
    if (isRoot) {
        s.world = t.localToWorld();
    } else {
        Vec3 scale = t.localScale();
        Vec3 position = t.localPosition();
        // Most elements are not turned: skip the sine and cosine for them.
        Affine2D local = t.localRotation() == 0.0f
                             ? Affine2D{scale.x, 0, 0, scale.y, position.x, position.y, position.z}
                             : Affine2D::FromTRS(position, t.localRotation(), {scale.x, scale.y});
        s.world = parent.world * local;
    }
    if (const CanvasGroup* g = rt ? rt->group() : CanvasGroup::On(object);
        g && g->isActiveAndEnabled()) {
        float alpha = std::clamp(g->alpha(), 0.0f, 1.0f);
        if (g->ignoreParentGroups()) {
            s.alpha = alpha;
            s.blocksRaycasts = g->blocksRaycasts();
        } else {
            s.alpha *= alpha;
            s.blocksRaycasts = s.blocksRaycasts && g->blocksRaycasts();
        }
    }
    UiClip clip;
    if (const RectMask* mask = rt ? rt->mask() : nullptr; mask && mask->isActiveAndEnabled()) {
        // A mask scaled to nothing shows nothing.
        bool degenerate = std::fabs(s.world.Determinant()) < 1e-12f;
        clip = UiClip{s.world.Inverse(), degenerate ? UiRect{} : rt->rect()};
        if (s.clip) clip = clip.Within(*s.clip);
        s.clip = &clip;
    }
    Graphic* graphic = rt ? rt->graphic() : nullptr;
    visit(object, s, graphic && graphic->isActiveAndEnabled() ? graphic : nullptr);
    for (const Transform* child : t.children()) {
        GameObject& c = *child->gameObject();
        if (c.activeSelf() && c.IsAlive()) Walk(c, s, false, visit);
    }
}

// A UI skeleton sits on its element's pivot. Skeletons are authored in world
// units of 100 art pixels, and a canvas unit is one art pixel. Slot by slot,
// so that a mask cuts them like any other picture.
void DrawUiSkeleton(const UiDrawContext& ctx, const SkeletonGraphic& skeleton, const WalkState& s) {
    if (!skeleton.HasSkeletonData() || !skeleton.isActiveAndEnabled()) return;
    const float k = UiImage::kReferencePixelsPerUnit;
    const Affine2D toWorld = s.world * Affine2D::FromTRS({}, 0.0f, {k, k});
    const Color tint{1.0f, 1.0f, 1.0f, s.alpha};
    const Skeleton& pose = skeleton.skeleton();
    QuadDraw quad;
    for (size_t slot = 0; slot < pose.slots().size(); ++slot)
        if (SlotQuad(pose, slot, toWorld, tint, quad)) ctx.DrawQuad(quad);
}

}  // namespace

UiSystem& UiSystem::Of(Engine& engine) {
    if (UiSystem* ui = engine.GetSystem<UiSystem>()) return *ui;
    return engine.AddSystem<UiSystem>(kSystemOrder, engine);
}

UiSystem* UiSystem::Get() { return CurrentSystem<UiSystem>("UiSystem"); }

UiSystem::UiSystem(Engine& engine) : engine_(engine) {
    overlayId_ =
        RenderSystem::Of(engine).AddOverlay([this](Renderer& r) { Draw(r); }, kOverlayOrder);
}

UiSystem::~UiSystem() {
    if (RenderSystem* rs = engine_.GetSystem<RenderSystem>()) rs->RemoveOverlay(overlayId_);
}

void UiSystem::Add(Canvas& canvas) {
    for (const Ref<Canvas>& c : canvases_)
        if (c.get() == &canvas) return;
    canvases_.emplace_back(&canvas);
}

void UiSystem::Remove(Canvas& canvas) {
    std::erase_if(canvases_, [&](const Ref<Canvas>& c) { return !c || c.get() == &canvas; });
}

const std::vector<Canvas*>& UiSystem::DrawOrder() const {
    // Refilled in place, and sorted on a key that never ties (enable
    // indices are unique), so a frame allocates nothing here.
    drawOrder_.clear();
    for (const Ref<Canvas>& c : canvases_)
        if (Canvas* canvas = c.get();
            canvas && canvas->isActiveAndEnabled() && canvas->isRootCanvas())
            drawOrder_.push_back(canvas);
    std::sort(drawOrder_.begin(), drawOrder_.end(), [](const Canvas* a, const Canvas* b) {
        if (a->sortingOrder() != b->sortingOrder()) return a->sortingOrder() < b->sortingOrder();
        return a->enableIndex() < b->enableIndex();
    });
    return drawOrder_;
}

void UiSystem::RefreshCanvases() {
    // Refitting lays out and runs no component hooks, so the list cannot change under the loop.
    for (const Ref<Canvas>& c : canvases_)
        if (Canvas* canvas = c.get(); canvas && canvas->isActiveAndEnabled()) canvas->Refresh();
}

void UiSystem::Draw(Renderer& renderer) {
    if (renderer.drawsNothing()) return;
    const Affine2D worldView = renderer.view();
    // Canvases were refitted after LateUpdate; drawing changes nothing.
    for (Canvas* canvas : DrawOrder()) {
        const Camera* camera = canvas->viewCamera();
        float outW = static_cast<float>(renderer.width()),
              outH = static_cast<float>(renderer.height());
        if (camera) {
            renderer.SetView(camera->WorldToPixels(outW, outH));
        } else {
            // The canvas's own fallback view: origin at the centre, y up.
            Vec2 perUnit = canvas->worldUnitsPerCanvasUnit();
            Vec2 units = canvas->size();
            float sx = units.x > 0 && perUnit.x > 0 ? outW / (units.x * perUnit.x) : 1.0f;
            float sy = units.y > 0 && perUnit.y > 0 ? outH / (units.y * perUnit.y) : 1.0f;
            renderer.SetView(Affine2D{sx, 0, 0, -sy, outW * 0.5f, outH * 0.5f, 0});
        }
        Vec2 units = canvas->size();
        UiDrawContext ctx{renderer, {}, 1.0f, units.y > 0 ? outH / units.y : 1.0f};
        auto visit = [&ctx](GameObject& object, const WalkState& s, Graphic* g) {
            if (g) {
                ctx.world = s.world;
                ctx.groupAlpha = s.alpha;
                ctx.clip = s.clip;
                g->Draw(ctx);
                return;
            }
            // One picture per object: a UI skeleton has an object of its own.
            if (const SkeletonGraphic* skeleton = object.GetComponent<SkeletonGraphic>()) {
                ctx.clip = s.clip;
                DrawUiSkeleton(ctx, *skeleton, s);
            }
        };
        Walk(*canvas->gameObject(), WalkState{}, true, visit);
    }
    renderer.SetView(worldView);
}

void UiSystem::Raycast(Vec2 screen, std::vector<RaycastResult>& hits) const {
    hits.clear();
    const std::vector<Canvas*>& order = DrawOrder();
    // Top canvas first; within a canvas the walk is in draw order, so each
    // canvas's hits are reversed once it is done.
    for (auto it = order.rbegin(); it != order.rend(); ++it) {
        Canvas* canvas = *it;
        Vec3 world = canvas->ScreenToWorldPoint(screen);
        int drawIndex = 0;
        size_t firstOfCanvas = hits.size();
        auto visit = [&](GameObject& object, const WalkState& s, Graphic* g) {
            if (!g) return;
            int index = drawIndex++;
            if (!g->raycastTarget() || !s.blocksRaycasts) return;
            if (s.clip && !s.clip->Contains(world)) return;  // scrolled out of its viewport
            // An element scaled to nothing (a popup before it opens) covers no point.
            if (std::fabs(s.world.Determinant()) < 1e-12f) return;
            Vec3 local = s.world.Inverse().TransformPoint({world.x, world.y, 0.0f});
            if (!g->HitTest(local.xy())) return;
            hits.push_back(RaycastResult{Ref<GameObject>(&object), Ref<Graphic>(g),
                                         Ref<Canvas>(canvas), world, local.xy(),
                                         canvas->sortingOrder(), index});
        };
        Walk(*canvas->gameObject(), WalkState{}, true, visit);
        std::reverse(hits.begin() + static_cast<std::ptrdiff_t>(firstOfCanvas), hits.end());
    }
}

}  // namespace engine
