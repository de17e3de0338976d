#include "game/ui/base_ui.h"

#include "engine/core/game_object.h"
#include "engine/resources/type_registry.h"
#include "game/ui/ui_controller.h"

void BaseUI::Reflect(engine::ComponentType<BaseUI>& type) {
    type.Field("container", &BaseUI::container);
}

void BaseUI::OnOpen() {
    if (UIController::instance) UIController::instance->currentUI = engine::Ref<BaseUI>(this);
    if (container) container->SetActive(true);
}

void BaseUI::OnClose() {
    if (container) container->SetActive(false);
}
