#include "engine/ui/graphic.h"

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/transform.h"
#include "engine/resources/type_registry.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"

namespace engine {

void Graphic::Reflect(ComponentType<Graphic>& type) {
    type.Field("color", &Graphic::color_).Field("raycastTarget", &Graphic::raycastTarget_);
}

Color Graphic::DrawColor(float groupAlpha) const {
    return {color_.r * tint_.r, color_.g * tint_.g, color_.b * tint_.b, color_.a * tint_.a * groupAlpha};
}

RectTransform& Graphic::rectTransform() const {
    if (RectTransform* rt = rect_.get()) return *rt;
    RectTransform& rt = RectTransform::Of(*gameObject());
    rect_ = Ref<RectTransform>(&rt);
    return rt;
}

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

void Graphic::OnDisable() {
    RectTransform* rt = rect_.get();
    if (!rt || rt->graphic() != this) return;
    // Another enabled graphic of the object, if there is one, takes over.
    Graphic* next = nullptr;
    for (Graphic* g : gameObject()->GetComponents<Graphic>())
        if (g != this && g->isActiveAndEnabled()) next = next ? next : g;
    rt->SetGraphic(next);
}

}  // namespace engine
