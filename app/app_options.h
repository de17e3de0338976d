// Command-line options of the inkway executable.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "engine/core/log.h"

struct AppOptions {
    std::filesystem::path dataDir;     ///< Where prefs.sqlite3 lives.
    bool headless = false;             ///< Virtual clock, null renderer, no window.
    long long frames = 0;              ///< Stop after this many frames; 0 runs until quit.
    std::filesystem::path screenshot;  ///< Render offscreen after `frames` and write this PNG.
    std::filesystem::path script;      ///< Scripted pointer events.
    int width = 540;                   ///< Window or screenshot size in pixels.
    int height = 960;
    bool softwareRenderer = false;  ///< Window: use SDL's software renderer.
    engine::log::Level logLevel = engine::log::Level::Info;
    std::string scene = "Scenes/Main";  ///< Resource path of the first scene.
    std::filesystem::path trace;        ///< One JSON object per line for every game event.
    bool verifyLevels = false;          ///< Check levels verifyFrom..verifyTo headless and exit.
    int verifyFrom = 1;
    int verifyTo = 0;  ///< 0: the last level that exists.
    /// --verify-levels: worker processes (0: one per core).
    int verifyJobs = 0;
    /// --verify-levels: hold every level to every rule, pending a remake or not.
    bool verifyIgnorePending = false;
    /// Start on the gameplay screen with this level; progress stays in memory. 0: as saved.
    int level = 0;
    /// Write start and decision pictures of levels verifyFrom..verifyTo here and exit.
    std::filesystem::path levelSheet;
    /// List the analytics events waiting in the data folder's outbox and exit.
    bool listEvents = false;
    /// Write every pointer event of the run, with the level and save it started from, here.
    std::filesystem::path record;
    /// Open the level editor on editLevel (0: a new level after the last one).
    bool edit = false;
    int editLevel = 0;
    /// With --edit: the object selected at the start (for scripted pictures).
    std::string editSelect;
};

/// Parses argv. Returns the exit code to leave with when the program should
/// stop now (help, version, bad arguments), or nullopt to run.
std::optional<int> ParseAppOptions(int argc, char** argv, AppOptions& out);
