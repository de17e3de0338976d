// EventSystem: turns the pointer into UI events.
//
// Each frame, after Input has latched the pointer, it raycasts the UI at
// the pointer (UiSystem::Raycast: top-most element first) and delivers:
//   press    OnPointerDown to the nearest handler at or above the top-most hit
//   release  OnPointerUp to the object that got the press; OnPointerClick if
//            the pointer comes up over the same click handler it went down
//            on and no drag began
//   drag     once the held pointer has moved more than dragThreshold pixels
//            from the press point: OnBeginDrag, then OnDrag on every move,
//            and OnEndDrag on release, to the nearest drag handlers at or
//            above the pressed element. A drag cancels the click; a press
//            handler that is not the drag handler gets OnPointerUp when the
//            drag begins.
// A handler is a component of the hit object or of its nearest ancestor that
// implements the interface and is enabled. A press and a release within one
// frame still make a click. Handlers run in the systems' BeginFrame phase,
// before components' Update; they may create, destroy and move objects (the
// event system holds only Refs and re-checks them).
//
// One event system per engine, reached through EventSystem::Get(); the first
// Canvas adds it. Main thread only.
#pragma once

#include <vector>

#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/core/system.h"
#include "engine/ui/ui_system.h"

namespace engine {

class Component;
class Engine;
class GameObject;

/// The pointer as a UI handler sees it. Positions are display pixels
/// (origin top-left, y down) unless named world.
struct PointerEventData {
    Vec2 position{};
    /// Where the pointer went down.
    Vec2 pressPosition{};
    /// Movement since the previous event of this press.
    Vec2 delta{};
    /// position() as a world point of the pressed element's canvas plane.
    Vec3 worldPosition{};
    Vec3 pressWorldPosition{};
    /// The top-most element under the pointer now (may be empty).
    RaycastResult currentRaycast;
    /// The top-most element under the pointer when it went down.
    RaycastResult pressRaycast;
    /// The object that got OnPointerDown (or would get the click).
    Ref<GameObject> pointerPress;
    /// The object that gets the drag events.
    Ref<GameObject> pointerDrag;
    /// True between OnBeginDrag and OnEndDrag.
    bool dragging = false;
    /// Still a click candidate: no drag began since the press.
    bool eligibleForClick = false;
};

class IPointerDownHandler {
public:
    virtual ~IPointerDownHandler() = default;
    /// The pointer went down over this element.
    virtual void OnPointerDown(PointerEventData& event) = 0;
};
class IPointerUpHandler {
public:
    virtual ~IPointerUpHandler() = default;
    /// The pointer that went down over this element came up (anywhere).
    virtual void OnPointerUp(PointerEventData& event) = 0;
};
class IPointerClickHandler {
public:
    virtual ~IPointerClickHandler() = default;
    /// Down and up over this element, without a drag in between.
    virtual void OnPointerClick(PointerEventData& event) = 0;
};
class IBeginDragHandler {
public:
    virtual ~IBeginDragHandler() = default;
    /// The held pointer moved past the drag threshold.
    virtual void OnBeginDrag(PointerEventData& event) = 0;
};
class IDragHandler {
public:
    virtual ~IDragHandler() = default;
    /// The pointer moved while dragging (also in the frame the drag began).
    virtual void OnDrag(PointerEventData& event) = 0;
};
class IEndDragHandler {
public:
    virtual ~IEndDragHandler() = default;
    /// The pointer came up after a drag began.
    virtual void OnEndDrag(PointerEventData& event) = 0;
};

class EventSystem final : public System {
public:
    /// After Input (-100) and the UI system's refit (-95).
    static constexpr int kSystemOrder = -90;
    /// Default movement, in display pixels, before a held pointer drags.
    static constexpr float kDefaultDragThreshold = 10.0f;

    /// The event system of the current engine; null (a contract failure,
    /// logged) without an engine or when the engine was built without one.
    static EventSystem* Get();
    /// The event system of `engine`, added (with the UI system) if it has
    /// none. Call where the engine is built; canvases never add it.
    static EventSystem& Of(Engine& engine);

    explicit EventSystem(Engine& engine) : engine_(engine) {}

    /// Every raycast target under the display point `screen`, top-most first
    /// (see UiSystem::Raycast).
    std::vector<RaycastResult> RaycastAll(Vec2 screen) const;
    /// True when any UI element that takes the pointer is under the pointer's
    /// current position (a press there must not start a path in the world).
    bool IsPointerOverUI() const;
    /// True when some UI element is under the display point `screen`.
    bool IsPointOverUI(Vec2 screen) const;

    /// Pixels the held pointer must move from the press point before a drag begins.
    float dragThreshold() const { return dragThreshold_; }
    void SetDragThreshold(float pixels) { dragThreshold_ = pixels < 0.0f ? 0.0f : pixels; }
    /// While false no UI events are sent. Turning it off during a press
    /// cancels the press: its handlers get OnPointerUp (and OnEndDrag when
    /// dragging), and no click follows.
    bool sendEvents() const { return sendEvents_; }
    void SetSendEvents(bool send);

    /// The press in progress, if the pointer is held over UI.
    const PointerEventData* currentPress() const {
        return pressing_ && event_.pressRaycast.gameObject ? &event_ : nullptr;
    }

    /// Reads the pointer and sends this frame's events (engine only).
    void BeginFrame() override;

private:
    void Press(Vec2 position);
    void Move(Vec2 position);
    void Release(Vec2 position);
    void UpdateRaycast(Vec2 position);
    void CancelPress();
    void EndPress();

    Engine& engine_;
    PointerEventData event_;
    bool pressing_ = false;
    Vec2 lastPosition_{};
    // Handlers found at the press, one per kind of event.
    Ref<Component> upHandler_, clickHandler_, beginDragHandler_, dragHandler_, endDragHandler_;
    float dragThreshold_ = kDefaultDragThreshold;
    bool sendEvents_ = true;
    mutable std::vector<RaycastResult> hits_;  // reused between raycasts
};

}  // namespace engine
