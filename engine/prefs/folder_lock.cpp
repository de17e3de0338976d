#include "engine/prefs/folder_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

namespace engine::prefs_database {

FolderLock FolderLock::Take(const std::filesystem::path& folder) {
    FolderLock lock;
    lock.file_ = folder / "prefs.lock";
    // flock, not fcntl: an fcntl lock belongs to the whole process (a second
    // store in it would pass) and is dropped by any close of the file.
    lock.fd_ = ::open(lock.file_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (lock.fd_ < 0) {
        lock.problem_ = std::strerror(errno);
        return lock;
    }
    if (::flock(lock.fd_, LOCK_EX | LOCK_NB) == 0) {
        lock.state_ = State::Held;
        return lock;
    }
    const int error = errno;
    lock.state_ = error == EWOULDBLOCK ? State::Taken : State::Unchecked;
    lock.problem_ = std::strerror(error);
    ::close(lock.fd_);
    lock.fd_ = -1;
    return lock;
}

FolderLock::~FolderLock() {
    if (fd_ >= 0) ::close(fd_);  // closing releases the lock
}

FolderLock::FolderLock(FolderLock&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)),
      state_(other.state_),
      file_(std::move(other.file_)),
      problem_(std::move(other.problem_)) {}

FolderLock& FolderLock::operator=(FolderLock&& other) noexcept {
    if (this != &other) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = std::exchange(other.fd_, -1);
        state_ = other.state_;
        file_ = std::move(other.file_);
        problem_ = std::move(other.problem_);
    }
    return *this;
}

}  // namespace engine::prefs_database
