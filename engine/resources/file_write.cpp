#include "engine/resources/file_write.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <random>
#include <system_error>

namespace engine {
namespace {

namespace fs = std::filesystem;

const char* KindName(fs::file_type type) {
    switch (type) {
        case fs::file_type::directory:
            return "a folder";
        case fs::file_type::symlink:
            return "a symbolic link";
        case fs::file_type::character:
            return "a character device";
        case fs::file_type::block:
            return "a block device";
        case fs::file_type::fifo:
            return "a pipe";
        case fs::file_type::socket:
            return "a socket";
        default:
            return "not a regular file";
    }
}

// A name beside `file` that nobody else picks: the process, a counter and
// random bits, so two writers (or two runs) never share a temporary.
std::string TemporaryName(const fs::path& file) {
    static std::atomic<unsigned> counter{0};
    thread_local std::mt19937 random{std::random_device{}()};
    return fmt::format("{}.tmp-{}-{}-{:08x}", file.string(), ::getpid(), counter++, random());
}

bool WriteAll(int fd, std::string_view text) {
    while (!text.empty()) {
        const ssize_t n = ::write(fd, text.data(), text.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        text.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

// Makes the rename itself survive a power cut; a folder that cannot be
// synced (some file systems refuse) still holds the new file.
void SyncFolder(const fs::path& file) {
    fs::path folder = file.parent_path();
    if (folder.empty()) folder = ".";
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

}  // namespace

std::string WhyNotReplaceable(const fs::path& file) {
    std::error_code ec;
    const fs::file_status status = fs::symlink_status(file, ec);
    if (status.type() == fs::file_type::not_found || status.type() == fs::file_type::regular)
        return {};
    if (ec) return fmt::format("{}: {}", file.string(), ec.message());
    return fmt::format("{} is {}, not a regular file", file.string(), KindName(status.type()));
}

bool SameFile(const fs::path& a, const fs::path& b) {
    std::error_code ec;
    const bool same = fs::equivalent(a, b, ec);
    return !ec && same;
}

bool ReplaceFileContents(const fs::path& file, std::string_view text, std::string& error) {
    if (std::string why = WhyNotReplaceable(file); !why.empty()) {
        error = fmt::format("cannot replace {}: {}", file.string(), why);
        return false;
    }
    // The new file keeps the permissions of the one it replaces; a new name
    // gets the usual ones (0666 less the umask, applied by open).
    struct stat existing {};
    const bool replacing = ::lstat(file.c_str(), &existing) == 0;

    std::string temp;
    int fd = -1;
    for (int attempt = 0; attempt < 16 && fd < 0; ++attempt) {
        temp = TemporaryName(file);
        fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST) break;
    }
    if (fd < 0) {
        error = fmt::format("cannot write {}: {}", file.string(), std::strerror(errno));
        return false;
    }
    bool written = WriteAll(fd, text) &&
                   (!replacing || ::fchmod(fd, existing.st_mode & 07777) == 0) && ::fsync(fd) == 0;
    int failure = written ? 0 : errno;
    // A full disk may only show when the file is closed.
    if (::close(fd) != 0 && written) {
        written = false;
        failure = errno;
    }
    if (!written) {
        error = fmt::format("cannot write {}: {}", file.string(), std::strerror(failure));
        ::unlink(temp.c_str());
        return false;
    }
    if (::rename(temp.c_str(), file.c_str()) != 0) {
        error = fmt::format("cannot replace {}: {}", file.string(), std::strerror(errno));
        ::unlink(temp.c_str());
        return false;
    }
    SyncFolder(file);
    return true;
}

}  // namespace engine
