// The screen demo's scene as the sample builds it: every template reference resolves,
// the controller is wired, and the demo's buttons drive the popup, the coin
// pulse and the screen change under the fade.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/audio/audio.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/physics/physics_2d.h"
#include "engine/platform/input.h"
#include "engine/render/camera.h"
#include "engine/resources/asset_cache.h"
#include "engine/resources/resource_paths.h"
#include "engine/resources/resources.h"
#include "engine/tween/tween_manager.h"
#include "engine/ui/button.h"
#include "engine/ui/event_system.h"
#include "game/audio/sound_controller.h"
#include "game/game_types.h"
#include "game/ui/ui_game_types.h"
#include "samples/screen_demo/demo_components.h"
#include "tests/game/ui/ui_fixture.h"

namespace uitest {
namespace {

namespace fs = std::filesystem;

// Loads the demo's scene into a fresh engine and works it as a player would. SetUp installs an
// in-memory store, the resource roots, the component types and the engine systems before it
// instantiates the scene, which needs them. Tests address objects by their path below the canvas
// and use Click to call a button directly, Tap to go through display input, or the automatic tour
// to let the scene run itself. Results are read from the UIController and DemoController that the
// scene created. The constant here climbs three folders from this source file to the repository
// root.
const fs::path kRepo = fs::path(__FILE__).parent_path().parent_path().parent_path();

// Generated sprites and sounds live in the build tree next to the tests folder.
fs::path GeneratedResources() {
    // The Linux link to the running binary; with an error_code, a failed read gives an empty path
    // instead of an exception.
    std::error_code ec;
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    // A binary at build/tests/demo would give build/resources.
    return ec ? fs::path() : exe.parent_path().parent_path() / "resources";
}

class DemoSceneTest : public engine::testing::EngineTest {
protected:
    void SetUp() override {
        // Installed before the scene loads, so the coins start from an empty store and the first
        // test can expect "0".
        engine::prefs::Install(store.get());
        engine::Screen::SetSize(540, 960);
        engine::ResourcePaths::ClearRoots();
        // Both folders must exist. Otherwise the flag stays false and the tests skip their checks
        // on logged errors and on the music clip.
        generated_ = fs::is_directory(GeneratedResources() / "Sprites") &&
                     fs::is_directory(GeneratedResources() / "Audio");
        if (generated_) engine::ResourcePaths::AddRoot(GeneratedResources());
        engine::ResourcePaths::AddRoot(INKWAY_SCREEN_DEMO_RESOURCES);
        engine::ResourcePaths::AddRoot(kRepo / "resources");
        // The scene contains game and demo components, so their types are registered before it is
        // instantiated.
        RegisterGameTypes();
        RegisterUiGameTypes();
        RegisterDemoTypes();
        engine::TweenManager::Of(engine);
        engine::Input::Of(engine);
        engine::Physics2D::Of(engine);
        engine::EventSystem::Of(engine);  // with the UI and render systems
        // The null backend lets the audio code run on machines without a sound device.
        engine::Audio::Of(engine).UseBackend(engine::AudioBackendKind::Null);

        std::string error;
        auto demo = engine::Resources::Load("Scenes/Demo", error);
        ASSERT_TRUE(demo) << error;
        ASSERT_TRUE(engine::Resources::Instantiate(*demo, scene(), nullptr, error)) << error;
        engine.Frame();
        ui = UIController::instance.get();
        ASSERT_NE(ui, nullptr);
        tour = ui->gameObject()->GetComponent<DemoController>();
        ASSERT_NE(tour, nullptr);
    }

    /// The object at `path` below the canvas, or null.
    engine::GameObject* Find(const std::string& path) {
        // Descends one name per pass: "Menu/Content/Gift" takes three, each searching only the
        // direct children of the object found before.
        engine::Transform* t = &ui->transform();
        size_t start = 0;
        while (t && start <= path.size()) {
            const size_t slash = path.find('/', start);
            // On the last name slash is npos; the huge length this gives is cut by substr at the
            // end of the string.
            const std::string name = path.substr(start, slash - start);
            engine::Transform* next = nullptr;
            // The loop does not stop at a match, so among children of the same name the last one
            // is taken.
            for (engine::Transform* child : t->children())
                if (child->gameObject()->name() == name) next = child;
            // A name without a match leaves null here, which ends the loop and becomes the result.
            t = next;
            if (slash == std::string::npos) break;
            start = slash + 1;
        }
        return t ? t->gameObject() : nullptr;
    }

    /// Clicks the button whose object is at `path` below the canvas.
    void Click(const std::string& path) {
        engine::GameObject* object = Find(path);
        ASSERT_NE(object, nullptr) << path;
        auto* button = object->GetComponent<engine::Button>();
        ASSERT_NE(button, nullptr) << path;
        // Bypasses input and whatever lies on top of the button; use Tap where covering matters.
        button->Click();
    }

    /// Taps the display, press and release in one frame, at the centre of the element at `path`.
    void Tap(const std::string& path) {
        engine::GameObject* object = Find(path);
        ASSERT_NE(object, nullptr) << path;
        // Corners 0 and 2 lie diagonally opposite, so their mean is the centre: (100, 200) and
        // (300, 260) give (200, 230).
        const auto corners = engine::RectTransform::Of(*object).GetWorldCorners();
        const engine::Vec3 centre{(corners[0].x + corners[2].x) / 2,
                                  (corners[0].y + corners[2].y) / 2, 0.0f};
        // Input is queued in display coordinates, so the world point goes through the main camera
        // first.
        const engine::Vec2 screen = engine::Camera::main()->WorldToScreenPoint(centre).xy();
        engine::Input::Of(engine).QueuePress(screen);
        engine::Input::Of(engine).QueueRelease(screen);
        // Handles the queued press and release, so a caller can check the button's effect right
        // after Tap returns.
        engine.Frame();
    }

    // The base TearDown destroys the scene's objects while this member still exists, so their
    // closing hooks can still reach the store.
    std::unique_ptr<engine::PreferenceStore> store = engine::PreferenceStore::InMemory();
    // As a member it exists before SetUp runs and therefore also records what is logged while the
    // scene loads.
    engine::log::Capture log;
    bool generated_ = false;
    UIController* ui = nullptr;
    DemoController* tour = nullptr;
};

TEST_F(DemoSceneTest, BuildsWiredAndWithoutErrors) {
    // Without the generated sprites and sounds, missing assets could be logged as errors that say
    // nothing about the scene's wiring.
    if (generated_) {
        for (const auto& e : log.entries())
            EXPECT_NE(e.level, engine::log::Level::Error) << e.subsystem << ": " << e.message;
    }
    ASSERT_TRUE(ui->fadeScreenImage);
    EXPECT_FALSE(ui->fadeScreenImage->gameObject()->activeSelf());
    ASSERT_TRUE(ui->coinText);
    EXPECT_EQ(ui->coinText->text(), "0");
    ASSERT_TRUE(ui->canvasScaler);
    EXPECT_FLOAT_EQ(ui->canvasScaler->matchWidthOrHeight(), 0.5f)
        << "a 9:16 display keeps the scene's weight";
    ASSERT_TRUE(tour->firstScreen && tour->secondScreen && tour->popup);
    EXPECT_EQ(ui->currentUI.get(), tour->firstScreen.get());
    EXPECT_TRUE(tour->firstScreen->container->activeSelf());
    EXPECT_FALSE(tour->secondScreen->container->activeSelf());
    ASSERT_TRUE(SoundController::instance);
    EXPECT_TRUE(SoundController::instance->mainButton);
}

TEST_F(DemoSceneTest, ButtonsOpenThePopupCreditCoinsAndChangeScreens) {
    tour->autoTour = false;
    // SetUp has already run a frame, so a tour may be under way; clearing the flag alone would not
    // end its tasks.
    tour->StopAllTasks();
    Click("Menu/Content/Gift");
    EXPECT_TRUE(tour->popup->isActive);
    engine.RunFrames(Frames(BasePopup::kOpenSeconds) + 1);
    Click("Popup/Panel/Collect");
    engine.RunFrames(Frames(2.0f * UIController::kPulseSeconds) + 1);
    EXPECT_EQ(LocalStorage::NumberOfCoin(), 50);
    EXPECT_EQ(ui->coinText->text(), "50");
    engine.RunFrames(Frames(BasePopup::kBackgroundCloseSeconds));
    EXPECT_FALSE(tour->popup->isActive);

    Click("Menu/Content/Play");
    // The change takes two equal halves: after the first the screens have swapped while the fade
    // image is still active, after the second the image is gone.
    engine.RunFrames(Frames(UIController::kFadeSeconds));
    EXPECT_TRUE(ui->fadeScreenImage->gameObject()->activeSelf());
    EXPECT_EQ(ui->currentUI.get(), tour->secondScreen.get());
    EXPECT_FALSE(tour->firstScreen->container->activeSelf());
    engine.RunFrames(Frames(UIController::kFadeSeconds));
    EXPECT_FALSE(ui->fadeScreenImage->gameObject()->activeSelf());
    // One fade time has passed since the second screen opened, so only 1 s minus that fade is left
    // to the midpoint.
    if (generated_) {
        // The music cross-fade switches tracks at its midpoint, 1 s after the screen opened.
        engine.RunFrames(Frames(1.0f - UIController::kFadeSeconds) + 1);
        const auto& clip = SoundController::instance->backgroundAudioSource->clip();
        ASSERT_TRUE(clip);
        // A rfind from position 0 that returns 0 means the name starts with this prefix; what
        // follows it is left open.
        EXPECT_EQ(clip->name().rfind("Audio/Music/select_level", 0), 0u) << clip->name();
    }

    Click("Levels/Content/Back");
    engine.RunFrames(2 * Frames(UIController::kFadeSeconds));
    EXPECT_EQ(ui->currentUI.get(), tour->firstScreen.get());
}

TEST_F(DemoSceneTest, TapsReachTheButtonsAndThePopupShieldsTheScreen) {
    tour->autoTour = false;
    tour->StopAllTasks();
    Tap("Menu/Content/Gift");
    EXPECT_TRUE(tour->popup->isActive);
    engine.RunFrames(Frames(BasePopup::kOpenSeconds));
    Tap("Menu/Content/Play");  // under the popup's background
    // Waits as long as a screen change would take, so a tap that got through would show here.
    engine.RunFrames(Frames(UIController::kFadeSeconds) + 1);
    EXPECT_EQ(ui->currentUI.get(), tour->firstScreen.get())
        << "the screen behind the popup takes no taps";
    EXPECT_FALSE(ui->fadeScreenImage->gameObject()->activeSelf());
    Tap("Popup/Panel/Close");
    engine.RunFrames(Frames(BasePopup::kBackgroundCloseSeconds));
    EXPECT_FALSE(tour->popup->isActive);
    // The same tap now works, which proves that the earlier one hit the right spot and was stopped
    // by the popup.
    Tap("Menu/Content/Play");
    engine.RunFrames(Frames(UIController::kFadeSeconds) + 1);
    EXPECT_EQ(ui->currentUI.get(), tour->secondScreen.get());
}

TEST_F(DemoSceneTest, TourShowsThePopupThenTheCoinsThenTheOtherScreen) {
    ASSERT_TRUE(tour->autoTour);
    // The tour is checked at stops along its own timeline: the popup is open by 2.5 s, and by 5 s
    // it is closed with the coins in flight. The second screen follows after 1 s and a fade, and
    // the return after 3 s and a fade. The single extra frames step just past each stop.
    engine.RunFrames(Frames(2.5f) + 1);
    EXPECT_TRUE(tour->popup->isActive);
    engine.RunFrames(Frames(2.5f) + 1);
    EXPECT_FALSE(tour->popup->isActive);
    EXPECT_TRUE(ui->isFlyingCoin);
    engine.RunFrames(Frames(1.0f + UIController::kFadeSeconds) + 1);
    EXPECT_EQ(LocalStorage::NumberOfCoin(), tour->coinReward);
    EXPECT_EQ(ui->currentUI.get(), tour->secondScreen.get());
    engine.RunFrames(Frames(3.0f + UIController::kFadeSeconds) + 1);
    EXPECT_EQ(ui->currentUI.get(), tour->firstScreen.get()) << "and back";
}

}  // namespace
}  // namespace uitest
