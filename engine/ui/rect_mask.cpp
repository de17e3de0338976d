/*
 * Registers the mask with its object's RectTransform while enabled; disabling clears that slot
 * only if this mask still holds it.
 */
#include "engine/ui/rect_mask.h"

#include "engine/core/game_object.h"
#include "engine/resources/type_registry.h"
#include "engine/ui/rect_transform.h"

namespace engine {

void RectMask::Reflect(ComponentType<RectMask>&) {}

void RectMask::OnEnable() { RectTransform::Of(*gameObject()).SetMask(this); }

void RectMask::OnDisable() {
    auto* rt = gameObject()->GetComponent<RectTransform>();
    if (rt && rt->mask() == this) rt->SetMask(nullptr);
}

}  // namespace engine
