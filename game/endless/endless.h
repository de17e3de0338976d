// Endless: the screen after the last level, hosting the runner mini-game.
// Opening it creates one runner ("Endless/DinoGame") under `runnerParent`
// and starts it waiting for a first tap; the runner writes its score and
// best score into this screen's texts. At a game over the lose panel fades
// in with Replay; Back (at any moment) destroys the runner under the fade
// and opens level select, or the main menu while there is no level select.
//
// While the screen is open the main camera frames the runner for a portrait
// display: runnerViewHalfHeight world units above and below its centre
// (closer than the levels' view, so the runner and crates read at phone
// size), the view's left edge at runnerViewLeft just behind the runner and
// the ground low in the picture. Closing puts the camera back.
#pragma once

#include <optional>
#include <string_view>

#include "engine/core/math.h"
#include "engine/core/object.h"
#include "game/ui/base_ui.h"

namespace engine {
class GameObject;
class Text;
class UiImage;
template <typename T>
class ComponentType;
}  // namespace engine

class CrossAds;
class DinoGameController;

class Endless : public BaseUI {
public:
    /// Resource path of the runner template.
    static constexpr std::string_view kDinoGamePath = "Endless/DinoGame";
    /// Seconds of the lose panel's fade and growth.
    static constexpr float kLosePanelSeconds = 0.5f;

    /// The score of the run and the best score.
    engine::Ref<engine::Text> scoreText, hiScoreText;
    /// Parent of the runner instance.
    engine::Ref<engine::GameObject> runnerParent;
    /// The current runner's controller and instance, or none.
    engine::Ref<DinoGameController> dinoGameController;
    engine::Ref<engine::GameObject> dinoInstance;
    /// The game-over panel, its dimming background and its content (with Replay).
    engine::Ref<engine::GameObject> panelLose;
    engine::Ref<engine::UiImage> panelLoseBG;
    engine::Ref<engine::GameObject> containerLose;
    /// The cue shown while a new runner waits for its first tap (may be absent).
    engine::Ref<engine::GameObject> tapToStart;
    /// Where this screen shows the cross-promotion panel.
    engine::Ref<CrossAds> crossAds;
    /// The camera's view while open: half height, left edge and centre height
    /// in world units (0 half height: the camera is left as it is).
    float runnerViewHalfHeight = 6.0f;
    float runnerViewLeft = -3.7f;
    float runnerViewCenterY = 0.65f;

    /// Template fields: those of BaseUI, scoreText, hiScoreText, runnerParent,
    /// panelLose, panelLoseBG, containerLose, tapToStart, crossAds,
    /// runnerViewHalfHeight, runnerViewLeft, runnerViewCenterY.
    static void Reflect(engine::ComponentType<Endless>& type);
    std::string_view typeName() const override { return "Endless"; }

    /// Hides the coin counter, shows the screen, creates a runner, hides the
    /// lose panel and shows the cross-promotion panel.
    void OnOpen() override;
    /// Hides the cross-promotion panel and the screen, shows the coin counter again.
    void OnClose() override;
    /// Under the fade: the runner is destroyed, the screen closes, level select opens.
    void OnClickBack();
    /// Hides the lose panel and starts a new run at once.
    void OnClickReplay();
    /// Shows the lose panel: its background fades in and its content grows (0.5 s, out-expo).
    void OnLose();
    /// Lose panel hidden, content at scale 0, background transparent white.
    void ResetPanelLose();
    /// Creates the runner under runnerParent and starts it.
    void LoadDinoGame();
    /// Destroys the runner, if any, and forgets it.
    void DestroyDinoGame();

    /// Binds the Back and Replay buttons; the tap cue hides when a run starts.
    void Awake() override;

private:
    void FrameRunner();
    void RestoreCamera();

    /// Back was taken; further presses are dropped until the screen opens again.
    bool leaving_ = false;
    /// The camera's view before the screen framed the runner.
    struct CameraView {
        engine::Vec3 position;
        float halfHeight = 0.0f;
    };
    std::optional<CameraView> savedView_;
};
