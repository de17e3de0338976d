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
//        are skipped.
// The token is made once (128 random bits in hex) and kept in
// "<data folder>/push_token"; without a data folder it lives for the run.
#pragma once

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

struct PushMessage {
    bool hasNotification = false;
    std::string title, body;
    bool hasAndroid = false;
    std::string channelId;
    std::string from, link;
    std::vector<std::pair<std::string, std::string>> data;
};

class PushMessaging {
public:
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
        std::chrono::milliseconds retryDelay{5000};
    };

    PushMessaging() = default;
    /// Stops a poll in flight and joins the worker.
    ~PushMessaging();
    PushMessaging(const PushMessaging&) = delete;
    PushMessaging& operator=(const PushMessaging&) = delete;

    /// The stored token, made and stored on first use.
    static std::string LoadOrMakeToken(const std::filesystem::path& dataDir);

    void Start(Options options, std::string token, Callbacks callbacks);

private:
    void Run();
    void Poll();

    Options options_;
    std::string token_;
    Callbacks callbacks_;
    int64_t lastId_ = 0;
    std::atomic<bool> stop_{false};
    std::thread worker_;
};
