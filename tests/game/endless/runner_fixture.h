// The real runner template ("Endless/DinoGame") in a bare scene: a main
// camera like the game's (9.6 units above and below the centre), physics,
// input and an in-memory preference store. The runner is started as the
// endless screen starts it, waiting for its first tap. Each test runs in a
// fresh engine context, so nothing set here outlives it.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/physics/physics.h"
#include "engine/platform/input.h"
#include "engine/prefs/preference_store.h"
#include "engine/render/camera.h"
#include "engine/resources/resource_paths.h"
#include "engine/resources/resources.h"
#include "engine/tween/tween_manager.h"
#include "engine/ui/event_system.h"
#include "game/endless/dino_game_controller.h"
#include "game/endless/object_pool_manager.h"
#include "game/endless/player.h"
#include "game/endless/spawners.h"
#include "game/game_types.h"
#include "tests/support/test_support.h"

namespace endlesstest {

inline constexpr float kFrame = 1.0f / 60.0f;

inline std::filesystem::path SourceResources() {
    if (const char* env = std::getenv("INKWAY_RESOURCES")) return env;
    return std::filesystem::path(__FILE__).parent_path().parent_path().parent_path().parent_path() /
           "resources";
}

class RunnerTest : public engine::testing::EngineTest {
protected:
    void SetUp() override {
        engine::ResourcePaths::ClearRoots();
        engine::ResourcePaths::AddRoot(SourceResources());
        engine::prefs::Install(store.get());
        engine::log::SetLevel(engine::log::Level::Off);  // sprites are not built here
        RegisterGameTypes();
        engine::TweenManager::Of(engine);
        engine::Physics2D::Of(engine);
        engine::Input::Of(engine);
        engine::EventSystem::Of(engine);
        engine::GameObject* cameraObject = Make("Main Camera");
        cameraObject->SetTag("MainCamera");
        cameraObject->transform().SetPosition({0, 0, -10});
        cameraObject->AddComponent<engine::Camera>()->SetOrthographicSize(9.6f);
    }
    void TearDown() override {
        EngineTest::TearDown();
        engine::log::SetLevel(engine::log::Level::Info);
    }

    /// A runner from the game's template, started and waiting for its first tap.
    DinoGameController& StartRunner() {
        auto dino = engine::Resources::Load("Endless/DinoGame");
        EXPECT_TRUE(dino);
        runnerObject = engine::Resources::Instantiate(*dino, scene());
        game = runnerObject->GetComponent<DinoGameController>();
        game->StartGame();
        Run(0.25f);  // the runner stands on the ground
        return *game;
    }
    /// A press and release in the middle of the display, over no UI.
    void Tap() {
        engine::Input& input = engine::Input::Of(engine);
        input.QueuePress({270, 700});
        engine.Frame();
        input.QueueRelease({270, 700});
        engine.Frame();
    }
    void Run(float seconds) {
        for (int i = 0, n = static_cast<int>(seconds * 60.0f + 0.5f); i < n; ++i) engine.Frame();
    }
    engine::Vec3 PlayerPosition() const { return game->player->transform().position(); }

    std::unique_ptr<engine::PreferenceStore> store = engine::PreferenceStore::InMemory();
    engine::GameObject* runnerObject = nullptr;
    DinoGameController* game = nullptr;
};

}  // namespace endlesstest
