#include "game/ui/base_ui.h"

#include "engine/core/game_object.h"
#include "engine/resources/type_registry.h"
#include "game/events/game_events.h"
#include "game/ui/screen_links.h"
#include "game/ui/ui_controller.h"

using scene_links::Ui;

void BaseUI::Reflect(engine::ComponentType<BaseUI>& type) {
    type.Field("container", &BaseUI::container);
}

void BaseUI::OnOpen() {
    if (UIController* ui = Ui()) ui->SetCurrentScreen(*this);
    if (container) container->SetActive(true);
    Announce(true);
}

void BaseUI::OnClose() {
    if (container) container->SetActive(false);
    Announce(false);
}

void BaseUI::OnEnable() {
    if (!container) return;
    // While a tree wakes, parents are enabled before their children are
    // active, so the content counts as shown when every object from it up to
    // this screen is active itself.
    for (const engine::Transform* t = &container->transform(); t; t = t->parent()) {
        if (t->gameObject() == gameObject()) {
            Announce(true);
            return;
        }
        if (!t->gameObject()->activeSelf()) return;
    }
    if (container->activeInHierarchy()) Announce(true);  // content kept outside the screen
}

void BaseUI::Announce(bool shown) {
    if (shown == shown_) return;
    shown_ = shown;
    const game_events::ScreenChanged event{*this, gameObject()->name()};
    if (shown) {
        game_events::screenShown.Emit(event);
    } else {
        game_events::screenHidden.Emit(event);
    }
}
