// One copy of the game per data folder: an advisory lock on a file in the
// folder, held for as long as the preference store lives. Two copies writing
// one save would each read, change and write the same keys, and one change
// would be lost. Internal to engine/prefs.
#pragma once

#include <filesystem>
#include <string>

namespace engine::prefs_database {

class FolderLock {
public:
    enum class State {
        Held,       ///< This process holds the folder.
        Taken,      ///< Another process (another copy of the game) holds it.
        Unchecked,  ///< The lock file could not be made (read-only folder, I/O error).
    };

    /// Takes `<folder>/prefs.lock` without waiting. `problem` says why when
    /// the state is not Held.
    static FolderLock Take(const std::filesystem::path& folder);

    FolderLock() = default;
    ~FolderLock();
    FolderLock(FolderLock&& other) noexcept;
    FolderLock& operator=(FolderLock&& other) noexcept;
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

    State state() const { return state_; }
    const std::filesystem::path& file() const { return file_; }
    const std::string& problem() const { return problem_; }

private:
    int fd_ = -1;
    State state_ = State::Unchecked;
    std::filesystem::path file_;
    std::string problem_;
};

}  // namespace engine::prefs_database
