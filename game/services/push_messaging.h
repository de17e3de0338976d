// Push messages received over HTTP long polling, on a worker thread.
//
// Protocol (the push address is "pushUrl" of "Settings/services"):
//   POST <pushUrl>/subscribe   {"token": "...", "topic": "..."}   any 2xx: subscribed
//   GET  <pushUrl>/poll?token=<token>&after=<last id>
//        The server holds the request until it has messages (or ~25 s) and
//        answers 200 {"messages": [{"id": 7, "from": "...", "link": "...",
//        "notification": {"title": "...", "body": "...",
//                         "android": {"channel_id": "..."}},
//        "data": {"key": "value"}}]} or 204 with none. Malformed messages
//        are skipped, and so are messages without a positive integer id or
//        with an id already delivered: each id is delivered once.
// Polls are at least `pollInterval` apart, however fast the server answers;
// after a failed poll the wait doubles from `retryDelay` up to
// `maxRetryDelay`. Both waits are on the services' clock. Answers past
// kMaxAnswerBytes, or nesting deeper than engine::kMaxJsonDepth, are refused.
// The token is made once (128 random bits as 32 lower-case hex digits) and
// kept in "<data folder>/push_token"; a stored token of any other form is
// replaced. Without a data folder it lives for the run.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "game/services/service_clock.h"

struct PushMessage {
    int64_t id = 0;
    bool hasNotification = false;
    std::string title, body;
    bool hasAndroid = false;
    std::string channelId;
    std::string from, link;
    std::vector<std::pair<std::string, std::string>> data;
};

class PushMessaging {
public:
    static constexpr int64_t kMaxAnswerBytes = 256 * 1024;
    /// Delivered ids remembered to drop repeats; older ones are dropped too.
    static constexpr size_t kRememberedIds = 4096;

    struct Callbacks {
        /// All run on the worker thread.
        std::function<void(const std::string& token)> onToken;
        std::function<void(bool subscribed, const std::string& error)> onSubscribed;
        std::function<void(const PushMessage&)> onMessage;
    };
    struct Options {
        std::string url;
        std::string topic;
        long pollTimeoutMs = 30000;  ///< Longest wait for one poll's answer.
        std::chrono::milliseconds pollInterval{2000};
        std::chrono::milliseconds retryDelay{5000};
        std::chrono::milliseconds maxRetryDelay{300000};
        /// What the waits are on; null: real time.
        std::shared_ptr<ServiceClock> clock;
    };

    PushMessaging() = default;
    /// Stops a poll or a wait in flight and joins the worker.
    ~PushMessaging();
    PushMessaging(const PushMessaging&) = delete;
    PushMessaging& operator=(const PushMessaging&) = delete;

    /// True for what the game writes as a token: 32 lower-case hex digits.
    static bool IsToken(std::string_view text);
    /// The stored token, made and stored when there is none fit to use.
    static std::string LoadOrMakeToken(const std::filesystem::path& dataDir);

    /// Reads one poll answer's body: the messages it holds, in order, each
    /// with its id (0 when it has none). False with `error` when the body is
    /// not a JSON object with a "messages" array.
    static bool ParseMessages(std::string_view body, std::vector<PushMessage>& out,
                              std::string& error);

    void Start(Options options, std::string token, Callbacks callbacks);
    /// Polls answered so far (any answer, failures included).
    int polls() const { return polls_.load(); }

private:
    void Run();
    /// One poll; false when it failed.
    bool Poll();
    /// Waits `delay` on the clock; false when stopped meanwhile.
    bool Wait(std::chrono::milliseconds delay);
    /// True (and remembered) the first time `id` is seen.
    bool FirstDelivery(int64_t id);

    Options options_;
    std::string token_;
    Callbacks callbacks_;
    int64_t lastId_ = 0;
    std::set<int64_t> delivered_;
    int64_t forgottenBelow_ = 0;  // ids at or below it count as delivered
    std::atomic<bool> stop_{false};
    std::atomic<int> polls_{0};
    std::mutex mutex_;
    std::condition_variable wake_;
    ServiceClock::Subscription clockSubscription_;
    std::thread worker_;
};
