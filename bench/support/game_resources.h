// Resources and types for benchmarks that build the game's scenes: the build
// tree's resources beside the executable (generated assets and the linked
// source folders), the source tree after them, every game type and the
// physics layer names. Runs once per process.
#pragma once

#include <filesystem>

#include "engine/core/log.h"
#include "engine/physics/physics_settings.h"
#include "engine/resources/resource_paths.h"
#include "game/game_types.h"

namespace bench {

inline void UseGameResources() {
    static const bool done = [] {
        engine::ResourcePaths::AddRootBesideExecutable("inkway");
        engine::ResourcePaths::AddRoot(
            std::filesystem::path(__FILE__).parent_path().parent_path().parent_path() /
            "resources");
        engine::log::SetLevel(engine::log::Level::Error);
        RegisterGameTypes();
        engine::LoadPhysicsSettings("Settings/physics");
        return true;
    }();
    (void)done;
}

}  // namespace bench
