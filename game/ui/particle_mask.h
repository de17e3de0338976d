// ParticleMask: lets a particle effect play only while it lies inside a UI
// rectangle. The effect is started when its position crosses into the
// rectangle (strictly inside its world corners) and stopped when it crosses
// out; in between this component leaves it alone, so an effect started by
// other code while outside plays on until the next crossing.
#pragma once

#include <string_view>

#include "engine/core/component.h"
#include "engine/core/object.h"

namespace engine {
class GameObject;
class ParticleSystem;
class RectTransform;
template <typename T>
class ComponentType;
}  // namespace engine

class ParticleMask : public engine::Component {
public:
    /// The UI object whose rectangle is the visible area.
    engine::Ref<engine::GameObject> maskObject;
    /// Its rectangle, found at start.
    engine::Ref<engine::RectTransform> maskRect;
    /// The particle system of this object, found at start.
    engine::Ref<engine::ParticleSystem> particles;
    /// This component has last started the particles.
    bool isPlaying = false;

    /// Template field: maskObject.
    static void Reflect(engine::ComponentType<ParticleMask>& type);
    /// The name templates use for this component.
    std::string_view typeName() const override { return "ParticleMask"; }

    /// Finds maskRect and particles and stops the particles (with their children).
    void Start() override;
    /// Starts or stops the particles on a crossing of the rectangle's edge.
    void Update() override;
};
