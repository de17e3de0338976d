// The remote configuration: defaults, one fetch over HTTP on a worker thread
// (a JSON object of keys to string values), and activation of the fetched
// values. The outcome of the last fetch comes from what really happened: an
// answer of 429 with Retry-After is a failure "throttled" until then; a
// refused connection, a timeout, any other non-2xx answer or a body that is
// not a JSON object (or nests deeper than engine::kMaxJsonDepth) is a
// failure "error"; a fetch still running is pending. Destroying the object
// (quitting) stops a fetch in flight at once, whatever the server does.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

class RemoteConfig {
public:
    enum class FetchStatus { Success = 0, Failure = 1, Pending = 2 };
    enum class FailureReason { None = 0, Throttled = 1, Error = 2 };
    using Clock = std::chrono::system_clock;

    struct FetchInfo {
        FetchStatus status = FetchStatus::Failure;
        FailureReason reason = FailureReason::None;
        Clock::time_point throttledEndTime{};
        Clock::time_point fetchTime{};
        std::string error;  ///< What went wrong, for the log.
    };
    using Values = std::vector<std::pair<std::string, std::string>>;

    RemoteConfig() = default;
    /// Stops a running fetch and waits for its thread.
    ~RemoteConfig();
    RemoteConfig(const RemoteConfig&) = delete;
    RemoteConfig& operator=(const RemoteConfig&) = delete;

    void SetDefaults(Values defaults);
    /// Starts the fetch on a worker thread; `onDone` runs on that thread when
    /// it ends (hand it to the main thread). Only one fetch per object. The
    /// connection alone may take at most kConnectTimeoutMs of `timeoutMs`.
    void FetchAsync(std::string url, long timeoutMs, std::function<void()> onDone);
    /// Reads a 2xx answer's body: its keys in the server's order, each with
    /// its string value (other values as JSON text). False with `error` when
    /// it is not a JSON object or nests too deep.
    static bool ParseAnswer(std::string_view body, Values& out, std::string& error);
    /// Blocks until a started fetch has ended and `onDone` has run (tools, tests).
    void WaitForFetch();
    static constexpr long kConnectTimeoutMs = 3000;
    static constexpr int64_t kMaxAnswerBytes = 256 * 1024;
    FetchInfo info() const;
    /// Makes the fetched values the active ones; false when there were none.
    bool Activate();
    /// The known keys: the active ones in the order the server gave them,
    /// then defaults it did not give.
    std::vector<std::string> Keys() const;
    /// The active value of `key`, else its default, else empty.
    std::string GetString(const std::string& key) const;

private:
    void Fetch(const std::string& url, long timeoutMs);

    mutable std::mutex mutex_;
    Values defaults_, fetched_, active_;
    FetchInfo info_;
    bool started_ = false;
    std::atomic<bool> cancel_{false};
    std::thread worker_;
};
