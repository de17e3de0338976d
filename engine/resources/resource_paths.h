// Where resources live on disk. A resource path is relative and written
// without extension ("Levels/Level_1", "Sprites/character_head"); it is
// looked up in each search root in order. Roots: $INKWAY_RESOURCES (if
// set), then roots added by the app (the folder beside its executable).
#pragma once

#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

namespace engine {

class ResourcePaths {
public:
    /// Adds a root searched after the existing ones (duplicates ignored).
    static void AddRoot(const std::filesystem::path& root);
    /// Puts a root first.
    static void PrependRoot(const std::filesystem::path& root);
    static std::vector<std::filesystem::path> Roots();
    static void ClearRoots();
    /// The file for `path` + `extension` (e.g. ".json") in the first root
    /// that has it. Refuses absolute paths and paths that climb out of the
    /// root with "..".
    static std::optional<std::filesystem::path> Resolve(std::string_view path,
                                                        std::string_view extension);
    /// Adds the resource folder of the program `appName` found from the
    /// running executable: `<exe dir>/../share/<appName>/resources` when
    /// installed, else `<exe dir>/../resources` in a build tree. Returns the
    /// folder added, or nothing when neither exists.
    static std::optional<std::filesystem::path> AddRootBesideExecutable(std::string_view appName);
    /// True if `path` is a safe relative resource path (no "..", not absolute, not empty).
    static bool IsSafe(std::string_view path);
    /// What is wrong with a path IsSafe refuses, for messages.
    static constexpr std::string_view kUnsafeMessage =
        "unsafe resource path (it must be relative, not empty, and without \"..\")";
};

}  // namespace engine
