// Hides shipped level files from the resource roots, for tests of what the
// game does with a level number that has no template: every number up to the
// last level ships one, so such a test cannot just pick a number that is
// missing.
#pragma once

#include <filesystem>
#include <set>
#include <string>
#include <system_error>

#include "engine/resources/resource_paths.h"

namespace engine::testing {

/// Replaces each resource root that holds one of `levels`
/// ("Levels/Level_<n>.json") by a view of it under `scratch`: symbolic links
/// to all its entries, and to all entries of its Levels folder but those
/// levels. Roots keep their order.
inline void HideLevels(const std::set<int>& levels, const std::filesystem::path& scratch) {
    namespace fs = std::filesystem;
    auto holdsOne = [&](const fs::path& root) {
        for (int n : levels)
            if (fs::exists(root / "Levels" / ("Level_" + std::to_string(n) + ".json"))) return true;
        return false;
    };
    auto hidden = [&](const fs::path& entry) {
        for (int n : levels)
            if (entry.filename() == "Level_" + std::to_string(n) + ".json") return true;
        return false;
    };
    const auto roots = ResourcePaths::Roots();
    ResourcePaths::ClearRoots();
    int index = 0;
    for (const fs::path& root : roots) {
        if (!holdsOne(root)) {
            ResourcePaths::AddRoot(root);
            continue;
        }
        const fs::path view = scratch / ("root_" + std::to_string(index++));
        fs::create_directories(view / "Levels");
        for (const auto& entry : fs::directory_iterator(root)) {
            if (entry.path().filename() == "Levels") continue;
            fs::create_symlink(fs::absolute(entry.path()), view / entry.path().filename());
        }
        for (const auto& entry : fs::directory_iterator(root / "Levels")) {
            if (hidden(entry.path())) continue;
            fs::create_symlink(fs::absolute(entry.path()),
                               view / "Levels" / entry.path().filename());
        }
        ResourcePaths::AddRoot(view);
    }
}

}  // namespace engine::testing
