/*
 * Widens an orthographic camera at start on displays narrower than the canvas's reference shape,
 * so the reference width stays in view. It runs once, in Awake.
 */
#include "game/ui/responsive_view.h"

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/render/camera.h"
#include "engine/resources/type_registry.h"
#include "engine/ui/canvas.h"

void ResponsiveView::Reflect(engine::ComponentType<ResponsiveView>& type) {
    type.Field("UICanvas", &ResponsiveView::UICanvas);
}

void ResponsiveView::Awake() {
    c = engine::Ref<engine::Camera>(gameObject()->GetComponent<engine::Camera>());
    if (!c) {
        engine::log::Error("ui", "ResponsiveView on '{}': no Camera on the object",
                           gameObject()->name());
        return;
    }
    if (!UICanvas) {
        engine::log::Error("ui", "ResponsiveView on '{}': UICanvas is not set",
                           gameObject()->name());
        return;
    }
    const engine::Vec2 reference = UICanvas->referenceResolution();
    const float displayAspect =
        static_cast<float>(c->pixelWidth()) / static_cast<float>(c->pixelHeight());
    // A 1080 x 1920 reference on a 1080 x 2400 display gives 0.5625 / 0.45 = 1.25, so size 5
    // becomes 6.25. On a wider display the ratio is below 1 and the size stays.
    const float r = (reference.x / reference.y) / displayAspect;
    const float size = c->orthographicSize();
    const float widened = r * size;
    if (widened > size) c->SetOrthographicSize(widened);
}
