/*
 * Turns the pointer state latched by Input into press, move and release calls on components that
 * implement the UI handler interfaces. BeginFrame drives a small state machine: Press raycasts,
 * looks up one handler per kind of event and stores them, Move and Release reuse those stored
 * handlers, and EndPress clears them. All steps share event_, which handlers receive by reference
 * and may change. Handlers are kept as Refs and checked again at each send, because an earlier
 * handler may have destroyed or disabled them.
 */
#include "engine/ui/event_system.h"

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/platform/input.h"
#include "engine/ui/canvas.h"

namespace engine {
namespace {

// The nearest enabled component implementing H on `object` or above it.
template <typename H>
Ref<Component> FindHandler(GameObject* object) {
    // A disabled handler does not stop the search: the walk goes on to the next component and then
    // to the parent. A null object gives an empty Ref.
    for (Transform* t = object ? &object->transform() : nullptr; t; t = t->parent())
        for (H* handler : t->gameObject()->GetComponents<H>()) {
            // The handler interfaces do not derive from Component, so this is a cross cast to the
            // component that implements both. Send casts back the same way.
            auto* component = dynamic_cast<Component*>(handler);
            if (component && component->isActiveAndEnabled()) return Ref<Component>(component);
        }
    return {};
}

// Calls `fn` on the handler if it is still there and enabled.
template <typename H, typename F>
void Send(const Ref<Component>& handler, F fn) {
    Component* c = handler.get();
    if (!c || !c->isActiveAndEnabled()) return;
    if (auto* h = dynamic_cast<H*>(c)) fn(*h);
}

Ref<GameObject> ObjectOf(const Ref<Component>& handler) {
    Component* c = handler.get();
    return c ? Ref<GameObject>(c->gameObject()) : Ref<GameObject>();
}

}  // namespace

EventSystem* EventSystem::Get() { return CurrentSystem<EventSystem>("EventSystem"); }

EventSystem& EventSystem::Of(Engine& engine) {
    if (EventSystem* es = engine.GetSystem<EventSystem>()) return *es;
    // The canvases must be fitted before the pointer is read.
    UiSystem::Of(engine);
    return engine.AddSystem<EventSystem>(kSystemOrder, engine);
}

std::vector<RaycastResult> EventSystem::RaycastAll(Vec2 screen) const {
    std::vector<RaycastResult> hits;
    if (UiSystem* ui = engine_.GetSystem<UiSystem>()) ui->Raycast(screen, hits);
    return hits;
}

// Shares hits_ with UpdateRaycast to avoid an allocation per query. A handler may call this in the
// middle of an event, since event_ holds its own copy of the top hit.
bool EventSystem::IsPointOverUI(Vec2 screen) const {
    UiSystem* ui = engine_.GetSystem<UiSystem>();
    if (!ui) return false;
    ui->Raycast(screen, hits_);
    return !hits_.empty();
}

bool EventSystem::IsPointerOverUI() const {
    const Input* input = engine_.GetSystem<Input>();
    return input && IsPointOverUI(input->pointerPosition());
}

void EventSystem::SetSendEvents(bool send) {
    // Cancelling works on the stored handlers directly, so it does not depend on sendEvents_.
    if (!send && pressing_) CancelPress();
    sendEvents_ = send;
}

void EventSystem::CancelPress() {
    // Pressed buttons let go and a drag ends; nothing clicks.
    event_.eligibleForClick = false;
    Send<IPointerUpHandler>(upHandler_, [&](IPointerUpHandler& h) { h.OnPointerUp(event_); });
    if (event_.dragging)
        Send<IEndDragHandler>(endDragHandler_, [&](IEndDragHandler& h) { h.OnEndDrag(event_); });
    EndPress();
}

// Resets the handlers and the press state but leaves positions and raycasts in event_ until the
// next Press replaces them.
void EventSystem::EndPress() {
    pressing_ = false;
    event_.dragging = false;
    upHandler_.Reset();
    clickHandler_.Reset();
    beginDragHandler_.Reset();
    dragHandler_.Reset();
    endDragHandler_.Reset();
    event_.pointerPress.Reset();
    event_.pointerDrag.Reset();
}

// Down, move and up are tested in this order so that a press and release latched in one frame run
// Press and then Release. pressing_ is read again before each step because a handler may have
// cancelled the press.
void EventSystem::BeginFrame() {
    const Input* input = engine_.GetSystem<Input>();
    if (!input || !sendEvents_) return;
    Vec2 position = input->pointerPosition();
    if (input->pointerDown()) Press(position);
    if (pressing_ && !(position == lastPosition_)) Move(position);
    if (input->pointerUp() && pressing_) Release(position);
    // Stored last, so Move and Release in the same frame both measure delta from the previous
    // frame's position.
    lastPosition_ = position;
}

void EventSystem::UpdateRaycast(Vec2 position) {
    if (UiSystem* ui = engine_.GetSystem<UiSystem>())
        ui->Raycast(position, hits_);
    else
        hits_.clear();
    event_.currentRaycast = hits_.empty() ? RaycastResult{} : hits_.front();
    event_.position = position;
    // The pressed canvas wins over the one now under the pointer, so a drag that crosses canvases
    // keeps its world positions in one plane. With neither, worldPosition keeps its last value.
    if (const Canvas* canvas = event_.pressRaycast.canvas.get())
        event_.worldPosition = canvas->ScreenToWorldPoint(position);
    else if (const Canvas* top = event_.currentRaycast.canvas.get())
        event_.worldPosition = top->ScreenToWorldPoint(position);
}

void EventSystem::Press(Vec2 position) {
    if (pressing_) CancelPress();  // a press that never saw its release (events were off)
    event_ = {};
    pressing_ = true;
    // Makes the position equal to the last one, so BeginFrame does not call Move in the frame of
    // the press.
    lastPosition_ = position;
    UpdateRaycast(position);
    event_.pressPosition = position;
    event_.pressRaycast = event_.currentRaycast;
    event_.worldPosition = event_.pressRaycast.canvas
                               ? event_.pressRaycast.canvas->ScreenToWorldPoint(position)
                               : event_.worldPosition;
    event_.pressWorldPosition = event_.worldPosition;
    event_.eligibleForClick = true;

    GameObject* hit = event_.pressRaycast.gameObject.get();
    Ref<Component> down = FindHandler<IPointerDownHandler>(hit);
    upHandler_ = FindHandler<IPointerUpHandler>(hit);
    clickHandler_ = FindHandler<IPointerClickHandler>(hit);
    beginDragHandler_ = FindHandler<IBeginDragHandler>(hit);
    dragHandler_ = FindHandler<IDragHandler>(hit);
    endDragHandler_ = FindHandler<IEndDragHandler>(hit);
    event_.pointerPress = down ? ObjectOf(down) : ObjectOf(clickHandler_);
    event_.pointerDrag = dragHandler_        ? ObjectOf(dragHandler_)
                         : beginDragHandler_ ? ObjectOf(beginDragHandler_)
                                             : ObjectOf(endDragHandler_);
    // Sent last, when the handlers and event_ are complete, so OnPointerDown may itself end the
    // press through SetSendEvents(false).
    Send<IPointerDownHandler>(down, [&](IPointerDownHandler& h) { h.OnPointerDown(event_); });
}

void EventSystem::Move(Vec2 position) {
    event_.delta = position - lastPosition_;
    UpdateRaycast(position);
    bool canDrag = beginDragHandler_ || dragHandler_ || endDragHandler_;
    if (!event_.dragging && canDrag) {
        Vec2 moved = position - event_.pressPosition;
        // Squared lengths avoid a root, and the comparison is strict. With a threshold of 10, a
        // move of (6, 8) gives 100 and does not drag, while (6, 9) gives 117 and does.
        if (moved.LengthSquared() > dragThreshold_ * dragThreshold_) {
            event_.dragging = true;
            event_.eligibleForClick = false;
            // A press handler that is not dragging lets go now (a button in a scrolling list).
            Component* up = upHandler_.get();
            if (up && up != dragHandler_.get() && up != beginDragHandler_.get() &&
                up != endDragHandler_.get()) {
                Send<IPointerUpHandler>(upHandler_,
                                        [&](IPointerUpHandler& h) { h.OnPointerUp(event_); });
                // Emptied so that Release does not send a second OnPointerUp. A component that
                // also handles the drag keeps its press until the release.
                upHandler_.Reset();
            }
            Send<IBeginDragHandler>(beginDragHandler_,
                                    [&](IBeginDragHandler& h) { h.OnBeginDrag(event_); });
        }
    }
    if (event_.dragging)
        Send<IDragHandler>(dragHandler_, [&](IDragHandler& h) { h.OnDrag(event_); });
}

void EventSystem::Release(Vec2 position) {
    event_.delta = position - lastPosition_;
    UpdateRaycast(position);
    Send<IPointerUpHandler>(upHandler_, [&](IPointerUpHandler& h) { h.OnPointerUp(event_); });
    // The order is up, click, end of drag. OnPointerUp can still prevent the click by clearing
    // eligibleForClick or by destroying the element.
    if (event_.eligibleForClick && clickHandler_) {
        Ref<Component> under =
            FindHandler<IPointerClickHandler>(event_.currentRaycast.gameObject.get());
        // Handlers are compared, not hit objects, so going down on one child of a button and up on
        // another still clicks.
        if (under && under.get() == clickHandler_.get())
            Send<IPointerClickHandler>(clickHandler_,
                                       [&](IPointerClickHandler& h) { h.OnPointerClick(event_); });
    }
    if (event_.dragging)
        Send<IEndDragHandler>(endDragHandler_, [&](IEndDragHandler& h) { h.OnEndDrag(event_); });
    EndPress();
}

}  // namespace engine
