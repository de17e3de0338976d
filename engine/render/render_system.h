// RenderSystem: draws the scene once per frame in the engine's Render phase.
//
// Renderables (sprites, lines, particles) and cameras put themselves on its
// lists while enabled, so a frame never walks the scene. Each frame it
// sorts the renderables (see renderable.h), clears to the main camera's
// background colour, draws them through the camera's view, then runs the
// overlays (the UI canvas) in their order, and presents.
//
// The renderer starts as the null back end: headless runs skip drawing
// entirely. The platform layer (window) or a test (offscreen) installs
// another with SetRenderer. Reached from static code by RenderSystem::Get().
// Main thread only.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/system.h"
#include "engine/render/renderer.h"

namespace engine {

class Camera;
class Engine;
class Renderable;

class RenderSystem final : public System {
public:
    /// Order among systems: after everything else in the Render phase.
    static constexpr int kSystemOrder = 1000;

    /// The render system of the current engine; null (a contract failure,
    /// logged) without an engine or when the engine was built without one.
    static RenderSystem* Get();
    /// The render system of `engine`, added if it has none. Call where the
    /// engine is built; renderers and cameras never add it.
    static RenderSystem& Of(Engine& engine);

    /// A system for `engine`; normally made through Of().
    explicit RenderSystem(Engine& engine);
    ~RenderSystem() override;

    /// Installs the back end (null puts back the null renderer).
    void SetRenderer(std::unique_ptr<Renderer> renderer);
    /// Hands the back end to the caller and draws nothing until one is set
    /// again (a tool running many frames headless in a windowed run).
    std::unique_ptr<Renderer> TakeRenderer();
    Renderer& renderer() { return *renderer_; }

    /// Draws one frame now: what the Render phase does.
    void DrawFrame();
    void Render() override { DrawFrame(); }
    /// True while a listed renderable animates by itself toward something
    /// (particles in flight, an animation with an end).
    bool IsBusy() const override;
    /// True while a listed renderable only loops (Renderable::IsAmbient).
    bool IsAmbient() const override;

    /// Something drawn after the world each frame, such as the UI canvas. It
    /// gets the renderer with the world view set; it may SetView its own.
    /// Lower `order` draws first. Returns an id for RemoveOverlay (0 for an
    /// empty function, which is not added). Overlays hold scene objects as Refs.
    using Overlay = std::function<void(Renderer& renderer)>;
    int AddOverlay(Overlay draw, int order = 0);
    void RemoveOverlay(int id);

    /// The renderables in the order the next frame draws them.
    std::vector<Renderable*> DrawOrder();
    /// Number of renderables on the list.
    size_t renderableCount() const { return renderables_.size(); }

    /// See Camera::main().
    Camera* mainCamera() const;

    // --- Called by the components themselves ---
    /// Renderables join in OnEnable and leave in OnDisable; repeats are ignored.
    void Register(Renderable& renderable);
    void Unregister(Renderable& renderable);
    /// Cameras likewise.
    void RegisterCamera(Camera& camera);
    void UnregisterCamera(Camera& camera);

private:
    struct SortEntry {
        int layer;
        int order;
        float depth;
        uint64_t creation;
        Renderable* renderable;
    };
    struct OverlayEntry {
        int id;
        int order;
        Overlay draw;
    };

    void Sort();
    void InsertOverlay(OverlayEntry entry);

    std::unique_ptr<Renderer> renderer_;
    std::vector<Ref<Renderable>> renderables_;
    std::vector<Ref<Camera>> cameras_;
    std::vector<SortEntry> sorted_;  // reused every frame
    std::vector<OverlayEntry> overlays_;
    std::vector<OverlayEntry> pendingOverlays_;  // added while overlays draw
    int nextOverlayId_ = 1;
    bool drawingOverlays_ = false;
    bool warnedNoCamera_ = false;
};

}  // namespace engine
