/*
 * Runs a popup's opening and closing as tweens plus delayed calls, with SetActiveState turning the
 * changes of isActive into signals. A close remembers openCount_ and its delayed steps compare it,
 * so a popup reopened in the meantime is left showing.
 */
#include "game/ui/base_popup.h"

#include "engine/core/game_object.h"
#include "engine/resources/type_registry.h"
#include "engine/tween/ease.h"
#include "engine/tween/transform_tweens.h"
#include "engine/tween/tween_manager.h"
#include "engine/ui/ui_image.h"
#include "engine/ui/ui_tweens.h"
#include "game/common/task_util.h"
#include "game/events/game_events.h"

void BasePopup::Reflect(engine::ComponentType<BasePopup>& type) {
    type.Field("background", &BasePopup::background).Field("container", &BasePopup::container);
}

void BasePopup::SetActiveState(bool active) {
    // Reopening during a close finds isActive still true, so neither a second popupOpened nor a
    // popupClosed goes out for the overtaken close.
    if (active == isActive) return;
    isActive = active;
    const game_events::PopupChanged event{*this, gameObject()->name()};
    if (active) {
        game_events::popupOpened.Emit(event);
    } else {
        game_events::popupClosed.Emit(event);
    }
}

void BasePopup::OnOpen(Callback showComplete, Callback onUpdate) {
    SetActiveState(true);
    ++openCount_;
    if (background) {
        // Stops a close still fading this background, so it cannot hide the popup again.
        engine::KillTweensOf(*background);
        background->SetColor(engine::Color{1.0f, 1.0f, 1.0f, 0.0f});
        background->gameObject()->SetActive(true);
        engine::TweenFade(*background, 1.0f, kOpenSeconds).SetEase(engine::Ease::OutExpo);
    }
    // On this path onUpdate is dropped, since there is no growth to report.
    if (!container) {
        // Nothing to grow: the open still reports its end on time.
        TaskUtil::Delay(kOpenSeconds, std::move(showComplete));
        return;
    }
    container->transform().SetLocalScale(engine::Vec3{0.0f, 0.0f, 0.0f});
    container->SetActive(true);
    auto grow =
        engine::TweenLocalScale(*container, 1.0f, kOpenSeconds).SetEase(engine::Ease::OutExpo);
    if (onUpdate) grow.OnUpdate(std::move(onUpdate));
    if (showComplete) grow.OnComplete(std::move(showComplete));
}

void BasePopup::OnClose(Callback nextAction) {
    engine::Ref<BasePopup> self(this);
    // For example, a close at count 3 followed by an open within 0.25 s makes the count 4, and
    // both delayed steps then skip their hiding.
    const unsigned openCount = openCount_;
    auto reopened = [self, openCount] { return !self || self->openCount_ != openCount; };
    engine::Ref<engine::GameObject> panel = container;
    TaskUtil::Delay(kPanelHideSeconds, [panel, reopened, nextAction = std::move(nextAction)] {
        // Runs even if the popup was reopened or is gone. The check comes after it, so a
        // nextAction that reopens this popup keeps its panel.
        if (nextAction) nextAction();
        if (!panel || reopened()) return;
        panel->transform().SetLocalScale(engine::Vec3{0.0f, 0.0f, 0.0f});
        panel->SetActive(false);
    });
    // The fade shows the close; the end of it is a delayed call, so
    // isActive is released even if the background goes away meanwhile.
    if (background)
        engine::TweenFade(*background, 0.0f, kBackgroundCloseSeconds).SetEase(engine::Ease::InExpo);
    TaskUtil::Delay(kBackgroundCloseSeconds, [self, reopened] {
        // Also true when the popup no longer exists, so self can be dereferenced below.
        if (reopened()) return;
        if (self->background) self->background->gameObject()->SetActive(false);
        self->SetActiveState(false);
    });
}

// Goes through the virtual overload, so a subclass's own version of it is used.
void BasePopup::OnOpen() { OnOpen(nullptr, nullptr); }

void BasePopup::OnClose() { OnClose(nullptr); }
