// Registration of the render components with the component registry.
#pragma once

namespace engine {

/// Registers Camera, SpriteRenderer, LineRenderer and ParticleSystem (and
/// their fields) with TypeRegistry. Call once at start-up; repeated calls do nothing more.
void RegisterRenderTypes();

}  // namespace engine
