// Recorded runs: every pointer event of a run on the game clock, in the
// pointer-script format, with what the run started from (the level, the
// scene, the random seed and the whole save), so that
// `inkway --headless --script FILE` plays the same run again.
//
//   {"start": {"level": 3, "scene": "Scenes/Main", "seed": 91, "save": {"CoinsKey": 40, ...}},
//    "events": [{"t": 1.0166, "press": [270, 600]}, ..., {"t": 8.0, "quit": true}]}
//
// A save value keeps its stored type: an integer is written as an integer,
// a float always with a decimal point, a string as a string.
#pragma once

#include <cstdint>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/signal.h"
#include "engine/platform/input.h"
#include "engine/prefs/preference_store.h"

namespace engine {
class Engine;
}

/// What a recorded run started from.
struct RunStart {
    int level = 0;
    std::string scene;
    uint32_t seed = 0;
    std::vector<engine::PreferenceStore::Entry> save;

    nlohmann::json ToJson() const;
    /// Reads the "start" object of a recording; `name` (the file) is used in errors.
    static std::optional<RunStart> FromJson(const nlohmann::json& start, const std::string& name,
                                            std::string& error);
    /// Writes `save` into `store` (meant to be an empty in-memory one).
    void RestoreSave(engine::PreferenceStore& store) const;
};

/// Observes the pointer events of an engine's Input from the moment it is
/// made, and writes them with the start as a replayable script.
class RunRecorder {
public:
    RunRecorder(engine::Engine& engine, RunStart start);

    /// The script so far; the run's last frame ends it with a quit.
    nlohmann::json Script() const;
    /// Writes Script() to `path` through a temporary file and a rename, so a
    /// failed write never leaves half a recording. False with `error` set.
    bool Write(const std::filesystem::path& path, std::string& error) const;

private:
    double Now() const;

    engine::Engine& engine_;
    RunStart start_;
    double startTime_;
    nlohmann::json events_ = nlohmann::json::array();
    engine::ScopedConnection connection_;
};
