// Wires the engine for the inkway executable: resource roots, component
// types, settings, the preference store and the first scene, and runs one
// of the three loops (window, headless, screenshot).
#pragma once

#include <chrono>
#include <cstddef>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <vector>

#include "app/app_options.h"
#include "app/run_recording.h"
#include "app/trace_file.h"
#include "engine/core/engine.h"
#include "engine/platform/window.h"
#include "engine/prefs/preference_store.h"

class GameWatch;
class StrokePlayer;

class GameApp {
public:
    explicit GameApp(const AppOptions& options);
    ~GameApp();

    /// Runs until quit; returns the process exit code.
    int Run();

    /// Sets everything up for the virtual clock (no window, silent audio) and
    /// builds the first scene, without running a frame; false after printing why.
    /// Tests and benchmarks drive the engine themselves from here.
    bool StartHeadless();
    /// Runs one virtual frame as the headless loop does.
    void Frame() { Step(); }
    engine::Engine& engine() { return *engine_; }
    GameWatch& watch() { return *watch_; }
    StrokePlayer& strokes() { return *strokes_; }
    /// With --record: writes the recording of the run so far (Run does it at the end).
    bool WriteRecording();

private:
    bool Setup();
    /// The resource roots: beside the executable, or INKWAY_RESOURCES.
    bool AddResourceRoots();
    /// --verify-levels in a worker process: the engine and the scene, ready to check levels.
    bool SetUpVerifyWorker();
    /// Reads the --script file; a recording's start replaces the level, scene, seed and save.
    bool LoadScript();
    bool AttachScript();
    bool BuildFirstScene();
    /// One frame (virtual clock when `realSeconds` is empty).
    void Step(std::optional<float> realSeconds = std::nullopt);
    int RunHeadless();
    int RunVerify();
    int RunLevelSheet();
    /// With --level: the scene starts, then the level goes on stage.
    bool StartChosenLevel();
    int RunScreenshot();
    int RunWindow();
    /// The window with the game drawing into it and sound on the device (or
    /// the null backend, with a warning); null after printing why not, with
    /// `noDisplayAdvice` after the reason when there is no display.
    std::unique_ptr<engine::Window> OpenWindow(const engine::WindowOptions& options,
                                               const char* noDisplayAdvice);
    /// --edit: the level editor over the stage, in a window or (with
    /// --screenshot) offscreen for a picture (app/editor/edit_loop.cpp).
    int RunEditor();
    /// True while something needs frames: tweens, tasks, physics, input.
    bool Busy() const;

    AppOptions options_;
    std::unique_ptr<engine::PreferenceStore> prefs_;
    std::unique_ptr<engine::Engine> engine_;
    GameWatch* watch_ = nullptr;       ///< Owned by the engine.
    StrokePlayer* strokes_ = nullptr;  ///< Owned by Input.
    TraceFile trace_;
    nlohmann::json scriptDoc_;
    std::optional<RunStart> replayStart_;
    std::unique_ptr<RunRecorder> recorder_;
};

/// Frames a window loop drew and how long each took (Step, present
/// included), logged when the loop ends so a run shows its redraw rate.
class FrameWorkStats {
public:
    void Add(std::chrono::steady_clock::duration work);
    /// "Drew N frames in T s (R per second); frame work p50 .. ms, p95 .. ms"
    /// over the last kKept frames.
    void Log() const;

private:
    static constexpr size_t kKept = 4096;
    std::chrono::steady_clock::time_point started_ = std::chrono::steady_clock::now();
    std::vector<double> recent_;
    long long frames_ = 0;
};

/// Set by SIGINT/SIGTERM; loops stop at the end of the frame.
void RequestStopFromSignal();
bool StopRequestedFromSignal();
