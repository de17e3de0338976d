/*
 * Fits canvases over a camera's view, works out their scale, and answers whether the groups above
 * an object let it interact. Refresh compares cheap inputs (camera, screen, parent) with those of
 * the last fit; when they differ or the canvas is dirty, CurrentView computes the new view and
 * Apply writes it to the transform and the RectTransform. CanvasScaler supplies the scale factor
 * and marks its canvas dirty when changed through its setters, because its values are not among
 * the inputs. CanvasGroup keeps one version counter shared by all groups, which lets others notice
 * a change without walking the hierarchy.
 */
#include "engine/ui/canvas.h"

#include <algorithm>
#include <cmath>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/transform.h"
#include "engine/render/camera.h"
#include "engine/resources/type_registry.h"
#include "engine/ui/event_system.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_system.h"

namespace engine {
namespace {

// Without a camera a canvas keeps the art's scale of 100 display pixels
// per world unit, centred on the world origin.
constexpr float kFallbackPixelsPerUnit = 100.0f;

}  // namespace

// --- Canvas ---

void Canvas::Reflect(ComponentType<Canvas>& type) {
    type.Field("sortingOrder", &Canvas::sortingOrder_).Field("camera", &Canvas::camera_);
}

void Canvas::SetCamera(Camera* camera) {
    camera_ = Ref<Camera>(camera);
    dirty_ = true;
}

// The canvas's own camera comes first, then the main one. The result may be null, and callers then
// use the fixed fallback scale.
Camera* Canvas::viewCamera() const {
    if (Camera* c = camera_.get()) return c;
    return Camera::main();
}

Vec2 Canvas::size() const {
    const auto* rt = gameObject()->GetComponent<RectTransform>();
    return rt ? rt->size() : Vec2{};
}

// Looks at ancestors only, and an outer canvas counts even when it is disabled.
bool Canvas::isRootCanvas() const {
    for (const Transform* t = transform().parent(); t; t = t->parent())
        if (t->gameObject()->GetComponent<Canvas>()) return false;
    return true;
}

void Canvas::Awake() {
    RectTransform::Of(*gameObject());
    // The event system delivers the pointer to every canvas; it must exist
    // from the first canvas on (it is added where the engine is built).
    SystemOf<EventSystem>(engine(), "EventSystem");
}

void Canvas::OnEnable() {
    UiSystem* ui = SystemOf<UiSystem>(engine(), "UiSystem");
    if (!ui) return;
    // The index is taken before Add, so the canvas already carries it when the system receives it.
    enableIndex_ = ui->NextEnableIndex();
    ui->Add(*this);
    dirty_ = true;
    Refresh();
}

void Canvas::OnDisable() {
    if (UiSystem* ui = engine().GetSystem<UiSystem>()) ui->Remove(*this);
}

// Gathers what a fit depends on, using version numbers instead of full transforms so the check in
// Refresh stays cheap. The parent pointer is kept beside its version because two different parents
// may have equal versions.
Canvas::Inputs Canvas::CurrentInputs(const Camera* camera) const {
    Inputs in;
    if (camera) {
        in.camera = camera;
        in.cameraTransformVersion = camera->transform().version();
        in.orthographicSize = camera->orthographicSize();
        in.aspectOverride = camera->aspectOverride();
    }
    in.screen = Screen::pixels();
    if (const Transform* parent = transform().parent()) {
        in.parent = parent;
        in.parentVersion = parent->version();
    }
    return in;
}

// Computes the view in world units and the scale between canvas units and world units. For
// example, an orthographic size of 5 gives a view 10 units high; with 1000 pixels and a scale
// factor of 2 the canvas is 500 units high, so worldPerUnit.y is 10 / 500 = 0.02.
Canvas::View Canvas::CurrentView(const Camera* camera) const {
    View v;
    const CanvasScaler* scaler = gameObject()->GetComponent<CanvasScaler>();
    if (camera) {
        v.hasCamera = true;
        v.pixelWidth = camera->pixelWidth();
        v.pixelHeight = camera->pixelHeight();
        v.cameraPosition = camera->transform().position().xy();
        v.cameraRotation = camera->transform().rotation();
        v.viewHeight = 2.0f * camera->orthographicSize();
        v.viewWidth = v.viewHeight * camera->aspect();
    } else {
        v.pixelWidth = Screen::width();
        v.pixelHeight = Screen::height();
        v.viewHeight = static_cast<float>(v.pixelHeight) / kFallbackPixelsPerUnit;
        v.viewWidth = static_cast<float>(v.pixelWidth) / kFallbackPixelsPerUnit;
    }
    v.scaleFactor =
        scaler && scaler->enabled() ? scaler->ScaleFactorFor(v.pixelWidth, v.pixelHeight) : 1.0f;
    Vec2 canvasUnits{v.pixelWidth / v.scaleFactor, v.pixelHeight / v.scaleFactor};
    // A display side of zero pixels gives scale 0 here instead of a division by zero.
    v.worldPerUnit = {canvasUnits.x > 0 ? v.viewWidth / canvasUnits.x : 0.0f,
                      canvasUnits.y > 0 ? v.viewHeight / canvasUnits.y : 0.0f};
    return v;
}

// Returns true only if the fit changed something. A camera moved along z alone gets a new version
// and so passes the early exit, but the view holds just x and y, so the result is false.
bool Canvas::Refresh() {
    if (!gameObject() || !IsAlive()) return false;
    Camera* camera = viewCamera();
    if (fitted_ && !dirty_ && fittedCamera_.get() == camera && CurrentInputs(camera) == inputs_)
        return false;
    View v = CurrentView(camera);
    // The flag is never cleared here, so each canvas warns at most once, however often it is
    // refitted.
    if (!v.hasCamera && !warnedNoCamera_) {
        warnedNoCamera_ = true;
        log::Warning("ui",
                     "Canvas \"{}\" has no camera to follow; it uses {} display pixels per world "
                     "unit at the origin",
                     gameObject()->name(), kFallbackPixelsPerUnit);
    }
    const bool changed = !fitted_ || dirty_ || !(v == view_);
    Apply(v);
    // Read again after Apply, so version changes caused by placing the canvas do not count as new
    // input next time.
    inputs_ = CurrentInputs(camera);
    fittedCamera_ = camera;
    return changed;
}

void Canvas::Apply(const View& v) {
    view_ = v;
    fitted_ = true;
    dirty_ = false;
    Transform& t = transform();
    // Only a root canvas is placed over the view; a nested one keeps its place under its parent
    // and just receives the canvas size.
    if (isRootCanvas()) {
        // Place the canvas over the camera's view; a parent, if any, is compensated.
        Vec3 parentScale = t.parent() ? t.parent()->lossyScale() : Vec3{1, 1, 1};
        // A parent scale of 0 cannot be compensated, so the value is passed through undivided.
        auto div = [](float a, float b) { return b != 0.0f ? a / b : a; };
        Vec3 scale{div(v.worldPerUnit.x, parentScale.x), div(v.worldPerUnit.y, parentScale.y),
                   1.0f};
        if (!(t.localScale() == scale)) t.SetLocalScale(scale);
        if (t.rotation() != v.cameraRotation) t.SetRotation(v.cameraRotation);
        Vec3 position{v.cameraPosition.x, v.cameraPosition.y, 0.0f};
        if (!(t.position() == position)) t.SetPosition(position);
    }
    RectTransform::Of(*gameObject())
        .SetCanvasSize({v.pixelWidth / v.scaleFactor, v.pixelHeight / v.scaleFactor});
}

Vec3 Canvas::ScreenToWorldPoint(Vec2 screen) const {
    if (const Camera* cam = viewCamera()) {
        Vec3 w = cam->ScreenToWorldPoint({screen.x, screen.y, 0.0f});
        return {w.x, w.y, 0.0f};
    }
    // Screen y runs down and world y up, hence the swapped subtraction: on an 800 pixel high
    // screen, y = 0 maps to (400 - 0) / 100 = 4. WorldToScreenPoint inverts this.
    return {(screen.x - Screen::width() * 0.5f) / kFallbackPixelsPerUnit,
            (Screen::height() * 0.5f - screen.y) / kFallbackPixelsPerUnit, 0.0f};
}

Vec2 Canvas::WorldToScreenPoint(Vec3 world) const {
    if (const Camera* cam = viewCamera()) return cam->WorldToScreenPoint(world).xy();
    return {world.x * kFallbackPixelsPerUnit + Screen::width() * 0.5f,
            Screen::height() * 0.5f - world.y * kFallbackPixelsPerUnit};
}

// --- CanvasScaler ---

void CanvasScaler::Reflect(ComponentType<CanvasScaler>& type) {
    type.Setter<Vec2>(
            "referenceResolution",
            [](CanvasScaler& s, const nlohmann::json& v, LoadContext& ctx, std::string& error) {
                // Parsed into a copy, so a refused value leaves the field as it was.
                Vec2 r = s.referenceResolution_;
                if (!FieldTraits<Vec2>::Parse(v, r, ctx, error)) return false;
                if (!(r.x > 0.0f && r.y > 0.0f)) {
                    error = fmt::format(
                        "reference resolution must be above 0 on both sides, got [{}, {}]", r.x,
                        r.y);
                    return false;
                }
                s.referenceResolution_ = r;
                return true;
            })
        .Setter<float>("matchWidthOrHeight", [](CanvasScaler& s, const nlohmann::json& v,
                                                LoadContext& ctx, std::string& error) {
            float m = 0.0f;
            if (!FieldTraits<float>::Parse(v, m, ctx, error)) return false;
            if (m < 0.0f || m > 1.0f) {
                error = fmt::format("matchWidthOrHeight must be within 0..1, got {}", m);
                return false;
            }
            s.match_ = m;
            return true;
        });
}

void CanvasScaler::SetReferenceResolution(Vec2 resolution) {
    // Written as a negated test so that NaN is refused too.
    if (!(resolution.x > 0.0f && resolution.y > 0.0f)) {
        log::Warning("ui",
                     "CanvasScaler on \"{}\": reference resolution [{}, {}] refused (both sides "
                     "must be above 0)",
                     gameObject() ? gameObject()->name() : std::string("?"), resolution.x,
                     resolution.y);
        return;
    }
    referenceResolution_ = resolution;
    NotifyCanvas();
}

void CanvasScaler::SetMatchWidthOrHeight(float weight) {
    match_ = std::clamp(weight, 0.0f, 1.0f);
    NotifyCanvas();
}

void CanvasScaler::NotifyCanvas() {
    if (!gameObject()) return;
    if (Canvas* canvas = gameObject()->GetComponent<Canvas>()) {
        // Marked dirty even when the canvas is inactive, so the new scale is picked up at its next
        // refresh.
        canvas->MarkDirty();
        // Lay out at once, so code reading positions right after sees them
        // (not while the object goes away with its scaler).
        if (canvas->isActiveAndEnabled() && !gameObject()->isDestroying()) canvas->Refresh();
    }
}

float CanvasScaler::ScaleFactorFor(int width, int height) const {
    return ScaleFactor({static_cast<float>(width), static_cast<float>(height)},
                       referenceResolution_, match_);
}

// Blends the width and height ratios by their logarithms, so doubling on one side and halving on
// the other cancel out at 0.5. With display 3200x600 and reference 800x600 the logs are 2 and 0:
// match 0 gives 4, match 1 gives 1, and 0.5 gives 2.
float CanvasScaler::ScaleFactor(Vec2 display, Vec2 reference, float match) {
    if (display.x <= 0.0f || display.y <= 0.0f || reference.x <= 0.0f || reference.y <= 0.0f)
        return 1.0f;
    float logWidth = std::log2(display.x / reference.x);
    float logHeight = std::log2(display.y / reference.y);
    float m = std::clamp(match, 0.0f, 1.0f);
    return std::exp2(logWidth + (logHeight - logWidth) * m);
}

// --- CanvasGroup ---

void CanvasGroup::Reflect(ComponentType<CanvasGroup>& type) {
    type.Field("alpha", &CanvasGroup::alpha_)
        .Field("interactable", &CanvasGroup::interactable_)
        .Field("blocksRaycasts", &CanvasGroup::blocksRaycasts_)
        .Field("ignoreParentGroups", &CanvasGroup::ignoreParentGroups_);
}

// Leaves the version alone, because alpha plays no part in AllowsInteraction.
void CanvasGroup::SetAlpha(float alpha) { alpha_ = std::clamp(alpha, 0.0f, 1.0f); }

namespace {
// Starts at 1, so a reader whose remembered version begins at 0 sees a difference on its first
// check.
unsigned g_interactionVersion = 1;
}

unsigned CanvasGroup::interactionVersion() { return g_interactionVersion; }

void CanvasGroup::SetInteractable(bool interactable) {
    if (interactable == interactable_) return;
    interactable_ = interactable;
    ++g_interactionVersion;
}

void CanvasGroup::SetIgnoreParentGroups(bool ignore) {
    if (ignore == ignoreParentGroups_) return;
    ignoreParentGroups_ = ignore;
    ++g_interactionVersion;
}

void CanvasGroup::OnEnable() {
    ++g_interactionVersion;
    // The first group to enable holds the slot; a later one on the same object does not displace
    // it.
    if (auto* rt = gameObject()->GetComponent<RectTransform>(); rt && !rt->group())
        rt->SetGroup(this);
}

void CanvasGroup::OnDisable() {
    ++g_interactionVersion;
    auto* rt = gameObject()->GetComponent<RectTransform>();
    if (!rt || rt->group() != this) return;
    CanvasGroup* next = nullptr;
    // Hands the slot to the first other active group on the object, or clears it if there is none.
    for (CanvasGroup* g : gameObject()->GetComponents<CanvasGroup>())
        if (g != this && g->isActiveAndEnabled() && !next) next = g;
    rt->SetGroup(next);
}

// With a RectTransform the slot decides; without one, the component counts only while active and
// enabled.
CanvasGroup* CanvasGroup::On(const GameObject& object) {
    if (const auto* rt = object.GetComponent<RectTransform>()) return rt->group();
    CanvasGroup* g = object.GetComponent<CanvasGroup>();
    return g && g->isActiveAndEnabled() ? g : nullptr;
}

// Walks from the object up to the root. The first non-interactable group refuses, and a group that
// ignores its parents ends the walk with a yes, so a blocking group above it has no effect. Its
// own switch is tested first, so ignoring parents does not override it. With no groups at all the
// answer is yes.
bool CanvasGroup::AllowsInteraction(const GameObject& object) {
    for (const Transform* t = &object.transform(); t; t = t->parent()) {
        // One group per object, as the draw walk reads it.
        const CanvasGroup* g = On(*t->gameObject());
        if (!g || !g->isActiveAndEnabled()) continue;
        if (!g->interactable_) return false;
        if (g->ignoreParentGroups_) return true;
    }
    return true;
}

}  // namespace engine
