/*
 * Finds the data folder by trying XDG_DATA_HOME, then HOME, then the password database. Each
 * helper returns an empty path for "not usable", which sends the search on to the next source.
 */
#include "engine/prefs/data_dir.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

namespace engine {
namespace {

constexpr const char* kAppFolder = "inkway";

// An environment variable usable as a base folder: set, non-empty, absolute.
std::filesystem::path AbsoluteFromEnv(const char* name) {
    const char* value = std::getenv(name);
    if (value == nullptr) return {};
    std::filesystem::path path(value);
    // An empty value is not absolute either, so it counts as unset.
    return path.is_absolute() ? path : std::filesystem::path{};
}

std::filesystem::path HomeFromPasswordDatabase() {
    long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    // sysconf gives -1 when the system states no size.
    std::vector<char> buffer(size > 0 ? static_cast<size_t>(size) : 16384);
    passwd entry{};
    passwd* found = nullptr;
    // A user without an entry gives result 0 and a null `found`, so both are tested.
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 ||
        found == nullptr || found->pw_dir == nullptr) {
        return {};
    }
    std::filesystem::path home(found->pw_dir);
    return home.is_absolute() ? home : std::filesystem::path{};
}

}  // namespace

std::filesystem::path DefaultDataDirectory() {
    if (auto xdg = AbsoluteFromEnv("XDG_DATA_HOME"); !xdg.empty()) return xdg / kAppFolder;
    auto home = AbsoluteFromEnv("HOME");
    if (home.empty()) home = HomeFromPasswordDatabase();
    // Without this the result would be a path relative to the working folder.
    if (home.empty()) return {};
    return home / ".local" / "share" / kAppFolder;
}

}  // namespace engine
