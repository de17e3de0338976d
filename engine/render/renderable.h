// Renderable: the base of components the render system draws (sprites,
// lines, particles). While enabled and active it is on the render system's
// list (added in OnEnable, removed in OnDisable), so a frame never walks the
// scene to find what to draw.
//
// Draw order: sorting layer (the SortingLayers table), then sortingOrder
// (lower first), then depth (larger z first: further from the camera, which
// looks toward +z), then creation order.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/core/component.h"

namespace engine {

class Camera;
class Renderer;
template <typename T>
class ComponentType;

/// What a renderable needs to draw itself.
struct DrawContext {
    Renderer& renderer;
    const Camera& camera;
    /// Output pixels per world unit, for sizes that should be one pixel.
    float pixelsPerUnit;
};

class Renderable : public Component {
public:
    /// On the Default layer, order 0, with the next creation index.
    Renderable();

    /// Template fields: sortingLayerName, sortingOrder.
    static void Reflect(ComponentType<Renderable>& type);

    const std::string& sortingLayerName() const { return sortingLayerName_; }
    /// The sorting layer by name (see SortingLayers).
    void SetSortingLayerName(std::string name);
    /// Order within the sorting layer; lower draws first.
    int sortingOrder() const { return sortingOrder_; }
    void SetSortingOrder(int order) { sortingOrder_ = order; }
    /// Position of the sorting layer in the table (unknown names: Default's).
    int sortingLayerIndex() const;
    /// Creation order of renderables, the last tie-break of sorting.
    uint64_t creationIndex() const { return creationIndex_; }

    /// Puts the component on screen through ctx.renderer; called by the
    /// render system between BeginFrame and EndFrame. Must not change the scene.
    virtual void Draw(const DrawContext& ctx) = 0;
    /// True while the picture changes by itself (particles in flight, a
    /// skeleton playing); lets a window loop sleep when nothing moves.
    virtual bool IsAnimating() const { return false; }
    /// True while it animates only by loops with nothing queued after them
    /// (an idle animation), which a window may redraw at a lower rate.
    virtual bool IsAmbient() const { return false; }

    /// Join and leave the render system's list; subclasses use the hooks below.
    void OnEnable() final;
    void OnDisable() final;

protected:
    /// Hooks for subclasses, run after joining and before leaving the render list.
    virtual void OnRenderableEnable() {}
    virtual void OnRenderableDisable() {}

private:
    friend class RenderSystem;

    std::string sortingLayerName_{"Default"};
    int sortingOrder_ = 0;
    uint64_t creationIndex_;
    mutable int cachedLayerIndex_ = 0;
    mutable unsigned cachedLayerVersion_ = ~0u;
    int renderSlot_ = -1;  // index in the render system's list while registered
};

}  // namespace engine
