// Command-line options of the inkway executable.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "engine/core/log.h"

struct AppOptions {
    std::filesystem::path dataDir;       ///< Where prefs.sqlite3 lives.
    bool headless = false;               ///< Virtual clock, no window.
    long long frames = 0;                ///< Stop after this many frames; 0 runs until quit.
    engine::log::Level logLevel = engine::log::Level::Info;
};

/// Parses argv. Returns the exit code to leave with when the program should
/// stop now (help, version, bad arguments), or nullopt to run.
std::optional<int> ParseAppOptions(int argc, char** argv, AppOptions& out);
