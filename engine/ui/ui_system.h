// UiSystem: keeps the canvases of an engine fitted to their cameras and the
// display, draws them above the world, and finds the elements under a point.
//
// Canvases put themselves on its list while enabled. At the start of every
// frame (before the event system reads the pointer) and again after
// LateUpdate (so the frame draws what game code set) it refits the canvases
// whose camera or display changed. It draws through an overlay of the RenderSystem: canvases by
// sortingOrder, each canvas's tree depth first. Main thread only.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/core/system.h"

namespace engine {

class Canvas;
class Engine;
class GameObject;
class Graphic;
class Renderer;

/// One element under a point, as EventSystem::RaycastAll reports it.
struct RaycastResult {
    Ref<GameObject> gameObject;
    Ref<Graphic> graphic;
    Ref<Canvas> canvas;
    /// The point in world units, in the canvas plane.
    Vec3 worldPosition{};
    /// The point in the element's local canvas units (pivot-relative).
    Vec2 localPosition{};
    int sortingOrder = 0;
    /// Position of the element in its canvas's draw order (0 drawn first).
    int drawIndex = 0;
};

class UiSystem final : public System {
public:
    /// Before the event system (-90), after Input (-100).
    static constexpr int kSystemOrder = -95;
    /// Overlay order in the RenderSystem.
    static constexpr int kOverlayOrder = 100;

    /// The UI system of `engine`, added (with its overlay on the render
    /// system) if it has none. Call where the engine is built.
    static UiSystem& Of(Engine& engine);
    /// The UI system of the current engine; null (a contract failure,
    /// logged) without an engine or when the engine was built without one.
    static UiSystem* Get();

    explicit UiSystem(Engine& engine);
    ~UiSystem() override;
    UiSystem(const UiSystem&) = delete;
    UiSystem& operator=(const UiSystem&) = delete;

    // --- Called by canvases ---
    void Add(Canvas& canvas);
    void Remove(Canvas& canvas);
    uint64_t NextEnableIndex() { return nextEnableIndex_++; }

    /// The canvases that draw (enabled root canvases), bottom first. Valid
    /// until the next call.
    const std::vector<Canvas*>& DrawOrder() const;
    /// Refits every canvas whose camera or display changed (see Canvas::Refresh).
    void RefreshCanvases();
    /// Draws every canvas with `renderer` (the overlay does this each frame).
    void Draw(Renderer& renderer);
    /// Every raycast target under the display point `screen` (pixels,
    /// origin top-left), top-most first. Skips inactive objects, disabled
    /// graphics, graphics with raycastTarget false, subtrees of groups that
    /// do not block raycasts, and elements scaled to nothing.
    void Raycast(Vec2 screen, std::vector<RaycastResult>& hits) const;

    void BeginFrame() override { RefreshCanvases(); }
    void LateUpdate() override { RefreshCanvases(); }

private:
    Engine& engine_;
    std::vector<Ref<Canvas>> canvases_;
    mutable std::vector<Canvas*> drawOrder_;  // reused by DrawOrder
    int overlayId_ = 0;
    uint64_t nextEnableIndex_ = 1;
};

}  // namespace engine
