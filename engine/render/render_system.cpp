/*
 * Keeps the lists of enabled renderables, cameras and overlays, and turns them into one picture
 * per DrawFrame. Components add and remove themselves; each renderable carries its own list index,
 * so leaving costs no search. A frame picks the main camera, rebuilds and sorts the draw list,
 * draws it, then walks the overlays. Overlay additions and removals made during that walk are held
 * back until it ends. DrawFrame dereferences the renderer unchecked, so a null renderer object
 * stands in whenever no real one is installed.
 */
#include "engine/render/render_system.h"

#include <algorithm>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/render/camera.h"
#include "engine/render/null_renderer.h"
#include "engine/render/renderable.h"

namespace engine {

RenderSystem* RenderSystem::Get() { return CurrentSystem<RenderSystem>("RenderSystem"); }

RenderSystem& RenderSystem::Of(Engine& engine) {
    if (RenderSystem* s = engine.GetSystem<RenderSystem>()) return *s;
    return engine.AddSystem<RenderSystem>(kSystemOrder, engine);
}

RenderSystem::RenderSystem(Engine&) : renderer_(std::make_unique<NullRenderer>()) {
    sorted_.reserve(256);
}

RenderSystem::~RenderSystem() {
    // Components that outlive the system must not point into it.
    for (const Ref<Renderable>& r : renderables_)
        if (Renderable* p = r.get()) p->renderSlot_ = -1;
}

void RenderSystem::SetRenderer(std::unique_ptr<Renderer> renderer) {
    renderer_ = renderer ? std::move(renderer) : std::make_unique<NullRenderer>();
}

std::unique_ptr<Renderer> RenderSystem::TakeRenderer() {
    // Moving out leaves renderer_ null, so the replacement goes in before returning.
    std::unique_ptr<Renderer> taken = std::move(renderer_);
    renderer_ = std::make_unique<NullRenderer>();
    return taken;
}

void RenderSystem::Register(Renderable& renderable) {
    if (renderable.renderSlot_ >= 0) return;
    renderable.renderSlot_ = static_cast<int>(renderables_.size());
    renderables_.emplace_back(&renderable);
}

void RenderSystem::Unregister(Renderable& renderable) {
    const int slot = renderable.renderSlot_;
    // The slot alone is not proof of membership: the entry there must also refer to this object. A
    // renderable that never joined has slot -1 and stops at the first test.
    if (slot < 0 || slot >= static_cast<int>(renderables_.size()) ||
        !renderables_[slot].SameAs(Ref<Renderable>(&renderable)))
        return;
    // Swap with the last entry: order does not matter here, the frame sorts.
    if (slot != static_cast<int>(renderables_.size()) - 1) {
        // With A, B, C in slots 0 to 2, removing A copies C into slot 0, sets C's slot to 0, and
        // the pop leaves C, B. Without the slot update C could not be found later.
        renderables_[slot] = renderables_.back();
        if (Renderable* moved = renderables_[slot].get()) moved->renderSlot_ = slot;
    }
    renderables_.pop_back();
    renderable.renderSlot_ = -1;
}

void RenderSystem::RegisterCamera(Camera& camera) {
    for (const Ref<Camera>& c : cameras_)
        if (c == &camera) return;
    cameras_.emplace_back(&camera);
}

void RenderSystem::UnregisterCamera(Camera& camera) {
    // Entries whose camera has died go in the same pass.
    std::erase_if(cameras_, [&](const Ref<Camera>& c) { return !c || c == &camera; });
}

// The first active camera tagged MainCamera wins; otherwise the first active one in registration
// order, or null if there is none.
Camera* RenderSystem::mainCamera() const {
    Camera* first = nullptr;
    for (const Ref<Camera>& ref : cameras_) {
        Camera* c = ref.get();
        if (!c || !c->isActiveAndEnabled()) continue;
        if (c->gameObject()->CompareTag("MainCamera")) return c;
        if (!first) first = c;
    }
    return first;
}

int RenderSystem::AddOverlay(Overlay draw, int order) {
    if (!draw) return 0;
    OverlayEntry entry{nextOverlayId_++, order, std::move(draw)};
    // Read before the entry is moved away. The id also works for an overlay still pending, since
    // RemoveOverlay searches that list too.
    const int id = entry.id;
    // An overlay added by an overlay joins after the walk (the list must not move under it).
    if (drawingOverlays_)
        pendingOverlays_.push_back(std::move(entry));
    else
        InsertOverlay(std::move(entry));
    return id;
}

void RenderSystem::InsertOverlay(OverlayEntry entry) {
    // Kept sorted by order; equal orders draw in the order they were added.
    auto at = std::upper_bound(overlays_.begin(), overlays_.end(), entry.order,
                               [](int o, const OverlayEntry& e) { return o < e.order; });
    // Inserting order 5 into 0, 5, 5, 10 lands just before the 10, behind its equals.
    overlays_.insert(at, std::move(entry));
}

void RenderSystem::RemoveOverlay(int id) {
    if (id <= 0) return;
    std::erase_if(pendingOverlays_, [id](const OverlayEntry& e) { return e.id == id; });
    // Marked first: during the walk the running function must stay intact.
    for (OverlayEntry& e : overlays_)
        if (e.id == id) e.id = 0;
    if (!drawingOverlays_)
        std::erase_if(overlays_, [](const OverlayEntry& e) { return e.id == 0; });
}

// Rebuilds sorted_ with raw pointers, which hold only while no renderable is destroyed, so use the
// result at once.
void RenderSystem::Sort() {
    sorted_.clear();
    for (const Ref<Renderable>& ref : renderables_) {
        Renderable* r = ref.get();
        if (!r || !r->isActiveAndEnabled()) continue;
        sorted_.push_back(SortEntry{r->sortingLayerIndex(), r->sortingOrder(),
                                    r->transform().position().z, r->creationIndex(), r});
    }
    // std::sort is not stable; the creation index settles full ties so that equal renderables do
    // not swap places between frames.
    std::sort(sorted_.begin(), sorted_.end(), [](const SortEntry& x, const SortEntry& y) {
        if (x.layer != y.layer) return x.layer < y.layer;
        if (x.order != y.order) return x.order < y.order;
        if (x.depth != y.depth) return x.depth > y.depth;  // further first
        return x.creation < y.creation;
    });
}

std::vector<Renderable*> RenderSystem::DrawOrder() {
    Sort();
    std::vector<Renderable*> out;
    out.reserve(sorted_.size());
    for (const SortEntry& e : sorted_) out.push_back(e.renderable);
    return out;
}

void RenderSystem::DrawFrame() {
    Renderer& r = *renderer_;
    // Leaves before anything else, so overlays do not run either on a renderer that draws nothing.
    if (r.drawsNothing()) return;
    const Camera* camera = mainCamera();
    r.BeginFrame(camera ? camera->backgroundColor() : Color::Black());
    const float w = float(r.width()), h = float(r.height());
    if (camera) {
        const Affine2D view = camera->WorldToPixels(w, h);
        // Twice the orthographic size is the visible height in units: 1080 pixels at size 5 give
        // 108 pixels per unit.
        const DrawContext ctx{r, *camera, h / (2.0f * camera->orthographicSize())};
        Sort();
        for (const SortEntry& e : sorted_) {
            // Set again for each renderable, so a view changed by one Draw does not carry over to
            // the next.
            r.SetView(view);
            e.renderable->Draw(ctx);
        }
        r.SetView(view);
    } else if (!warnedNoCamera_) {
        warnedNoCamera_ = true;
        log::Warning("render", "no enabled camera: the world is not drawn");
    }
    drawingOverlays_ = true;
    for (const OverlayEntry& e : overlays_)
        if (e.id != 0) e.draw(r);
    drawingOverlays_ = false;
    // Entries marked with id 0 during the walk are erased only now, when no overlay function is
    // running.
    std::erase_if(overlays_, [](const OverlayEntry& e) { return e.id == 0; });
    for (OverlayEntry& e : pendingOverlays_) InsertOverlay(std::move(e));
    pendingOverlays_.clear();
    r.EndFrame();
}

// One ambient renderable does not hide a busy one: the scan skips it and goes on.
bool RenderSystem::IsBusy() const {
    for (const Ref<Renderable>& r : renderables_)
        if (const Renderable* renderable = r.get();
            renderable && renderable->IsAnimating() && !renderable->IsAmbient())
            return true;
    return false;
}

bool RenderSystem::IsAmbient() const {
    for (const Ref<Renderable>& r : renderables_)
        if (const Renderable* renderable = r.get(); renderable && renderable->IsAmbient())
            return true;
    return false;
}

}  // namespace engine
