/*
 * Gives each renderable its creation number and sorting keys, and ties its enabled state to the
 * render system's list. The layer name is resolved to an index on demand and cached until the name
 * or the layer table's version changes.
 */
#include "engine/render/renderable.h"

#include <atomic>

#include "engine/core/engine.h"
#include "engine/render/render_system.h"
#include "engine/render/sorting_layers.h"
#include "engine/resources/type_registry.h"

namespace engine {
namespace {

std::atomic<uint64_t> g_nextCreationIndex{1};

}  // namespace

Renderable::Renderable() : creationIndex_(g_nextCreationIndex++) {}

void Renderable::Reflect(ComponentType<Renderable>& type) {
    type.Field("sortingLayerName", &Renderable::sortingLayerName_)
        .Field("sortingOrder", &Renderable::sortingOrder_);
}

void Renderable::SetSortingLayerName(std::string name) {
    sortingLayerName_ = std::move(name);
    // Forces the next sortingLayerIndex call to resolve the new name.
    cachedLayerVersion_ = ~0u;
}

int Renderable::sortingLayerIndex() const {
    const unsigned version = SortingLayers::version();
    if (cachedLayerVersion_ != version) {
        cachedLayerIndex_ = SortingLayers::ResolveOrDefault(sortingLayerName_);
        cachedLayerVersion_ = version;
    }
    return cachedLayerIndex_;
}

void Renderable::OnEnable() {
    if (RenderSystem* system = SystemOf<RenderSystem>(engine(), "RenderSystem"))
        system->Register(*this);
    OnRenderableEnable();
}

void Renderable::OnDisable() {
    // The reverse of OnEnable: the subclass hook runs while the object is still listed.
    OnRenderableDisable();
    if (RenderSystem* system = engine().GetSystem<RenderSystem>()) system->Unregister(*this);
}

}  // namespace engine
