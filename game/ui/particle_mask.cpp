/*
 * Switches a particle effect on and off as its object moves in and out of a UI rectangle. Start
 * looks up both parts and stops the effect, which matches isPlaying being false; Update then
 * compares positions and acts when the side has changed.
 */
#include "game/ui/particle_mask.h"

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/render/particle_system.h"
#include "engine/resources/type_registry.h"
#include "engine/ui/rect_transform.h"

void ParticleMask::Reflect(engine::ComponentType<ParticleMask>& type) {
    type.Field("maskObject", &ParticleMask::maskObject);
}

void ParticleMask::Start() {
    if (maskObject)
        maskRect =
            engine::Ref<engine::RectTransform>(maskObject->GetComponent<engine::RectTransform>());
    particles =
        engine::Ref<engine::ParticleSystem>(gameObject()->GetComponent<engine::ParticleSystem>());
    if (!maskRect)
        engine::log::Error("ui",
                           "ParticleMask on '{}': maskObject is not set or has no RectTransform",
                           gameObject()->name());
    if (!particles) {
        engine::log::Error("ui", "ParticleMask on '{}': no ParticleSystem on the object",
                           gameObject()->name());
        return;
    }
    particles->Stop(true);
}

void ParticleMask::Update() {
    if (!maskRect || !particles) return;
    // Taken anew at each update, so a rectangle that moves or is resized is followed.
    const auto corners = maskRect->GetWorldCorners();
    const engine::Vec3 bottomLeft = corners[0];
    const engine::Vec3 topRight = corners[2];
    const engine::Vec3 p = transform().position();
    const bool inside =
        bottomLeft.x < p.x && p.x < topRight.x && bottomLeft.y < p.y && p.y < topRight.y;
    // The flag keeps Play from being called again at each update spent inside. An object exactly
    // on an edge counts as outside.
    if (inside) {
        if (!isPlaying) particles->Play(true);
        isPlaying = true;
    } else {
        if (isPlaying) particles->Stop(true);
        isPlaying = false;
    }
}
