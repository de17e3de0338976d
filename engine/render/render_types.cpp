/*
 * Binds the five concrete render components to their names in the type registry; Renderable is
 * abstract and has no entry of its own, so a new renderable type needs its own line here.
 */
#include "engine/render/render_types.h"

#include "engine/render/camera.h"
#include "engine/render/line_renderer.h"
#include "engine/render/particle_system.h"
#include "engine/render/scrolling_sprite_renderer.h"
#include "engine/render/sprite_renderer.h"
#include "engine/resources/type_registry.h"

namespace engine {

void RegisterRenderTypes() {
    TypeRegistry& registry = TypeRegistry::Instance();
    registry.Register<Camera>("Camera");
    registry.Register<SpriteRenderer>("SpriteRenderer");
    registry.Register<LineRenderer>("LineRenderer");
    registry.Register<ParticleSystem>("ParticleSystem");
    registry.Register<ScrollingSpriteRenderer>("ScrollingSpriteRenderer");
}

}  // namespace engine
