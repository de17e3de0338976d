// A main scene wired like the game's for the level-play tests: a main
// camera (5 units above and below the centre on the 540 x 960 headless
// display), a UI canvas, UIController with the gameplay screen and two
// popups, SoundController on the recording audio back end (sound_rig.h
// names its clips), and GameController with its lines, ink budget and swing
// item.
// Level templates come from resources/Tests/LevelPlay (searched first, so
// "Levels/Level_3" is a fixture level), the rest from resources/.
// Preferences live in an in-memory store; FirstOpen is cleared unless a
// test asks for a first start.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/audio.h"
#include "engine/core/game_object.h"
#include "engine/core/layers.h"
#include "engine/core/log.h"
#include "engine/physics/physics.h"
#include "engine/platform/input.h"
#include "engine/prefs/preference_store.h"
#include "engine/render/camera.h"
#include "engine/render/line_renderer.h"
#include "engine/resources/asset_cache.h"
#include "engine/resources/resource_paths.h"
#include "engine/resources/resources.h"
#include "engine/tween/tween_manager.h"
#include "engine/ui/canvas.h"
#include "engine/ui/event_system.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_image.h"
#include "game/game_types.h"
#include "game/level_play/character_controller.h"
#include "game/level_play/game_controller.h"
#include "game/level_play/level.h"
#include "game/level_play/pen.h"
#include "game/progress/local_storage.h"
#include "game/ui/base_popup.h"
#include "game/ui/game_play.h"
#include "game/ui/store_popup.h"
#include "game/ui/ui_controller.h"
#include "tests/game/audio/sound_rig.h"
#include "tests/support/test_support.h"

namespace levelplaytest {

using engine::GameObject;
using engine::Vec2;
using engine::Vec3;

inline constexpr float kFrame = 1.0f / 60.0f;
/// Timelines are checked this long before and after each named moment
/// (delayed steps fire on the first frame at or past their time).
inline constexpr float kMargin = 2.0f * kFrame;

/// The source resources folder (ctest sets INKWAY_RESOURCES).
inline std::filesystem::path SourceResources() {
    if (const char* env = std::getenv("INKWAY_RESOURCES")) return env;
    return std::filesystem::path(__FILE__).parent_path().parent_path().parent_path().parent_path() /
           "resources";
}

struct SceneOptions {
    /// Store FirstOpen as true (a first start) before the controller wakes.
    bool firstOpen = false;
    /// Stored progress before the controller wakes.
    int storedLevel = 1;
    bool passedAll = false;
    /// Open the gameplay screen after the first frame.
    bool openGamePlay = true;
    /// Build UIController and the screens at all.
    bool withUi = true;
    /// Build the SoundController.
    bool withSound = true;
};

class LevelPlayTest : public engine::testing::EngineTest {
protected:
    void SetUp() override { Build({}); }

    /// Replaces the main scene by a new one built with `options` (same store).
    void Rebuild(const SceneOptions& options) {
        scene().DestroyAll();
        engine.Frame();
        Build(options);
    }

    /// Builds the main scene; SetUp does so with the defaults.
    void Build(const SceneOptions& options) {
        engine::prefs::Install(store.get());
        engine::ResourcePaths::ClearRoots();
        engine::ResourcePaths::AddRoot(SourceResources() / "Tests" / "LevelPlay");
        engine::ResourcePaths::AddRoot(SourceResources());
        ASSERT_TRUE(engine::LoadPhysicsSettings("Settings/physics"));
        RegisterGameTypes();
        engine::TweenManager::Of(engine);
        engine::Physics2D::Of(engine);
        engine::Input::Of(engine);
        engine::EventSystem::Of(engine);
        engine::Audio::Of(engine).UseBackend(engine::AudioBackendKind::Recording);

        LocalStorage::SetFirstOpen(options.firstOpen);
        LocalStorage::SetCurrentLevelID(options.storedLevel);
        LocalStorage::SetIsPassedAllLevel(options.passedAll);

        GameObject* cameraObject = Make("Main Camera");
        cameraObject->SetTag("MainCamera");
        camera = cameraObject->AddComponent<engine::Camera>();
        camera->SetOrthographicSize(5.0f);

        canvasObject = Make("Canvas");
        canvasObject->AddComponent<engine::Canvas>();
        if (options.withUi) BuildUi();
        sound = options.withSound ? soundtest::BuildSoundController(scene(), "SoundController")
                                  : nullptr;

        GameObject* levels = Make("Levels");
        GameObject* lineObject = Make("Line");
        GameObject* previewObject = Make("LineCollision");
        GameObject* controllerObject = Make("GameController", nullptr, false);
        controller = controllerObject->AddComponent<GameController>();
        pen = controllerObject->AddComponent<Pen>();
        controller->levelParent = engine::Ref<GameObject>(levels);
        pen->line =
            engine::Ref<engine::LineRenderer>(lineObject->AddComponent<engine::LineRenderer>());
        pen->lineCollision =
            engine::Ref<engine::LineRenderer>(previewObject->AddComponent<engine::LineRenderer>());
        previewObject->SetActive(false);
        pen->blockDrawLayer = engine::Layers::GetMask({"Wall"});
        pen->lengthLineLimit = 20.0f;
        pen->speedMovement = 3.0f;
        controller->currentSwingObject = engine::Resources::Load("Skins/Swing_Test");
        ASSERT_TRUE(controller->currentSwingObject);
        controllerObject->SetActive(true);  // wakes: instance, stored progress
        engine.Frame();                     // start-up step
        if (options.withUi && options.openGamePlay && ui->currentUI.get() != gamePlay)
            gamePlay->OnOpen();
    }

    void BuildUi() {
        GameObject* uiObject = Make("UIController");
        ui = uiObject->AddComponent<UIController>();
        GameObject* screenObject = Make("GamePlay");
        GameObject* container = Make("Container", &screenObject->transform());
        gamePlay = screenObject->AddComponent<GamePlay>();
        gamePlay->container = engine::Ref<GameObject>(container);
        GameObject* title = Make("TextLevel", &container->transform());
        gamePlay->textLevel = engine::Ref<engine::Text>(title->AddComponent<engine::Text>());
        gamePlay->btnHint = engine::Ref<GameObject>(Make("BtnHint", &container->transform()));
        gamePlay->parentItemCollectSuggest =
            engine::Ref<GameObject>(Make("Slots", &container->transform()));
        gamePlay->showPencil = false;
        coinText = Make("CoinText")->AddComponent<engine::Text>();
        ui->coinText = engine::Ref<engine::Text>(coinText);
        ui->gamePlay = engine::Ref<GamePlay>(gamePlay);

        GameObject* menuObject = Make("MainMenu");
        mainMenu = menuObject->AddComponent<BaseUI>();
        mainMenu->container =
            engine::Ref<GameObject>(Make("MenuContainer", &menuObject->transform()));
        ui->mainMenu = engine::Ref<BaseUI>(mainMenu);

        storePopup = Make("StorePopup")->AddComponent<StorePopup>();
        giftPopup = Make("GiftPopup")->AddComponent<BasePopup>();
        ui->storePopup = engine::Ref<StorePopup>(storePopup);
        ui->giftPopup = engine::Ref<BasePopup>(giftPopup);
    }

    // --- Sounds ---
    /// Names of the clips started since the scene was built (or the last ClearPlayed), oldest
    /// first.
    std::vector<std::string> Played() { return engine::Audio::Of(engine).RecordedClips(); }
    /// True when a clip named `name` (or, ending in '_', any clip starting with it) was started.
    bool WasPlayed(const std::string& name) {
        for (const std::string& clip : Played())
            if (name.ends_with('_') ? clip.starts_with(name) : clip == name) return true;
        return false;
    }
    void ClearPlayed() { engine::Audio::Of(engine).ClearRecorded(); }

    // --- Pointer, in world units ---
    Vec2 ToScreen(Vec2 world) const {
        Vec3 s = camera->WorldToScreenPoint({world, 0.0f});
        return {s.x, s.y};
    }
    void Press(Vec2 world) {
        engine::Input::Of(engine).QueuePress(ToScreen(world));
        engine.Frame();
    }
    void Move(Vec2 world) {
        engine::Input::Of(engine).QueueMove(ToScreen(world));
        engine.Frame();
    }
    void Release(Vec2 world) {
        engine::Input::Of(engine).QueueRelease(ToScreen(world));
        engine.Frame();
    }
    /// Press at the character, move through `points` (one frame each), release at the last.
    void Draw(const std::vector<Vec2>& points) {
        Press(points.front());
        for (Vec2 p : points) Move(p);
        Release(points.back());
    }
    /// Points every `step` units along the straight line from `a` to `b` (both included).
    static std::vector<Vec2> Stroke(Vec2 a, Vec2 b, float step = 0.2f) {
        std::vector<Vec2> out;
        const float length = Vec2::Distance(a, b);
        const int n = std::max(1, static_cast<int>(length / step));
        for (int i = 0; i <= n; ++i)
            out.push_back(Vec2::Lerp(a, b, static_cast<float>(i) / static_cast<float>(n)));
        return out;
    }

    // --- Level on stage ---
    /// Loads level `id` and runs one frame so that it starts.
    Level* Load(int id) {
        controller->LoadLevel(id);
        engine.Frame();
        return level();
    }
    Level* level() const { return controller->currentLevel.get(); }
    CharacterController* rig() const { return level() ? level()->character.get() : nullptr; }
    GameObject* Find(const std::string& path) const {
        if (!level()) return nullptr;
        engine::Transform* t = level()->transform().Find(path);
        return t ? t->gameObject() : nullptr;
    }
    Vec2 RootPosition() const { return level()->rootObject->transform().position().xy(); }

    std::unique_ptr<engine::PreferenceStore> store = engine::PreferenceStore::InMemory();
    engine::Camera* camera = nullptr;
    GameObject* canvasObject = nullptr;
    UIController* ui = nullptr;
    GamePlay* gamePlay = nullptr;
    BaseUI* mainMenu = nullptr;
    engine::Text* coinText = nullptr;
    StorePopup* storePopup = nullptr;
    BasePopup* giftPopup = nullptr;
    GameController* controller = nullptr;
    Pen* pen = nullptr;
    SoundController* sound = nullptr;
};

}  // namespace levelplaytest
