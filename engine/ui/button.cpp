/*
 * Runs a button's click listeners and keeps the tint of its target graphic in step with its state.
 * Pointer events set or clear the pressed flag, and a click goes through Click, which checks
 * interactability before it walks the listeners. State changes made through the methods here end
 * in UpdateTint, which picks one colour and remembers the CanvasGroup version it saw. LateUpdate
 * compares that version to catch changes in the groups above. BindButtonActions attaches listeners
 * to a whole subtree by action name.
 */
#include "engine/ui/button.h"

#include <algorithm>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/resources/type_registry.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"

namespace engine {

void Button::Reflect(ComponentType<Button>& type) {
    type.Field("interactable", &Button::interactable_)
        .Field("targetGraphic", &Button::targetGraphic_)
        .Field("normalColor", &Button::normalColor_)
        .Field("pressedColor", &Button::pressedColor_)
        .Field("disabledColor", &Button::disabledColor_)
        .Field("action", &Button::action_);
}

void Button::Awake() {
    if (!targetGraphic_) targetGraphic_ = Ref<Graphic>(gameObject()->GetComponent<Graphic>());
    UpdateTint();
}

void Button::OnDisable() {
    // Drops the press, so the button does not come back pressed when it is enabled again.
    pressed_ = false;
    UpdateTint();
}

void Button::SetInteractable(bool interactable) {
    interactable_ = interactable;
    if (!interactable) pressed_ = false;
    UpdateTint();
}

bool Button::IsInteractable() const {
    return interactable_ && isActiveAndEnabled() && CanvasGroup::AllowsInteraction(*gameObject());
}

Button::ListenerId Button::AddListener(std::function<void()> listener) {
    // Ids count up and are not handed out again after a removal, so removing by an old id cannot
    // hit a newer listener.
    ListenerId id = nextId_++;
    listeners_.emplace_back(id, std::move(listener));
    return id;
}

void Button::RemoveListener(ListenerId id) {
    std::erase_if(listeners_, [id](const auto& l) { return l.first == id; });
}

void Button::RemoveAllListeners() { listeners_.clear(); }

// Interactability is tested once, before the walk: a listener that turns the button off does not
// stop those after it. Listeners added during the walk wait for the next click, since their ids
// are not in the copy.
void Button::Click() {
    if (!IsInteractable()) return;
    // A listener may add or remove listeners, or destroy the button: walk a
    // copy of the ids and re-check each before it runs.
    std::vector<ListenerId> ids;
    ids.reserve(listeners_.size());
    for (const auto& l : listeners_) ids.push_back(l.first);
    Ref<Button> self(this);
    for (ListenerId id : ids) {
        if (!self) return;
        auto it = std::find_if(listeners_.begin(), listeners_.end(),
                               [id](const auto& l) { return l.first == id; });
        // Skips a listener removed by an earlier one, and an empty function, which would throw if
        // called.
        if (it == listeners_.end() || !it->second) continue;
        std::function<void()> listener = it->second;  // survives its own removal
        listener();
    }
}

void Button::SetTargetGraphic(Graphic* graphic) {
    // The graphic being let go returns to white, or it would keep the tint of the button's last
    // state.
    if (Graphic* old = targetGraphic_.get(); old && old != graphic) old->SetTint(Color::White());
    targetGraphic_ = Ref<Graphic>(graphic);
    UpdateTint();
}

void Button::SetColors(Color normal, Color pressed, Color disabled) {
    normalColor_ = normal;
    pressedColor_ = pressed;
    disabledColor_ = disabled;
    UpdateTint();
}

void Button::UpdateTint() {
    Graphic* g = targetGraphic_.get();
    if (!g) return;
    groupsSeen_ = CanvasGroup::interactionVersion();
    // Disabled wins over pressed. The component's own enabled state does not count here, unlike in
    // IsInteractable.
    bool disabled = !interactable_ || !CanvasGroup::AllowsInteraction(*gameObject());
    Color tint = disabled ? disabledColor_ : pressed_ ? pressedColor_ : normalColor_;
    if (!(g->tint() == tint)) g->SetTint(tint);
}

// A CanvasGroup above may change without telling the button; the groups'
// version says when any of them did.
void Button::LateUpdate() {
    if (groupsSeen_ != CanvasGroup::interactionVersion()) UpdateTint();
}

void Button::OnPointerDown(PointerEventData&) {
    if (!IsInteractable()) return;
    pressed_ = true;
    UpdateTint();
}

// Unlike the press, the release is taken even when the button is not interactable, so the pressed
// flag cannot stick.
void Button::OnPointerUp(PointerEventData&) {
    pressed_ = false;
    UpdateTint();
}

void Button::OnPointerClick(PointerEventData&) { Click(); }

int BindButtonActions(GameObject& root,
                      const std::map<std::string, std::function<void()>, std::less<>>& actions) {
    int bound = 0;
    std::string unbound;
    for (Button* button : root.GetComponentsInChildren<Button>(/*includeInactive=*/true)) {
        if (button->action().empty()) continue;
        auto it = actions.find(button->action());
        if (it == actions.end()) {
            unbound += (unbound.empty() ? "" : ", ") + button->gameObject()->name() + " (\"" +
                       button->action() + "\")";
            continue;
        }
        // Listeners add up: binding the same root twice makes each matched button run its action
        // twice per click.
        button->AddListener(it->second);
        ++bound;
    }
    if (!unbound.empty())
        log::Warning("ui", "Buttons under \"{}\" name actions nothing binds: {}", root.name(),
                     unbound);
    return bound;
}

}  // namespace engine
