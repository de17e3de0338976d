/*
 * Converts points between world, viewport and screen space for a 2D orthographic camera, and holds
 * the display size those conversions use. The size sits in the current Context, and the camera
 * reads it afresh, so a resize needs no notice to cameras. The world and viewport conversions go
 * through View(), which caches one matrix and its inverse and rebuilds them when an input differs;
 * the setters therefore only check and store values. The pixel conversions add a scale and a y
 * flip to the viewport ones. Enabling and disabling a camera tells the render system, which main()
 * asks for its answer.
 */
#include "engine/render/camera.h"

#include <cmath>

#include "engine/core/context.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/transform.h"
#include "engine/render/render_system.h"
#include "engine/resources/type_registry.h"

namespace engine {
namespace {

struct ScreenSize {
    int width = Screen::kDefaultWidth;
    int height = Screen::kDefaultHeight;
};

ScreenSize& Size() { return Context::Current().Get<ScreenSize>(); }

}  // namespace

int Screen::width() { return Size().width; }
int Screen::height() { return Size().height; }
// Needs no check for zero: the default height is 960 and SetSize refuses sides below 1. The
// default size gives 540 / 960 = 0.5625.
float Screen::aspect() {
    const ScreenSize& size = Size();
    return float(size.width) / float(size.height);
}

ScreenPixels Screen::pixels() {
    const ScreenSize& size = Size();
    return {size.width, size.height};
}

void Screen::SetSize(int width, int height) {
    // One bad side refuses the pair, so 0x720 leaves the old width and height both in place.
    // ScreenToWorldPoint divides by these sides too.
    if (width < 1 || height < 1) {
        log::Warning("render", "screen size {}x{} refused; it stays {}x{}", width, height,
                     Size().width, Size().height);
        return;
    }
    Size() = ScreenSize{width, height};
}

void Camera::Reflect(ComponentType<Camera>& type) {
    type.Setter<float>(
            "orthographicSize",
            [](Camera& c, const nlohmann::json& v, LoadContext& ctx, std::string& error) {
                float size = 0.0f;
                if (!FieldTraits<float>::Parse(v, size, ctx, error)) return false;
                // The negated test also refuses NaN, which compares false with everything. The
                // value is parsed into a local first, so a refused one leaves the camera's size as
                // it was.
                if (!(size > 0.0f)) {
                    error = "orthographicSize must be above 0, got " + std::to_string(size);
                    return false;
                }
                c.orthographicSize_ = size;
                return true;
            })
        .Field("backgroundColor", &Camera::backgroundColor_);
}

// Callers must handle null: a missing render system gives it too, without a log entry from here.
Camera* Camera::main() {
    Engine* engine = Engine::Current();
    INKWAY_CHECK_OR_RETURN(engine != nullptr, nullptr,
                           "build an engine::Engine before looking for the main camera");
    RenderSystem* system = engine->GetSystem<RenderSystem>();
    return system ? system->mainCamera() : nullptr;
}

void Camera::SetOrthographicSize(float halfHeight) {
    if (!(halfHeight > 0.0f) || !std::isfinite(halfHeight)) {
        log::Warning("render", "camera on \"{}\": orthographic size {} refused; it stays {}",
                     gameObject() ? gameObject()->name() : "", halfHeight, orthographicSize_);
        return;
    }
    orthographicSize_ = halfHeight;
}

float Camera::aspect() const { return aspectOverride_ > 0.0f ? aspectOverride_ : Screen::aspect(); }

// A refused value keeps the present override. Passing 0 does not clear it; that takes ResetAspect.
void Camera::SetAspect(float aspect) {
    if (!(aspect > 0.0f) || !std::isfinite(aspect)) {
        log::Warning("render", "camera aspect {} refused", aspect);
        return;
    }
    aspectOverride_ = aspect;
}

int Camera::pixelWidth() const { return Screen::width(); }
int Camera::pixelHeight() const { return Screen::height(); }

// The returned reference points into the cache, so a later call that rebuilds it changes what the
// caller sees. This const method writes view_, so concurrent calls on one camera need outside
// locking.
const Camera::ViewMatrices& Camera::View() const {
    const Transform* parent = gameObject() ? transform().parent() : nullptr;
    const unsigned version = gameObject() ? transform().version() : 0;
    const float aspectNow = aspect();
    if (view_.valid && view_.parent == parent && view_.transformVersion == version &&
        view_.orthographicSize == orthographicSize_ && view_.aspect == aspectNow)
        return view_;
    // Without a game object the entry stays invalid and is rebuilt on each call, so nothing
    // computed before attachment is reused afterwards.
    view_.valid = gameObject() != nullptr;
    view_.parent = parent;
    view_.transformVersion = version;
    view_.orthographicSize = orthographicSize_;
    view_.aspect = aspectNow;
    view_.z = gameObject() ? transform().position().z : 0.0f;
    view_.toViewport = MakeWorldToViewport();
    view_.fromViewport = view_.toViewport.Inverse();
    return view_;
}

Affine2D Camera::WorldToViewport() const { return View().toViewport; }

Affine2D Camera::MakeWorldToViewport() const {
    const Vec3 p = gameObject() ? transform().position() : Vec3{};
    const float angle = gameObject() ? transform().rotation() * kDegToRad : 0.0f;
    const float cs = std::cos(angle), sn = std::sin(angle);
    // One over the view's full width and height in world units. With size 5 and aspect 0.5625 the
    // view is 5.625 by 10 units, so kx is about 0.178 and ky is 0.1.
    const float kx = 1.0f / (2.0f * orthographicSize_ * aspect());
    const float ky = 1.0f / (2.0f * orthographicSize_);
    // Into the camera's frame (undo its position and rotation), then scale
    // the view rectangle to 0..1 around its centre.
    Affine2D m;
    // These terms apply the inverse of the camera's rotation; tx and ty rotate its position the
    // same way, negate it and add 0.5. An unrotated camera at y = 3 with ky = 0.1 has ty = 0.2, so
    // world y 8 maps to 0.8 + 0.2 = 1, the top edge.
    m.a = cs * kx;
    m.c = sn * kx;
    m.tx = -(cs * p.x + sn * p.y) * kx + 0.5f;
    m.b = -sn * ky;
    m.d = cs * ky;
    m.ty = -(-sn * p.x + cs * p.y) * ky + 0.5f;
    return m;
}

Affine2D Camera::WorldToPixels(float outputWidth, float outputHeight) const {
    // Viewport y runs up, pixels run down.
    Affine2D v = WorldToViewport();
    Affine2D m;
    m.a = v.a * outputWidth;
    m.c = v.c * outputWidth;
    m.tx = v.tx * outputWidth;
    // Expands (1 - v.y) * outputHeight: the y terms change sign and the offset becomes 1 - ty. On
    // a 960 pixel output, viewport y 0.25 lands on row 720.
    m.b = -v.b * outputHeight;
    m.d = -v.d * outputHeight;
    m.ty = (1.0f - v.ty) * outputHeight;
    return m;
}

Vec3 Camera::WorldToViewportPoint(Vec3 world) const {
    const ViewMatrices& view = View();
    const Vec3 v = view.toViewport.TransformPoint({world.x, world.y, 0.0f});
    // Depth bypasses the matrix: a point at z 0 seen from a camera at z -10 gets 10, and
    // ViewportToWorldPoint adds the camera's z back.
    return {v.x, v.y, world.z - view.z};
}

Vec3 Camera::ViewportToWorldPoint(Vec3 viewport) const {
    const ViewMatrices& view = View();
    const Vec3 w = view.fromViewport.TransformPoint({viewport.x, viewport.y, 0.0f});
    return {w.x, w.y, view.z + viewport.z};
}

Vec3 Camera::WorldToScreenPoint(Vec3 world) const {
    const Vec3 v = WorldToViewportPoint(world);
    // The viewport spans the whole display here, even when SetAspect has given the camera another
    // shape.
    const ScreenPixels screen = Screen::pixels();
    return {v.x * float(screen.width), (1.0f - v.y) * float(screen.height), v.z};
}

Vec3 Camera::ScreenToWorldPoint(Vec3 screen) const {
    // Undoes WorldToScreenPoint. On the default display, pixel (540, 0) becomes viewport (1, 1);
    // an unrotated camera of size 5 at the origin puts that at world (2.8125, 5).
    const ScreenPixels display = Screen::pixels();
    return ViewportToWorldPoint(
        {screen.x / float(display.width), 1.0f - screen.y / float(display.height), screen.z});
}

void Camera::OnEnable() {
    if (RenderSystem* system = SystemOf<RenderSystem>(engine(), "RenderSystem"))
        system->RegisterCamera(*this);
}

void Camera::OnDisable() {
    if (RenderSystem* system = engine().GetSystem<RenderSystem>()) system->UnregisterCamera(*this);
}

}  // namespace engine
