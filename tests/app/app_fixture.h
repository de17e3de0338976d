// The real game, headless: GameApp with the main scene, a fresh data folder
// and a trace file per test, driven frame by frame on the virtual clock.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "app/app_options.h"
#include "app/game_app.h"
#include "app/game_watch.h"
#include "app/stroke_player.h"
#include "engine/core/engine.h"
#include "engine/resources/resources.h"
#include "game/level_play/game_controller.h"
#include "game/level_play/level.h"
#include "game/level_play/pen.h"
#include "game/ui/gift_rate_popups.h"
#include "game/ui/main_menu.h"
#include "game/ui/select_level.h"
#include "game/ui/ui_controller.h"
#include "game/ui/win.h"
#include "tests/support/test_support.h"

namespace apptest {

/// The level the game plays for number `n`: `n` itself or the nearest level
/// below it that has a template (blocks of levels may be made out of order).
inline int NearestLevelAtOrBelow(int n) {
    while (n > 1 && !engine::Resources::Exists("Levels/Level_" + std::to_string(n))) --n;
    return n;
}

class AppTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = engine::testing::ScratchPath("app");
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        options.headless = true;
        options.dataDir = dir / "data";
        options.trace = dir / "trace.jsonl";
        options.logLevel = engine::log::Level::Error;
    }
    void TearDown() override {
        app.reset();
        std::filesystem::remove_all(dir);
    }

    /// Starts the game with `options` (a script file is written first when given).
    void Start(const std::string& script = "") {
        if (!script.empty()) {
            options.script = dir / "script.json";
            std::ofstream(options.script) << script;
        }
        app = std::make_unique<GameApp>(options);
        ASSERT_TRUE(app->StartHeadless());
    }
    engine::Engine& engine() { return app->engine(); }
    GameController& game() { return *GameController::instance; }
    Pen& pen() { return *Pen::OfScene(); }
    Level* level() {
        return GameController::instance ? GameController::instance->currentLevel.get() : nullptr;
    }

    /// Runs frames until `done` holds or `seconds` of game time pass; returns `done()`.
    template <typename Done>
    bool RunUntil(Done done, float seconds) {
        const double end = engine().time().time + seconds;
        while (!done() && engine().time().time < end) app->Frame();
        return done();
    }
    /// Runs frames until `done` holds or `seconds` of real time pass, for
    /// answers that come from worker threads on the wall clock.
    template <typename Done>
    bool RunUntilReal(Done done, std::chrono::milliseconds timeout) {
        const auto end = std::chrono::steady_clock::now() + timeout;
        while (!done() && std::chrono::steady_clock::now() < end) {
            app->Frame();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return done();
    }
    /// Loads numbered level `n` and lets it start.
    void Load(int n) {
        game().LoadLevel(n);
        app->Frame();
    }
    /// Draws through `points` (world) as a finger would, then waits until the stroke is done.
    void Draw(std::vector<engine::Vec2> points) {
        app->strokes().Play(std::move(points));
        while (app->strokes().HasPending()) app->Frame();
    }

    /// The win screen and the main menu of the scene, if wired.
    Win* win() {
        return UIController::instance ? engine::RefCast<Win>(UIController::instance->win).get()
                                      : nullptr;
    }
    MainMenu* mainMenu() {
        return UIController::instance
                   ? engine::RefCast<MainMenu>(UIController::instance->mainMenu).get()
                   : nullptr;
    }
    SelectLevel* selectLevel() {
        return UIController::instance
                   ? engine::RefCast<SelectLevel>(UIController::instance->selectLevel).get()
                   : nullptr;
    }
    /// Takes level select's Back and waits for the main menu.
    void LeaveLevelSelect() {
        ASSERT_NE(selectLevel(), nullptr);
        selectLevel()->OnClickBack();
        ASSERT_TRUE(RunUntil([&] { return Shown(mainMenu()); }, 3.0f));
    }
    static bool Shown(BaseUI* screen) {
        return screen && screen->container && screen->container->activeInHierarchy();
    }
    /// Waits for the win screen, then takes Next (the coins, then the next level).
    bool TakeNextOnWinScreen(float seconds = 10.0f) {
        if (!RunUntil([&] { return Shown(win()); }, seconds)) return false;
        // A rate prompt over the win screen (after levels 5, 15, 50) is closed
        // first, as a player does, once its close button takes taps.
        if (auto* rate = dynamic_cast<RatePopup*>(UIController::instance->ratePopup.get());
            rate && rate->isActive) {
            if (!RunUntil([&] { return rate->allowClose; }, 2.0f)) return false;
            rate->OnClickClose();
        }
        win()->OnClickNextLevel();
        return true;
    }

    /// Every trace line written so far, parsed.
    std::vector<nlohmann::json> Trace() const {
        std::vector<nlohmann::json> out;
        std::ifstream in(options.trace);
        for (std::string line; std::getline(in, line);) out.push_back(nlohmann::json::parse(line));
        return out;
    }
    /// Trace events named `event`.
    std::vector<nlohmann::json> Events(const std::string& event) const {
        std::vector<nlohmann::json> out;
        for (auto& e : Trace())
            if (e.value("event", "") == event) out.push_back(e);
        return out;
    }

    std::filesystem::path dir;
    AppOptions options;
    std::unique_ptr<GameApp> app;
};

}  // namespace apptest
