// The engine log: one logger with info, warning and error levels on spdlog.
// Lines carry a subsystem prefix in the sink ("[prefs] ...") but the message
// text is stored as written, so tests can assert on the exact line.
#pragma once

#include <fmt/format.h>

#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace engine::log {

enum class Level { Info = 0, Warning = 1, Error = 2, Off = 3 };

/// One line as it was logged.
struct Entry {
    Level level;
    std::string subsystem;
    std::string message;
};

/// Writes a line. `subsystem` is a short tag such as "prefs" or "resources"; may be empty.
void Write(Level level, std::string_view subsystem, std::string_view message);

/// Lines below `level` are dropped (not printed, not captured).
void SetLevel(Level level);
Level GetLevel();
/// Parses "info", "warning"/"warn", "error", "off"; returns false on anything else.
bool ParseLevel(std::string_view text, Level& out);

template <typename... Args>
void Info(std::string_view subsystem, fmt::format_string<Args...> f, Args&&... args) {
    Write(Level::Info, subsystem, fmt::format(f, std::forward<Args>(args)...));
}
template <typename... Args>
void Warning(std::string_view subsystem, fmt::format_string<Args...> f, Args&&... args) {
    Write(Level::Warning, subsystem, fmt::format(f, std::forward<Args>(args)...));
}
template <typename... Args>
void Error(std::string_view subsystem, fmt::format_string<Args...> f, Args&&... args) {
    Write(Level::Error, subsystem, fmt::format(f, std::forward<Args>(args)...));
}

/// Observer called on the logging thread for every line kept; used by the
/// trace writer and by tests. Returns an id for RemoveListener.
using Listener = void (*)(const Entry&, void* user);
int AddListener(Listener listener, void* user);
void RemoveListener(int id);

/// Records every line while alive (RAII), from any thread; tests read it.
class Capture {
public:
    Capture();
    ~Capture();
    Capture(const Capture&) = delete;
    Capture& operator=(const Capture&) = delete;

    /// The lines so far; read it only while no other thread logs (use the
    /// queries below meanwhile, which take the lock).
    const std::vector<Entry>& entries() const { return entries_; }
    /// True if a line with exactly this message was logged at this level.
    bool Contains(Level level, std::string_view message) const;
    /// True if some line at this level contains `fragment`.
    bool ContainsFragment(Level level, std::string_view fragment) const;
    size_t Count(Level level) const;
    void Clear();

private:
    static void OnEntry(const Entry& e, void* self);
    mutable std::mutex mutex_;
    std::vector<Entry> entries_;  // guarded by mutex_
    int id_ = -1;
};

}  // namespace engine::log
