/*
 * Runs one worker thread that subscribes once and then polls over and over until the object is
 * destroyed. Start stores the options, token and callbacks before it launches the thread, so Run
 * and Poll read them without a lock. Each poll sends lastId_, which earlier answers advanced, and
 * turns the message objects it receives into PushMessage values for onMessage. The destructor ends
 * the loop through stop_, which also serves as the cancel flag of the requests.
 */
#include "game/services/push_messaging.h"

#include <fstream>
#include <nlohmann/json.hpp>

#include "engine/net/http_client.h"
#include "engine/prefs/durable_queue.h"

PushMessaging::~PushMessaging() {
    // The flag must be set before the join: Run loops until it sees it, so the join would
    // otherwise wait forever.
    stop_ = true;
    if (worker_.joinable()) worker_.join();
}

std::string PushMessaging::LoadOrMakeToken(const std::filesystem::path& dataDir) {
    if (dataDir.empty()) return engine::DurableQueue::NewUid();
    const std::filesystem::path file = dataDir / "push_token";
    std::string token;
    // Only a first line of exactly 32 characters (128 bits in hex) is accepted; a missing or
    // cut-off file leads to a new token that replaces it.
    if (std::ifstream in(file); in && std::getline(in, token) && token.size() == 32) return token;
    token = engine::DurableQueue::NewUid();
    // The error code keeps a failed directory creation from throwing. If the write fails too, the
    // new token is still returned but not kept.
    std::error_code ec;
    std::filesystem::create_directories(dataDir, ec);
    std::ofstream(file) << token << "\n";
    return token;
}

void PushMessaging::Start(Options options, std::string token, Callbacks callbacks) {
    if (worker_.joinable()) return;
    options_ = std::move(options);
    token_ = std::move(token);
    callbacks_ = std::move(callbacks);
    worker_ = std::thread([this] { Run(); });
}

void PushMessaging::Run() {
    if (callbacks_.onToken) callbacks_.onToken(token_);
    engine::http::Request subscribe;
    subscribe.url = options_.url + "/subscribe";
    subscribe.method = "POST";
    subscribe.body = nlohmann::json{{"token", token_}, {"topic", options_.topic}}.dump();
    subscribe.timeoutMs = 10000;
    subscribe.cancel = &stop_;
    const engine::http::Response answer = engine::http::Send(subscribe);
    if (callbacks_.onSubscribed)
        callbacks_.onSubscribed(answer.ok(), answer.error.empty()
                                                 ? "answer " + std::to_string(answer.status)
                                                 : answer.error);
    while (!stop_) Poll();
}

namespace {

// A missing key or a value of another type gives an empty string, so an odd field does not throw.
std::string Text(const nlohmann::json& object, const char* key) {
    auto it = object.find(key);
    return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
}

}  // namespace

void PushMessaging::Poll() {
    engine::http::Request request;
    request.url = options_.url + "/poll?token=" + token_ + "&after=" + std::to_string(lastId_);
    request.timeoutMs = options_.pollTimeoutMs;
    request.cancel = &stop_;
    const engine::http::Response response = engine::http::Send(request);
    if (stop_) return;
    if (response.status == 204 && response.error.empty()) return;
    // With exceptions turned off, a body that does not parse becomes a discarded value, which
    // fails the is_object() test below.
    const auto body =
        response.ok() ? nlohmann::json::parse(response.body, nullptr, false) : nlohmann::json();
    // The wait goes in steps of 10 ms so that the destructor need not sit through the whole
    // retryDelay.
    if (!body.is_object() || !body.contains("messages") || !body["messages"].is_array()) {
        // Down, refused or a bad answer: wait before asking again.
        for (auto waited = std::chrono::milliseconds(0); waited < options_.retryDelay && !stop_;
             waited += std::chrono::milliseconds(10))
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return;
    }
    for (const auto& m : body["messages"]) {
        if (!m.is_object()) continue;
        // Taking the maximum keeps the position from moving back: after id 7, a message with id 5
        // leaves lastId_ at 7.
        if (auto id = m.find("id"); id != m.end() && id->is_number_integer())
            lastId_ = std::max(lastId_, id->get<int64_t>());
        PushMessage message;
        if (auto n = m.find("notification"); n != m.end() && n->is_object()) {
            message.hasNotification = true;
            message.title = Text(*n, "title");
            message.body = Text(*n, "body");
            if (auto a = n->find("android"); a != n->end() && a->is_object()) {
                message.hasAndroid = true;
                message.channelId = Text(*a, "channel_id");
            }
        }
        message.from = Text(m, "from");
        message.link = Text(m, "link");
        // Values that are not strings are kept as their JSON text, so the number 5 arrives as "5".
        if (auto d = m.find("data"); d != m.end() && d->is_object())
            for (const auto& [key, value] : d->items())
                message.data.emplace_back(
                    key, value.is_string() ? value.get<std::string>() : value.dump());
        if (callbacks_.onMessage) callbacks_.onMessage(message);
    }
}
