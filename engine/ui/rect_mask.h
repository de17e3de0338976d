// RectMask: shows the elements below it only inside its own rectangle, as a
// scrolling list's viewport does, and lets the pointer hit them only there.
//
// Clipping cuts each picture's rectangle and texture coordinates, so it is
// exact for elements that are not turned against the mask (the usual case:
// lists and pages move, they do not rotate). A turned element is drawn whole
// while it overlaps the mask and hidden once it is entirely outside. Masks
// inside masks show the part common to both. UI skeletons are not clipped.
#pragma once

#include "engine/core/component.h"

namespace engine {

template <typename T>
class ComponentType;

class RectMask final : public Component {
public:
    RectMask() = default;

    /// No fields: an enabled RectMask clips, a disabled one does not.
    static void Reflect(ComponentType<RectMask>& type);

    void OnEnable() override;
    void OnDisable() override;
};

}  // namespace engine
