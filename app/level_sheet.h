// LevelSheet: pictures of levels for a designer to look through. For each
// level it writes <dir>/level_<n>_start.png, the stage at the start with
// the hint line drawn over it, and <dir>/level_<n>_decided.png, the stage at
// the moment the hint, drawn as a finger would, is decided (or after the
// time limit when it never is).
#pragma once

#include <filesystem>
#include <string>

namespace engine {
class Engine;
class OffscreenRenderer;
}  // namespace engine
class GameWatch;
class StrokePlayer;

struct LevelSheetResult {
    int written = 0;    ///< PNG files written.
    int undecided = 0;  ///< Levels whose hint run was not decided in time.
    std::string error;  ///< Why the sheet stopped early; empty when it did not.
};

/// Writes the pictures of levels `from` to `to` (missing ones are skipped
/// with a line on stderr) into `dir`, created if needed. The scene must be
/// built and started, rendering into `target`.
LevelSheetResult WriteLevelSheet(engine::Engine& engine, GameWatch& watch, StrokePlayer& strokes,
                                 engine::OffscreenRenderer& target,
                                 const std::filesystem::path& dir, int from, int to,
                                 float timeLimit = 20.0f);
