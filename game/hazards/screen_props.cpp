/*
 * Fits the camera and the grounds to the display by comparing its aspect with a reference one.
 * ScaleScreen takes that reference from the UI canvas, GroundDynamic from its own constant, and
 * each keeps the authored value unless the computed one goes further.
 */
#include "game/hazards/screen_props.h"

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/render/camera.h"
#include "engine/resources/type_registry.h"
#include "engine/ui/canvas.h"

void ScaleScreen::Reflect(engine::ComponentType<ScaleScreen>& type) {
    type.Field("UICanvas", &ScaleScreen::UICanvas);
}

void ScaleScreen::Awake() {
    c = engine::Ref<engine::Camera>(gameObject()->GetComponent<engine::Camera>());
    if (!c) {
        engine::log::Error("level", "ScaleScreen on '{}': no Camera on the object",
                           gameObject()->name());
        return;
    }
    if (!UICanvas) {
        engine::log::Error("level", "ScaleScreen on '{}': UICanvas is not set",
                           gameObject()->name());
        return;
    }
    const engine::Vec2 reference = UICanvas->referenceResolution();
    const float aspect = engine::Screen::aspect();
    const float authored = c->orthographicSize();
    // With a 1080 x 1920 reference (0.5625) and a display of 0.45, size 5 becomes 5 / 0.8 = 6.25.
    const float widened = authored * 1.0f / (aspect / (reference.x / reference.y));
    if (widened > authored) c->SetOrthographicSize(widened);
}

void GroundDynamic::Awake() {
    engine::Transform& t = transform();
    const engine::Vec3 start = t.position();
    // On a 0.45 display y -4 gives -5 and is used; on a 0.75 display it gives -3, so -4 stays.
    const float lowered = start.y * 1.0f / (engine::Screen::aspect() / kReferenceAspect);
    t.SetPosition({start.x, start.y < lowered ? start.y : lowered, 0.0f});
}
