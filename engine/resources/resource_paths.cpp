/*
 * Keeps an ordered list of search folders in the current Context and turns a relative resource
 * path into the first matching file. Calls that add or read roots bring in the environment root
 * first, once. Resolve walks the copy that Roots returns, so the mutex is not held while the disk
 * is searched. AddRootBesideExecutable adds through AddRoot, which takes the lock itself.
 */
#include "engine/resources/resource_paths.h"

#include <algorithm>
#include <cstdlib>
#include <mutex>
#include <string>
#include <system_error>

#include "engine/core/context.h"

namespace engine {
namespace {

struct State {
    std::mutex mutex;
    std::vector<std::filesystem::path> roots;
    bool envAdded = false;
};

State& GetState() { return Context::Current().Get<State>(); }

// The caller must hold s.mutex. The flag is set before the variable is read, so an unset or empty
// variable is not looked up again.
void AddEnvRootLocked(State& s) {
    if (s.envAdded) return;
    s.envAdded = true;
    if (const char* env = std::getenv("INKWAY_RESOURCES"); env && *env) {
        s.roots.insert(s.roots.begin(), std::filesystem::path(env));
    }
}

}  // namespace

void ResourcePaths::AddRoot(const std::filesystem::path& root) {
    State& s = GetState();
    std::lock_guard lock(s.mutex);
    AddEnvRootLocked(s);
    if (std::find(s.roots.begin(), s.roots.end(), root) == s.roots.end()) s.roots.push_back(root);
}

void ResourcePaths::PrependRoot(const std::filesystem::path& root) {
    State& s = GetState();
    std::lock_guard lock(s.mutex);
    AddEnvRootLocked(s);
    // Erasing first moves a known root instead of listing it twice: [a, b] with b prepended
    // becomes [b, a].
    std::erase(s.roots, root);
    s.roots.insert(s.roots.begin(), root);
}

std::vector<std::filesystem::path> ResourcePaths::Roots() {
    State& s = GetState();
    std::lock_guard lock(s.mutex);
    AddEnvRootLocked(s);
    return s.roots;
}

std::optional<std::filesystem::path> ResourcePaths::AddRootBesideExecutable(
    std::string_view appName) {
    std::error_code ec;
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) return std::nullopt;
    const std::filesystem::path bin = exe.parent_path();
    for (const std::filesystem::path& candidate :
         {bin / ".." / "share" / std::string(appName) / "resources", bin / ".." / "resources"}) {
        if (std::filesystem::is_directory(candidate, ec)) {
            // Removes the ".." so that AddRoot can spot duplicates:
            // /usr/bin/../share/demo/resources becomes /usr/share/demo/resources.
            const std::filesystem::path root = candidate.lexically_normal();
            AddRoot(root);
            return root;
        }
    }
    return std::nullopt;
}

void ResourcePaths::ClearRoots() {
    State& s = GetState();
    std::lock_guard lock(s.mutex);
    s.roots.clear();
    s.envAdded = true;  // an explicit clear also drops the environment root
}

bool ResourcePaths::IsSafe(std::string_view path) {
    if (path.empty()) return false;
    std::filesystem::path p(path);
    if (p.is_absolute() || p.has_root_name() || p.has_root_directory()) return false;
    // Whole components are compared: "a/../b" is refused, "a..b" is accepted.
    for (const auto& part : p)
        if (part == "..") return false;
    return true;
}

std::optional<std::filesystem::path> ResourcePaths::Resolve(std::string_view path,
                                                            std::string_view extension) {
    if (!IsSafe(path)) return std::nullopt;
    std::string rel(path);
    // Appended as text, so a dot in the name survives: "v1.2" gives "v1.2.json".
    rel += extension;
    for (const auto& root : Roots()) {
        std::filesystem::path candidate = root / rel;
        std::error_code ec;
        if (std::filesystem::is_regular_file(candidate, ec)) return candidate;
    }
    return std::nullopt;
}

}  // namespace engine
