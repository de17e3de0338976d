// A real HTTP server on 127.0.0.1 with an ephemeral port for tests of the
// outside services (cpp-httplib). It runs on its own thread and stops when
// the object goes away, so no test leaves it running.
#pragma once

#include <httplib.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

namespace testhttp {

class LocalServer {
public:
    LocalServer() = default;
    ~LocalServer() { Stop(); }
    LocalServer(const LocalServer&) = delete;
    LocalServer& operator=(const LocalServer&) = delete;

    /// The handlers are set on this before Start.
    httplib::Server server;

    /// Listens on `port` (0: any free port); false when it cannot bind.
    bool Start(int wantedPort = 0) {
        port_ = wantedPort == 0 ? server.bind_to_any_port("127.0.0.1")
                                : (server.bind_to_port("127.0.0.1", wantedPort) ? wantedPort : -1);
        if (port_ <= 0) return false;
        thread_ = std::thread([this] {
            server.listen_after_bind();
            ended_ = true;
        });
        // Connections made meanwhile would wait in the bound socket's backlog,
        // but a stop before the loop runs would be missed by it.
        while (!server.is_running() && !ended_) std::this_thread::yield();
        return true;
    }
    void Stop() {
        server.stop();
        if (thread_.joinable()) thread_.join();
    }
    int port() const { return port_; }
    std::string Url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(port_) + path;
    }

private:
    int port_ = -1;
    std::atomic<bool> ended_{false};
    std::thread thread_;
};

/// A count that server handlers raise and tests wait for. The waits have no
/// deadline: they stand for "the worker has got this far", not for a speed.
class Tally {
public:
    /// Adds one; returns the new count.
    int Add() {
        std::lock_guard<std::mutex> lock(mutex_);
        ++count_;
        changed_.notify_all();
        return count_;
    }
    int count() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return count_;
    }
    /// Blocks until the count is at least `n`.
    void WaitFor(int n) {
        std::unique_lock<std::mutex> lock(mutex_);
        changed_.wait(lock, [&] { return count_ >= n; });
    }

private:
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    int count_ = 0;
};

/// A gate a handler waits at until the test opens it (or `safetySeconds`
/// pass, so a failing test cannot keep the server's thread for ever).
class Gate {
public:
    /// Waits at the gate; true when it was opened, false after the safety wait.
    bool Pass(double safetySeconds = 60.0) {
        std::unique_lock<std::mutex> lock(mutex_);
        ++waiting_;
        arrived_.notify_all();
        return opened_cv_.wait_for(lock, std::chrono::duration<double>(safetySeconds),
                                   [&] { return opened_; });
    }
    void Open() {
        std::lock_guard<std::mutex> lock(mutex_);
        opened_ = true;
        opened_cv_.notify_all();
    }
    /// Blocks until `n` handlers have reached the gate.
    void WaitForArrivals(int n) {
        std::unique_lock<std::mutex> lock(mutex_);
        arrived_.wait(lock, [&] { return waiting_ >= n; });
    }

private:
    std::mutex mutex_;
    std::condition_variable arrived_, opened_cv_;
    int waiting_ = 0;
    bool opened_ = false;
};

/// Runs `condition` until it holds or `seconds` of real time pass.
template <typename F>
bool WaitFor(F condition, double seconds = 5.0) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < end) {
        if (condition()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return condition();
}

}  // namespace testhttp
