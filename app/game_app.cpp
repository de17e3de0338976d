#include "app/game_app.h"

#include <fmt/format.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <iostream>
#include <random>
#include <sstream>

#include "app/game_watch.h"
#include "app/level_sheet.h"
#include "app/level_verifier.h"
#include "app/playtest/worker_pool.h"
#include "app/stroke_player.h"
#include "engine/audio/audio.h"
#include "engine/core/clock.h"
#include "engine/core/frame_pacer.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/random_seed.h"
#include "engine/physics/physics_2d.h"
#include "engine/physics/physics_settings.h"
#include "engine/platform/input.h"
#include "engine/platform/pointer_script.h"
#include "engine/platform/window.h"
#include "engine/render/camera.h"
#include "engine/render/null_renderer.h"
#include "engine/render/offscreen_renderer.h"
#include "engine/render/render_system.h"
#include "engine/resources/json_text.h"
#include "engine/resources/resource_paths.h"
#include "engine/resources/resources.h"
#include "engine/tween/tween_manager.h"
#include "engine/ui/event_system.h"
#include "engine/ui/ui_system.h"
#include "game/game_types.h"
#include "game/level_play/game_controller.h"
#include "game/progress/local_storage.h"
#include "game/services/service_clock.h"
#include "game/services/services_manager.h"
#include "game/ui/game_play.h"
#include "game/ui/ui_controller.h"

namespace {

std::atomic<bool> g_stop{false};

// False, after saying so, when `from` or `to` (0: the last level) is past
// the last level made: a range that holds no level checks nothing, and
// must not pass for one that was checked.
bool LevelRangeExists(int from, int to) {
    const int last = LastLevelNumber();
    if (from > last) {
        std::fprintf(stderr, "inkway: --from %d is beyond the last level (%d)\n", from, last);
        return false;
    }
    if (to <= last) return true;
    std::fprintf(stderr, "inkway: --to %d is beyond the last level (%d)\n", to, last);
    return false;
}

}  // namespace

void RequestStopFromSignal() { g_stop = true; }
bool StopRequestedFromSignal() { return g_stop; }

void FrameWorkStats::Add(std::chrono::steady_clock::duration work) {
    const double ms = std::chrono::duration<double, std::milli>(work).count();
    if (recent_.size() < kKept) {
        recent_.push_back(ms);
    } else {
        recent_[static_cast<size_t>(frames_ % kKept)] = ms;
    }
    ++frames_;
}

void FrameWorkStats::Log() const {
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started_).count();
    if (recent_.empty()) return;
    std::vector<double> sorted = recent_;
    std::sort(sorted.begin(), sorted.end());
    auto at = [&](double q) {
        return sorted[std::min(sorted.size() - 1, static_cast<size_t>(q * sorted.size()))];
    };
    engine::log::Info("app",
                      "Drew {} frames in {:.1f} s ({:.1f} per second); frame work p50 {:.2f} ms, "
                      "p95 {:.2f} ms",
                      frames_, seconds, seconds > 0 ? frames_ / seconds : 0.0, at(0.5), at(0.95));
}

GameApp::GameApp(const AppOptions& options) : options_(options) {}

GameApp::~GameApp() {
    engine_.reset();
    if (prefs_) prefs_->Save();
    engine::prefs::Install(nullptr);
}

bool GameApp::LoadScript() {
    if (options_.script.empty()) return true;
    const std::string name = options_.script.string();
    // The same size cap as every JSON resource: a script is outside input.
    std::string error;
    if (!engine::ReadJsonFile(options_.script, name, scriptDoc_, error)) {
        std::fprintf(stderr, "inkway: %s\n", error.c_str());
        return false;
    }
    if (!scriptDoc_.is_object() || !scriptDoc_.contains("start")) return true;
    replayStart_ = RunStart::FromJson(scriptDoc_["start"], name, error);
    if (!replayStart_) {
        std::fprintf(stderr, "inkway: %s\n", error.c_str());
        return false;
    }
    // A replay starts where the recorded run started.
    options_.level = replayStart_->level;
    options_.scene = replayStart_->scene;
    return true;
}

bool GameApp::AddResourceRoots() {
    // Installed: <prefix>/share/inkway/resources; in a build tree the
    // generated assets and links to the source folders in <build>/resources.
    if (!engine::ResourcePaths::AddRootBesideExecutable("inkway") &&
        engine::ResourcePaths::Roots().empty()) {
        std::fprintf(stderr,
                     "inkway: no resources beside the executable (expected ../share/inkway/"
                     "resources or ../resources); set INKWAY_RESOURCES to their folder\n");
        return false;
    }
    return true;
}

bool GameApp::Setup() {
    engine::log::SetLevel(options_.logLevel);
    if (!LoadScript()) return false;
    if (!AddResourceRoots()) return false;

    engine_ = std::make_unique<engine::Engine>();
    // Every system the game's scenes run, made before the first scene wakes
    // so that none is added in the middle of a phase. Each runs at the place
    // in the frame its kSystemOrder gives.
    engine::Input::Of(*engine_);
    engine::Physics2D::Of(*engine_);
    engine::TweenManager::Of(*engine_);
    engine::Audio::Of(*engine_);
    engine::UiSystem::Of(*engine_);
    engine::EventSystem::Of(*engine_);
    engine::RenderSystem::Of(*engine_);
    engine::Screen::SetSize(options_.width, options_.height);

    // The watch and its trace come before the preference store, so what
    // goes wrong while the save opens (a damaged file kept aside, a locked
    // or read-only folder) is in the trace too.
    watch_ = &engine_->AddSystem<GameWatch>(GameWatch::kSystemOrder, *engine_);
    if (!options_.trace.empty()) {
        std::string error;
        if (!trace_.Open(options_.trace, error)) {
            std::fprintf(stderr, "inkway: %s\n", error.c_str());
            return false;
        }
        watch_->SetSink([this](const nlohmann::json& event) { trace_.Write(event); });
    }
    auto strokes = std::make_unique<StrokePlayer>();
    strokes_ = strokes.get();
    engine::Input::Of(*engine_).AddSource(std::move(strokes));

    // Verifying, picturing or starting a chosen level plays levels out of
    // order; none of them may touch the player's progress.
    // A replay plays on a copy of the save it was recorded from.
    const bool keepProgressInMemory = options_.verifyLevels || !options_.levelSheet.empty() ||
                                      options_.level > 0 || replayStart_ || options_.edit;
    prefs_ = keepProgressInMemory ? engine::PreferenceStore::InMemory()
                                  : engine::PreferenceStore::Open(options_.dataDir);
    engine::prefs::Install(prefs_.get());
    if (replayStart_) replayStart_->RestoreSave(*prefs_);
    // Events of runs that keep progress in memory stay in memory too.
    ServicesEnvironment::Current().dataDir =
        keepProgressInMemory ? std::filesystem::path() : options_.dataDir;
    // A first start goes straight into the stored level.
    if (options_.level > 0) LocalStorage::SetCurrentLevelID(options_.level);
    // Recorded and replayed runs roll the same random numbers.
    if (replayStart_) {
        engine::FixRandomSeed(replayStart_->seed);
    } else if (!options_.record.empty()) {
        engine::FixRandomSeed(std::random_device{}());
    }

    RegisterGameTypes();
    engine::LoadPhysicsSettings("Settings/physics");
    if (!options_.record.empty()) {
        RunStart start;
        start.level = options_.level > 0 ? options_.level : LocalStorage::CurrentLevelID();
        start.scene = options_.scene;
        start.seed = engine::FixedRandomSeed().value_or(0);
        start.save = prefs_->Entries();
        recorder_ = std::make_unique<RunRecorder>(*engine_, std::move(start));
    }
    return true;
}

bool GameApp::WriteRecording() {
    if (!recorder_) return true;
    std::string error;
    if (recorder_->Write(options_.record, error)) return true;
    std::fprintf(stderr, "inkway: %s\n", error.c_str());
    return false;
}

bool GameApp::AttachScript() {
    if (options_.script.empty()) return true;
    std::string error;
    auto script = engine::PointerScript::Parse(scriptDoc_, options_.script.string(), error);
    if (!script) {
        std::fprintf(stderr, "inkway: %s\n", error.c_str());
        return false;
    }
    script->SetWorldToScreen([](engine::Vec2 world) {
        engine::Camera* cam = engine::Camera::main();
        return cam ? cam->WorldToScreenPoint(engine::Vec3(world)).xy() : world;
    });
    // Draws the hint of the level on stage as a finger would.
    script->SetAction("draw_hint", [this](const nlohmann::json&) {
        if (watch_->hintRoute().empty()) {
            engine::log::Error("app", "draw_hint: the level on stage has no hint line");
            return;
        }
        strokes_->Play(watch_->hintRoute());
    });
    engine::Input::Of(*engine_).AddSource(
        std::make_unique<engine::PointerScript>(std::move(*script)));
    return true;
}

bool GameApp::BuildFirstScene() {
    std::string error;
    auto scene = engine::Resources::Load(options_.scene, error);
    if (!scene || !engine::Resources::Instantiate(*scene, engine_->scene(), nullptr, error)) {
        std::fprintf(stderr, "inkway: cannot build the scene %s: %s\n", options_.scene.c_str(),
                     error.c_str());
        return false;
    }
    return StartChosenLevel();
}

bool GameApp::StartChosenLevel() {
    if (options_.level <= 0) return true;
    Step();  // the scene starts as it always does, normally into the stored level
    if (GameController::instance && GameController::instance->currentLevelID == options_.level &&
        GameController::instance->currentLevel)
        return true;
    if (!StartLevelOnStage(options_.level)) {
        std::fprintf(stderr,
                     "inkway: cannot start level %d (no such level, or no GameController)\n",
                     options_.level);
        return false;
    }
    return true;
}

void GameApp::Step(std::optional<float> realSeconds) {
    if (realSeconds) {
        engine_->Frame(*realSeconds);
    } else {
        engine_->Frame();
    }
    // A save that could not be opened or written is tried again on the
    // frame clock, so a headless run tries at the same frames every time.
    if (prefs_) prefs_->RetryIfDue(engine_->time().unscaledTime);
}

bool GameApp::Busy() const { return engine_->AnySystemBusy() || engine_->tasks().count() > 0; }

int GameApp::Run() {
    // The verifier's workers each set up their own engine.
    if (options_.verifyLevels) return RunVerify();
    if (!Setup()) return 1;
    int code = options_.edit                  ? RunEditor()
               : options_.verifyLevels        ? RunVerify()
               : !options_.levelSheet.empty() ? RunLevelSheet()
               : !options_.screenshot.empty() ? RunScreenshot()
               : options_.headless            ? RunHeadless()
                                              : RunWindow();
    if (!WriteRecording()) code = 1;
    // A trace that could not be written is a failed run, not a silent one.
    watch_->FlushLog();
    std::string error;
    if (trace_.isOpen() && !trace_.Close(error)) {
        std::fprintf(stderr, "inkway: %s\n", error.c_str());
        if (code == 0) code = 1;
    }
    return code;
}

bool GameApp::StartHeadless() {
    if (!Setup()) return false;
    engine::Audio::Of(*engine_).UseBackend(engine::AudioBackendKind::Null);
    return AttachScript() && BuildFirstScene();
}

int GameApp::RunHeadless() {
    engine::Audio::Of(*engine_).UseBackend(engine::AudioBackendKind::Null);
    if (!AttachScript() || !BuildFirstScene()) return 1;
    for (long long frame = 0; !g_stop && !engine_->quitRequested(); ++frame) {
        if (options_.frames > 0 && frame >= options_.frames) break;
        Step();
    }
    return 0;
}

bool GameApp::SetUpVerifyWorker() {
    // Workers would write over each other's trace.
    options_.trace.clear();
    if (!Setup()) return false;
    engine::Audio::Of(*engine_).UseBackend(engine::AudioBackendKind::Null);
    if (!BuildFirstScene()) return false;
    Step();  // the scene starts
    if (!GameController::instance) {
        std::fprintf(stderr, "inkway: the scene %s has no GameController\n",
                     options_.scene.c_str());
        return false;
    }
    return true;
}

int GameApp::RunVerify() {
    engine::log::SetLevel(options_.logLevel);
    if (!AddResourceRoots()) return 1;
    VerifySettings settings;
    std::string error;
    if (!LoadVerifySettings(settings, error)) {
        std::fprintf(stderr, "inkway: %s\n", error.c_str());
        return 1;
    }
    settings.from = options_.verifyFrom;
    settings.to = options_.verifyTo;
    settings.ignorePending = options_.verifyIgnorePending;
    if (!LevelRangeExists(settings.from, settings.to)) return 1;
    const int last = LastLevelNumber();
    const int to = settings.to > 0 ? settings.to : last;
    if (settings.from > to) {
        std::fprintf(stderr, "inkway: --from %d is beyond the last level (%d)\n", settings.from,
                     last);
        return 1;
    }
    // Every level's facts for the comparisons; the range's levels checked.
    std::vector<nlohmann::json> tasks;
    // Each level is checked in a worker of its own, so that its verdict does
    // not depend on what else a worker played (the physics world keeps the
    // traces of earlier levels, and a stroke on a knife's edge can tip).
    for (int n = 1; n <= last; ++n) {
        const bool factsOnly = n < settings.from || n > to;
        tasks.push_back({{"level", n}, {"factsOnly", factsOnly}, {"alone", !factsOnly}});
    }

    const auto started = std::chrono::steady_clock::now();
    // Built in each worker, after the fork.
    std::unique_ptr<LevelVerifier> verifier;
    playtest::PoolWork work;
    work.setUp = [&] {
        if (!SetUpVerifyWorker()) return false;
        verifier = std::make_unique<LevelVerifier>(*engine_, *watch_, *strokes_);
        return true;
    };
    work.run = [&](const nlohmann::json& task) {
        const VerifyTiming before = verifier->timing();
        nlohmann::json answer = verifier->Check(task.at("level").get<int>(), settings,
                                                task.at("factsOnly").get<bool>());
        VerifyTiming spent = verifier->timing();
        spent -= before;
        answer["timing"] = {spent.frames, spent.runningFrames, spent.wallSeconds,
                            spent.runningWallSeconds, spent.gameSeconds};
        return answer;
    };
    work.stopRequested = [] { return g_stop.load(); };
    const int jobs = options_.verifyJobs > 0 ? options_.verifyJobs : playtest::AvailableCores();
    const playtest::PoolResult pool = playtest::RunInWorkers(tasks, jobs, work);

    VerifyRun run;
    VerifyTiming timing;
    run.stopped = pool.stopped;
    for (size_t i = 0; i < tasks.size(); ++i) {
        LevelReport report;
        const nlohmann::json& answer = pool.answers[i];
        if (answer.is_object() && !answer.contains("error")) {
            report = answer.get<LevelReport>();
            const nlohmann::json& t = answer.at("timing");
            timing += VerifyTiming{t[0].get<long long>(), t[1].get<long long>(), t[2].get<double>(),
                                   t[3].get<double>(), t[4].get<double>()};
        } else if (answer.is_object() || !pool.failures[i].empty()) {
            report.level = tasks[i].at("level").get<int>();
            report.factsOnly = tasks[i].at("factsOnly").get<bool>();
            report.fault =
                "not checked: " +
                (answer.is_object() ? answer.at("error").get<std::string>() : pool.failures[i]);
        } else {
            continue;  // never handed out: the run was stopped
        }
        run.all.push_back(std::move(report));
    }
    FinishRun(run, settings, settings.from, to);
    PrintVerifyReport(run, settings, std::cout);
    PrintVerifyTiming(timing, std::cout);
    std::cout << fmt::format(
        "whole run: {:.3f} s on {} worker(s)\n",
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count(),
        std::min<size_t>(static_cast<size_t>(jobs), tasks.size()));
    if (run.stopped) {
        std::fprintf(stderr, "inkway: verification stopped by a signal after %zu level(s)\n",
                     run.checked.size());
        return 130;
    }
    return run.Passed() ? 0 : 1;
}

int GameApp::RunLevelSheet() {
    std::string error;
    auto offscreen = engine::OffscreenRenderer::Create(options_.width, options_.height, error);
    if (!offscreen) {
        std::fprintf(stderr, "inkway: %s\n", error.c_str());
        return 1;
    }
    engine::OffscreenRenderer& target = *offscreen;
    engine::RenderSystem::Of(*engine_).SetRenderer(std::move(offscreen));
    engine::Audio::Of(*engine_).UseBackend(engine::AudioBackendKind::Null);
    if (!BuildFirstScene()) return 1;
    Step();  // the scene starts
    if (!LevelRangeExists(options_.verifyFrom, options_.verifyTo)) return 1;
    const int to = options_.verifyTo > 0 ? options_.verifyTo : LastLevelNumber();
    const LevelSheetResult result = WriteLevelSheet(*engine_, *watch_, *strokes_, target,
                                                    options_.levelSheet, options_.verifyFrom, to);
    std::printf("wrote %d pictures of levels %d to %d into %s", result.written, options_.verifyFrom,
                to, options_.levelSheet.string().c_str());
    if (result.undecided > 0) std::printf(" (%d hint runs undecided)", result.undecided);
    std::printf("\n");
    if (!result.error.empty()) {
        std::fprintf(stderr, "inkway: %s\n", result.error.c_str());
        return 1;
    }
    return 0;
}

int GameApp::RunScreenshot() {
    std::string error;
    auto offscreen = engine::OffscreenRenderer::Create(options_.width, options_.height, error);
    if (!offscreen) {
        std::fprintf(stderr, "inkway: %s\n", error.c_str());
        return 1;
    }
    engine::OffscreenRenderer* target = offscreen.get();
    engine::RenderSystem::Of(*engine_).SetRenderer(std::move(offscreen));
    engine::Audio::Of(*engine_).UseBackend(engine::AudioBackendKind::Null);
    if (!AttachScript() || !BuildFirstScene()) return 1;
    long long frames = options_.frames > 0 ? options_.frames : 1;
    for (long long frame = 0; frame < frames && !g_stop && !engine_->quitRequested(); ++frame)
        Step();
    if (!target->SavePng(options_.screenshot, error)) {
        std::fprintf(stderr, "inkway: %s\n", error.c_str());
        return 1;
    }
    engine::log::Info("app", "Wrote {} ({}x{})", options_.screenshot.string(), options_.width,
                      options_.height);
    return 0;
}

std::unique_ptr<engine::Window> GameApp::OpenWindow(const engine::WindowOptions& options,
                                                    const char* noDisplayAdvice) {
    engine::Audio& audio = engine::Audio::Of(*engine_);
    // Loading the mixer's libraries (no SDL call) goes on while SDL's video
    // starts. The sound device opens here, on this thread, once the window
    // and its renderer exist: making them changes SDL's list of hints, which
    // the device's start reads, and SDL does not guard that list between
    // threads, so the device cannot open beside them.
    audio.LoadDeviceLibraryAhead();
    std::string error;
    if (!engine::Window::StartVideo(options, error)) {
        std::fprintf(stderr, "inkway: no display is available (%s)%s\n", error.c_str(),
                     noDisplayAdvice);
        return nullptr;
    }
    auto window = engine::Window::Open(options, error);
    if (!window) {
        std::fprintf(stderr, "inkway: %s\n", error.c_str());
        return nullptr;
    }
    engine::RenderSystem::Of(*engine_).SetRenderer(window->TakeRenderer());
    audio.UseBackend(engine::AudioBackendKind::Device);
    return window;
}

int GameApp::RunWindow() {
    engine::WindowOptions wo;
    wo.width = options_.width;
    wo.height = options_.height;
    wo.softwareRenderer = options_.softwareRenderer;
    auto window =
        OpenWindow(wo, ".\nRun with --headless, or --screenshot FILE.png to render offscreen.");
    if (!window) return 3;
    // Plain windowed play waits on real time; a recorded run steps whole
    // frames, as its replay will, so its services stay on the engine's clock.
    if (!recorder_) ServicesEnvironment::Current().clock = ServiceClock::Real();
    if (!AttachScript() || !BuildFirstScene()) return 1;

    engine::Input& input = engine::Input::Of(*engine_);
    engine::FrameClock clock(60.0f);
    FrameWorkStats stats;
    long long frame = 0;
    engine::FramePace pace = engine::FramePace::Busy;
    auto lastFrame = std::chrono::steady_clock::now();
    while (!g_stop && !engine_->quitRequested()) {
        if (options_.frames > 0 && frame >= options_.frames) break;
        if (!window->PumpEvents(input)) break;
        const engine::FrameWait wait = engine::PlanFrameWait(
            pace,
            std::chrono::duration<double>(std::chrono::steady_clock::now() - lastFrame).count());
        if (wait.wait) {
            // Sleep until the player does something instead of redrawing the
            // same picture sixty times a second.
            if (!window->WaitForEvent(wait.timeoutMs) && !wait.frameOnTimeout) continue;
            if (!window->PumpEvents(input)) break;
            // Time stood still while idle; an ambient loop keeps real time.
            if (pace == engine::FramePace::Idle) clock.Reset();
        }
        const float delta = clock.WaitNextFrame();
        lastFrame = std::chrono::steady_clock::now();
        // A recorded run steps the game clock by whole frames, as the replay
        // does, so both see the same frames.
        if (recorder_) {
            Step();
        } else {
            Step(delta);
        }
        stats.Add(std::chrono::steady_clock::now() - lastFrame);
        ++frame;
        pace = engine::PaceOf(Busy(), engine_->AnySystemAmbient(), input.hadEventThisFrame());
    }
    stats.Log();
    return 0;
}
