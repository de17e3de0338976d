#include "engine/core/log.h"

#include <spdlog/sinks/stdout_color_sinks.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <condition_variable>
#include <mutex>

namespace engine::log {
namespace {

struct ListenerSlot {
    int id;
    Listener fn;
    void* user;
};

struct State {
    std::mutex mutex;
    Level level = Level::Info;
    std::vector<ListenerSlot> listeners;
    // Lines being handed to listeners, on any thread, and the signal that
    // one has finished; RemoveListener waits for them (see there).
    int dispatching = 0;
    std::condition_variable dispatched;
    int nextId = 1;
    std::shared_ptr<spdlog::logger> logger;

    State() {
        logger = spdlog::stderr_color_mt("inkway");
        logger->set_pattern("%^[%L]%$ %v");
        logger->set_level(spdlog::level::info);
    }
};

State& GetState() {
    // Built once, on first use; spdlog throws if a logger name is registered twice.
    static State state;
    return state;
}

// Dispatches under way on this thread (a listener may log in turn).
thread_local int t_dispatching = 0;

spdlog::level::level_enum ToSpd(Level l) {
    switch (l) {
        case Level::Info:
            return spdlog::level::info;
        case Level::Warning:
            return spdlog::level::warn;
        case Level::Error:
            return spdlog::level::err;
        case Level::Off:
            return spdlog::level::off;
    }
    return spdlog::level::info;
}

}  // namespace

void Write(Level level, std::string_view subsystem, std::string_view message) {
    State& s = GetState();
    std::vector<ListenerSlot> listeners;
    {
        std::lock_guard lock(s.mutex);
        if (level < s.level || level == Level::Off) return;
        listeners = s.listeners;
        // Counted with the copy taken, so a removal after this waits for it.
        ++s.dispatching;
    }
    ++t_dispatching;
    // Uncounted however this returns.
    struct Done {
        State& s;
        ~Done() {
            --t_dispatching;
            {
                std::lock_guard lock(s.mutex);
                --s.dispatching;
            }
            s.dispatched.notify_all();
        }
    } done{s};
    if (subsystem.empty()) {
        s.logger->log(ToSpd(level), "{}", message);
    } else {
        s.logger->log(ToSpd(level), "[{}] {}", subsystem, message);
    }
    Entry entry{level, std::string(subsystem), std::string(message)};
    for (const auto& l : listeners) l.fn(entry, l.user);
}

void SetLevel(Level level) {
    State& s = GetState();
    std::lock_guard lock(s.mutex);
    s.level = level;
    // The logger filters on its own threshold too. Going from Error to Info in s.level alone would
    // send info lines to listeners but not print them.
    s.logger->set_level(ToSpd(level));
}

Level GetLevel() {
    State& s = GetState();
    std::lock_guard lock(s.mutex);
    return s.level;
}

bool ParseLevel(std::string_view text, Level& out) {
    if (text == "info")
        out = Level::Info;
    else if (text == "warning" || text == "warn")
        out = Level::Warning;
    else if (text == "error")
        out = Level::Error;
    else if (text == "off")
        out = Level::Off;
    else
        return false;
    return true;
}

int AddListener(Listener listener, void* user) {
    State& s = GetState();
    std::lock_guard lock(s.mutex);
    int id = s.nextId++;
    s.listeners.push_back({id, listener, user});
    return id;
}

void RemoveListener(int id) {
    State& s = GetState();
    std::unique_lock lock(s.mutex);
    std::erase_if(s.listeners, [id](const ListenerSlot& l) { return l.id == id; });
    // Another thread may have taken its copy of the list before the erase
    // and still be about to call this listener; its owner is usually freed
    // right after this returns. Wait until only this thread's own
    // dispatches (a listener removing itself or another) are left.
    s.dispatched.wait(lock, [&s] { return s.dispatching <= t_dispatching; });
}

Capture::Capture() { id_ = AddListener(&Capture::OnEntry, this); }
// Unregisters before the members are destroyed, so later lines no longer pick up this object.
Capture::~Capture() { RemoveListener(id_); }

void Capture::OnEntry(const Entry& e, void* self) {
    auto* capture = static_cast<Capture*>(self);
    std::lock_guard lock(capture->mutex_);
    capture->entries_.push_back(e);
}

void Capture::Clear() {
    std::lock_guard lock(mutex_);
    entries_.clear();
}

bool Capture::Contains(Level level, std::string_view message) const {
    std::lock_guard lock(mutex_);
    return std::any_of(entries_.begin(), entries_.end(),
                       [&](const Entry& e) { return e.level == level && e.message == message; });
}

bool Capture::ContainsFragment(Level level, std::string_view fragment) const {
    std::lock_guard lock(mutex_);
    return std::any_of(entries_.begin(), entries_.end(), [&](const Entry& e) {
        return e.level == level && e.message.find(fragment) != std::string::npos;
    });
}

size_t Capture::Count(Level level) const {
    std::lock_guard lock(mutex_);
    return static_cast<size_t>(std::count_if(entries_.begin(), entries_.end(),
                                             [&](const Entry& e) { return e.level == level; }));
}

}  // namespace engine::log
