/*
 * Runs a small two-screen demo from one controller. Start binds the button actions, closes the
 * second screen, opens the first and may launch Tour, a coroutine that calls the same popup, coin
 * and swap methods as the buttons. Opening a screen picks its music by name and restarts its logo
 * animation. The popup ignores an open while it is up and a close while it is down, so buttons and
 * tour can overlap. RegisterDemoTypes has to run before a scene that uses these components is
 * loaded.
 */
#include "samples/screen_demo/demo_components.h"

#include <map>

#include "engine/anim/animation_state.h"
#include "engine/anim/skeleton_component.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/resources/type_registry.h"
#include "engine/ui/button.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_image.h"
#include "game/audio/sound_controller.h"
#include "game/common/task_util.h"
#include "game/ui/screen_links.h"
#include "game/ui/ui_controller.h"

using scene_links::Sound;
using scene_links::Ui;

namespace {

// Seconds the logo takes to fade in when a screen opens.
constexpr float kLogoFadeSeconds = 0.6f;

// Matches the name exactly, so "mainmenu" gives nullptr, which OnOpen reports as an error. The
// result points into the given controller and is valid only as long as it lives.
const SoundController::ClipList* MusicList(const SoundController& sound, std::string_view name) {
    if (name == "MainMenu") return &sound.listMusicMainMenu;
    if (name == "SelectLevel") return &sound.listMusicSelectLevel;
    if (name == "GamePlay") return &sound.listMusicGamePlay;
    return nullptr;
}

}  // namespace

// --- DemoScreen ---

void DemoScreen::Reflect(engine::ComponentType<DemoScreen>& type) {
    type.Inherit<BaseUI>().Field("music", &DemoScreen::music).Field("logo", &DemoScreen::logo);
}

void DemoScreen::OnOpen() {
    BaseUI::OnOpen();
    if (!music.empty() && Sound()) {
        if (const auto* list = MusicList(*SoundController::instance, music))
            Sound()->PlayBackgroundSound(*list);
        else
            engine::log::Error(
                "ui",
                "DemoScreen '{}': unknown music list \"{}\" (MainMenu, SelectLevel, GamePlay)",
                gameObject()->name(), music);
    }
    if (logo && logo->HasSkeletonData()) {
        // Both animations use track 0: "begin" plays once and the looping "idle" is queued behind
        // it.
        logo->state().SetAnimation(0, "begin", false);
        logo->state().AddAnimation(0, "idle", true, 0.0f);
        // Only alpha is changed, so the logo keeps its own red, green and blue. It is cleared
        // before the fade task starts.
        engine::Color color = logo->color();
        color.a = 0.0f;
        logo->SetColor(color);
        TaskUtil::FadeSkeletonAnimation(*this, logo, kLogoFadeSeconds, true, nullptr);
    }
}

// --- DemoPopup ---

void DemoPopup::Reflect(engine::ComponentType<DemoPopup>& type) {
    type.Inherit<BasePopup>()
        .Field("status", &DemoPopup::status)
        .Field("backgroundTint", &DemoPopup::backgroundTint);
}

void DemoPopup::Awake() {
    if (background) background->SetTint(backgroundTint);
}

void DemoPopup::OnOpen() {
    // Returning before the text is cleared keeps "Ready when you are!" on a popup that is already
    // up.
    if (isActive) return;
    if (status) status->SetText("");
    // The callback holds its own reference instead of this popup, and tests it again when it runs
    // because the text may be gone by then.
    engine::Ref<engine::Text> line = status;
    OnOpen(
        [line] {
            if (line) line->SetText("Ready when you are!");
        },
        nullptr);
}

void DemoPopup::OnClose() {
    if (!isActive) return;
    // The nullptr argument selects the BasePopup overload, so this is not a recursive call.
    OnClose(nullptr);
}

// --- DemoController ---

void DemoController::Reflect(engine::ComponentType<DemoController>& type) {
    type.Field("firstScreen", &DemoController::firstScreen)
        .Field("secondScreen", &DemoController::secondScreen)
        .Field("popup", &DemoController::popup)
        .Field("coinReward", &DemoController::coinReward)
        .Field("autoTour", &DemoController::autoTour);
}

void DemoController::Start() {
    engine::Ref<DemoPopup> panel = popup;
    const std::map<std::string, std::function<void()>, std::less<>> actions = {
        {"OpenPopup",
         [panel] {
             if (panel) panel->OnOpen();
         }},
        {"ClosePopup",
         [panel] {
             if (panel) panel->OnClose();
         }},
        {"NextScreen", engine::WhileAlive(this, &DemoController::SwapScreens)},
        {"AddCoins", engine::WhileAlive(this, &DemoController::AddCoins)},
        {"FlyCoins", engine::WhileAlive(this, &DemoController::FlyCoins)},
        {"CollectGift", engine::WhileAlive(this, &DemoController::CollectGift)},
    };
    engine::BindButtonActions(*gameObject(), actions);
    // Closing the second screen first leaves the state that secondShowing_ == false describes.
    if (secondScreen) secondScreen->OnClose();
    if (firstScreen) firstScreen->OnOpen();
    if (autoTour) StartTask(Tour());
}

void DemoController::SwapScreens() {
    if (!Ui()) return;
    engine::Ref<DemoController> self(this);
    Ui()->StartFadeScreen([self] {
        if (!self) return;
        // The direction is read when the callback runs, not when the swap is requested. With
        // secondShowing_ false, from is firstScreen and to is secondScreen, and the flag then
        // becomes true.
        engine::Ref<DemoScreen> from =
            self->secondShowing_ ? self->secondScreen : self->firstScreen;
        engine::Ref<DemoScreen> to = self->secondShowing_ ? self->firstScreen : self->secondScreen;
        if (self->popup && self->popup->isActive) self->popup->OnClose();
        if (from) from->OnClose();
        if (to) to->OnOpen();
        self->secondShowing_ = !self->secondShowing_;
    });
}

void DemoController::AddCoins() {
    // A request made while coins fly is dropped, not queued.
    if (!Ui() || Ui()->isFlyingCoin) return;
    Ui()->StartScaleCoin(coinReward, nullptr);
}

void DemoController::FlyCoins() {
    if (!Ui() || Ui()->isFlyingCoin) return;
    Ui()->StartFlyViewCoin(transform().position(), coinReward, nullptr);
}

void DemoController::CollectGift() {
    if (popup && popup->isActive) popup->OnClose();
    AddCoins();
}

// The waits of one lap add up to 9 seconds: the popup opens at 2.5 and closes at 4.5, coins come
// at 5, and the swaps at 6 and 9. Two swaps per lap bring back the screen the lap began with.
engine::Task DemoController::Tour() {
    // Awaiters are named: g++ 12 destroys co_await temporaries twice.
    while (true) {
        engine::WaitSeconds beforePopup{2.5f};
        co_await beforePopup;
        if (popup) popup->OnOpen();
        engine::WaitSeconds popupShown{2.0f};
        co_await popupShown;
        if (popup) popup->OnClose();
        engine::WaitSeconds beforeCoins{0.5f};
        co_await beforeCoins;
        AddCoins();
        engine::WaitSeconds beforeChange{1.0f};
        co_await beforeChange;
        SwapScreens();
        engine::WaitSeconds onBoard{3.0f};
        co_await onBoard;
        SwapScreens();
    }
}

void RegisterDemoTypes() {
    auto& registry = engine::TypeRegistry::Instance();
    registry.Register<DemoScreen>("DemoScreen");
    registry.Register<DemoPopup>("DemoPopup");
    registry.Register<DemoController>("DemoController");
}
