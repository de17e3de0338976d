/*
 * Hosts a single runner for the endless screen and stages its game over. Opening frames the camera
 * and creates a fresh runner; OnLose animates the lose panel from the state ResetPanelLose left it
 * in, and Replay restarts the existing runner through its controller. Back works through a fade,
 * whose callback destroys the runner, closes this screen and opens the next. The saved camera view
 * ties opening to closing: it is taken once and given back once.
 */
#include "game/endless/endless.h"

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/render/camera.h"
#include "engine/resources/resources.h"
#include "engine/resources/type_registry.h"
#include "engine/tween/ease.h"
#include "engine/tween/transform_tweens.h"
#include "engine/tween/tween_manager.h"
#include "engine/ui/button.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_image.h"
#include "engine/ui/ui_tweens.h"
#include "game/endless/dino_game_controller.h"
#include "game/events/game_events.h"
#include "game/services/cross_ads_panel.h"
#include "game/ui/screen_links.h"

using scene_links::Ui;

void Endless::Reflect(engine::ComponentType<Endless>& type) {
    type.Inherit<BaseUI>()
        .Field("scoreText", &Endless::scoreText)
        .Field("hiScoreText", &Endless::hiScoreText)
        .Field("runnerParent", &Endless::runnerParent)
        .Field("panelLose", &Endless::panelLose)
        .Field("panelLoseBG", &Endless::panelLoseBG)
        .Field("containerLose", &Endless::containerLose)
        .Field("tapToStart", &Endless::tapToStart)
        .Field("crossAds", &Endless::crossAds)
        .Field("runnerViewHalfHeight", &Endless::runnerViewHalfHeight)
        .Field("runnerViewLeft", &Endless::runnerViewLeft)
        .Field("runnerViewCenterY", &Endless::runnerViewCenterY);
}

void Endless::Awake() {
    engine::Ref<Endless> self(this);
    // The button actions keep a handle rather than a bare pointer and test it on each press, so a
    // press that outlives the screen does nothing.
    engine::BindButtonActions(*gameObject(), {{"Back",
                                               [self] {
                                                   if (self) self->OnClickBack();
                                               }},
                                              {"Replay", [self] {
                                                   if (self) self->OnClickReplay();
                                               }}});
    game_events::runStarted.Connect(*this, [this](const game_events::RunStarted&) {
        if (tapToStart) tapToStart->SetActive(false);
    });
}

void Endless::OnOpen() {
    leaving_ = false;
    if (UIController* ui = Ui())
        if (ui->coinGroup) ui->coinGroup->SetActive(false);
    BaseUI::OnOpen();
    FrameRunner();
    LoadDinoGame();
    ResetPanelLose();
    if (crossAds) crossAds->ShowCrossAds();
}

void Endless::OnClose() {
    if (crossAds) crossAds->HideCrossAds();
    RestoreCamera();
    BaseUI::OnClose();
    if (UIController* ui = Ui())
        if (ui->coinGroup) ui->coinGroup->SetActive(true);
}

void Endless::FrameRunner() {
    engine::Camera* camera = engine::Camera::main();
    if (!camera || runnerViewHalfHeight <= 0.0f) return;
    // Saved only when nothing is saved yet: opening again without a close in between must not
    // record the runner's framing as the view to restore.
    if (!savedView_)
        savedView_ = CameraView{camera->transform().position(), camera->orthographicSize()};
    // The left edge stays put whatever the display's width: a narrow phone
    // sees less of what comes, never less of the runner.
    const float halfWidth = runnerViewHalfHeight * camera->aspect();
    camera->SetOrthographicSize(runnerViewHalfHeight);
    const engine::Vec3 p = camera->transform().position();
    // The centre sits half a view width right of the fixed left edge. With the defaults, an aspect
    // of 0.5 gives a half width of 3 and a centre x of -0.7; an aspect of 0.6 gives 3.6 and -0.1.
    // Both views begin at -3.7.
    camera->transform().SetPosition({runnerViewLeft + halfWidth, runnerViewCenterY, p.z});
}

void Endless::RestoreCamera() {
    if (!savedView_) return;
    const CameraView view = *savedView_;
    // Forgotten before the camera is looked up, so a view that could not be given back is dropped
    // and the next opening saves a new one.
    savedView_.reset();
    engine::Camera* camera = engine::Camera::main();
    if (!camera) return;
    camera->SetOrthographicSize(view.halfHeight);
    camera->transform().SetPosition(view.position);
}

void Endless::LoadDinoGame() {
    DestroyDinoGame();  // never two runners
    std::string error;
    std::shared_ptr<const engine::Template> dino = engine::Resources::Load(kDinoGamePath, error);
    // A failed load or creation is logged and leaves the screen open without a runner; Replay then
    // finds no controller and only resets the panel.
    if (!dino) {
        engine::log::Error("endless", "Cannot load the runner \"{}\": {}", kDinoGamePath, error);
        return;
    }
    engine::Transform* parent = runnerParent ? &runnerParent->transform() : nullptr;
    engine::GameObject* instance = engine::Resources::Instantiate(*dino, scene(), parent, error);
    if (!instance) {
        engine::log::Error("endless", "Cannot create the runner \"{}\": {}", kDinoGamePath, error);
        return;
    }
    // Kept before the controller is checked, so DestroyDinoGame can still remove an instance that
    // turns out to have none.
    dinoInstance = engine::Ref<engine::GameObject>(instance);
    DinoGameController* controller = instance->GetComponent<DinoGameController>();
    if (!controller) {
        engine::log::Error("endless", "Runner \"{}\" has no DinoGameController on its root",
                           kDinoGamePath);
        return;
    }
    dinoGameController = engine::Ref<DinoGameController>(controller);
    // The cue goes up before StartGame, so a runStarted raised from then on hides it and is not
    // undone here.
    if (tapToStart) tapToStart->SetActive(true);
    controller->StartGame();
}

// Destruction is immediate because LoadDinoGame creates the next runner right afterwards: a
// controller that wakes while another is still live destroys itself.
void Endless::DestroyDinoGame() {
    if (engine::GameObject* instance = dinoInstance.get())
        instance->scene().DestroyImmediate(instance);
    dinoInstance.Reset();
    dinoGameController.Reset();
}

void Endless::ResetPanelLose() {
    if (containerLose) {
        // A Replay within the half second of the lose animation would otherwise leave its tweens
        // running, and they would pull the scale and the fade back towards 1.
        engine::KillTweensOf(*containerLose);
        containerLose->transform().SetLocalScale({0.0f, 0.0f, 0.0f});
    }
    if (panelLoseBG) {
        engine::KillTweensOf(*panelLoseBG);
        panelLoseBG->SetColor({1.0f, 1.0f, 1.0f, 0.0f});
    }
    if (panelLose) panelLose->SetActive(false);
}

void Endless::OnLose() {
    if (panelLose) panelLose->SetActive(true);
    if (panelLoseBG)
        engine::TweenFade(*panelLoseBG, 1.0f, kLosePanelSeconds).SetEase(engine::Ease::OutExpo);
    if (containerLose)
        engine::TweenLocalScale(*containerLose, 1.0f, kLosePanelSeconds)
            .SetEase(engine::Ease::OutExpo);
}

void Endless::OnClickReplay() {
    ResetPanelLose();
    if (dinoGameController) dinoGameController->NewGame(false);
}

void Endless::OnClickBack() {
    // One press starts one fade; a second would run the closing steps twice.
    if (leaving_) return;
    leaving_ = true;
    engine::Ref<Endless> self(this);
    scene_links::Fade([self] {
        if (!self) return;
        // OnClose does not destroy the runner itself, so leaving has to do it here.
        self->DestroyDinoGame();
        self->OnClose();
        if (UIController* ui = Ui()) {
            if (ui->selectLevel) {
                ui->selectLevel->OnOpen();
            } else if (ui->mainMenu) {
                ui->mainMenu->OnOpen();
            }
        }
    });
}
