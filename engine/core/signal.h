// Signal: a typed event that any number of handlers subscribe to.
//
// The code that decides something raises it once with `Emit`; observers
// connect a handler and never look at the raiser's state. Rules (held by
// tests/engine/core/signal_test.cpp):
// - Handlers run in the order they were connected.
// - A handler may disconnect itself or any other handler, or connect a new
//   one, while the signal is being emitted. A handler disconnected during an
//   emit does not run later in that emit; a handler connected during an emit
//   first runs on the next emit.
// - `Connect(owner, handler)` ties the connection to an Object: once the
//   object is destroyed the handler never runs again (like a `Ref<T>` going
//   null). A plain `Connect` lasts until disconnected; hold it in a
//   `ScopedConnection` to end it with its holder.
// - Signals belong to the main thread: connect and emit there only.
// - Emitting allocates nothing; connecting allocates once per connection,
//   and connections that ended are dropped when no emit is running.
// - A handler must not destroy the signal that is calling it.
#pragma once

#include <algorithm>
#include <cassert>
#include <functional>
#include <memory>
#include <thread>
#include <utility>
#include <vector>

#include "engine/core/object.h"

namespace engine {

namespace signal_detail {

/// Shared between a signal's slot and the handles to it.
struct Link {
    bool connected = true;
    /// Set for a connection owned by an object; it ends when the object dies.
    std::shared_ptr<LifeToken> owner;

    bool live() const { return connected && (!owner || owner->alive); }
};

}  // namespace signal_detail

/// Handle to one connection. Copies name the same connection; it stays safe
/// to use after the signal is gone.
class Connection {
public:
    Connection() = default;

    /// Ends the connection; nothing when it has ended already.
    void Disconnect() {
        if (auto link = link_.lock()) link->connected = false;
    }
    /// True while the handler would still run.
    bool connected() const {
        auto link = link_.lock();
        return link && link->live();
    }

private:
    template <typename... Args>
    friend class Signal;
    explicit Connection(const std::shared_ptr<signal_detail::Link>& link) : link_(link) {}

    std::weak_ptr<signal_detail::Link> link_;
};

/// Owns a connection and ends it when destroyed or reassigned.
class ScopedConnection {
public:
    ScopedConnection() = default;
    ScopedConnection(Connection connection) : connection_(std::move(connection)) {}
    ~ScopedConnection() { connection_.Disconnect(); }
    ScopedConnection(ScopedConnection&& other) noexcept
        : connection_(std::exchange(other.connection_, Connection{})) {}
    ScopedConnection& operator=(ScopedConnection&& other) noexcept {
        if (this != &other) {
            connection_.Disconnect();
            connection_ = std::exchange(other.connection_, Connection{});
        }
        return *this;
    }
    ScopedConnection(const ScopedConnection&) = delete;
    ScopedConnection& operator=(const ScopedConnection&) = delete;

    void Disconnect() { connection_.Disconnect(); }
    bool connected() const { return connection_.connected(); }

private:
    Connection connection_;
};

/// Keeps several connections and ends them all together (one per observer object).
class ConnectionList {
public:
    ConnectionList() = default;
    ConnectionList(const ConnectionList&) = delete;
    ConnectionList& operator=(const ConnectionList&) = delete;
    ~ConnectionList() { DisconnectAll(); }

    ConnectionList& operator+=(Connection connection) {
        connections_.push_back(std::move(connection));
        return *this;
    }
    void DisconnectAll() {
        for (Connection& c : connections_) c.Disconnect();
        connections_.clear();
    }

private:
    std::vector<Connection> connections_;
};

template <typename... Args>
class Signal {
public:
    using Handler = std::function<void(Args...)>;

    Signal() : thread_(std::this_thread::get_id()) {}
    Signal(const Signal&) = delete;
    Signal& operator=(const Signal&) = delete;
    ~Signal() {
        assert(emitDepth_ == 0 && "Signal destroyed by one of its own handlers");
        for (auto& slot : slots_) slot->link->connected = false;
    }

    /// Connects `handler`; it runs on every emit until disconnected.
    Connection Connect(Handler handler) { return Add(std::move(handler), nullptr); }
    /// Connects `handler` for as long as `owner` lives.
    Connection Connect(const Object& owner, Handler handler) {
        return Add(std::move(handler), owner.lifeToken());
    }

    /// Runs every live handler, in connection order, with `args` (declare
    /// the signal with `const T&` arguments to pass without copying).
    void Emit(Args... args) {
        assert(std::this_thread::get_id() == thread_ && "Signal emitted off its thread");
        ++emitDepth_;
        // Only the handlers connected before this emit; slots are heap
        // objects, so a connect that grows the list leaves them in place.
        const size_t count = slots_.size();
        for (size_t i = 0; i < count; ++i) {
            Slot& slot = *slots_[i];
            if (slot.link->live()) slot.handler(args...);
        }
        if (--emitDepth_ == 0) DropEnded();
    }

    /// Number of connections whose handler would still run.
    size_t connectionCount() const {
        return static_cast<size_t>(std::count_if(slots_.begin(), slots_.end(),
                                                 [](const auto& s) { return s->link->live(); }));
    }

private:
    struct Slot {
        std::shared_ptr<signal_detail::Link> link;
        Handler handler;
    };

    Connection Add(Handler handler, std::shared_ptr<LifeToken> owner) {
        assert(std::this_thread::get_id() == thread_ && "Signal connected off its thread");
        if (emitDepth_ == 0) DropEnded();
        auto link = std::make_shared<signal_detail::Link>();
        link->owner = std::move(owner);
        slots_.push_back(std::make_unique<Slot>(Slot{link, std::move(handler)}));
        return Connection(link);
    }

    void DropEnded() {
        std::erase_if(slots_, [](const std::unique_ptr<Slot>& s) { return !s->link->live(); });
    }

    std::vector<std::unique_ptr<Slot>> slots_;
    int emitDepth_ = 0;
    std::thread::id thread_;
};

}  // namespace engine
