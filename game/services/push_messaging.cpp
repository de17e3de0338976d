#include "game/services/push_messaging.h"

#include <algorithm>
#include <fstream>
#include <nlohmann/json.hpp>

#include "engine/net/http_client.h"
#include "engine/prefs/durable_queue.h"
#include "engine/resources/json_text.h"

namespace {

// Text handed to a request or the log comes from the network or a file:
// bytes that are not UTF-8 are replaced rather than thrown on.
std::string Dump(const nlohmann::json& value) {
    return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// A missing key or a value of another type gives an empty string, so an odd field does not throw.
std::string Text(const nlohmann::json& object, const char* key) {
    auto it = object.find(key);
    return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
}

}  // namespace

PushMessaging::~PushMessaging() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stop_ = true;
    }
    wake_.notify_all();
    if (worker_.joinable()) worker_.join();
    clockSubscription_.Reset();
}

bool PushMessaging::IsToken(std::string_view text) {
    return text.size() == 32 && std::all_of(text.begin(), text.end(), [](char c) {
               return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
           });
}

std::string PushMessaging::LoadOrMakeToken(const std::filesystem::path& dataDir) {
    if (dataDir.empty()) return engine::DurableQueue::NewUid();
    const std::filesystem::path file = dataDir / "push_token";
    std::string token;
    if (std::ifstream in(file); in && std::getline(in, token) && IsToken(token)) return token;
    // Missing, damaged or not ours: a new one replaces it.
    token = engine::DurableQueue::NewUid();
    std::error_code ec;
    std::filesystem::create_directories(dataDir, ec);
    std::ofstream(file, std::ios::trunc) << token << "\n";
    return token;
}

bool PushMessaging::ParseMessages(std::string_view body, std::vector<PushMessage>& out,
                                  std::string& error) {
    nlohmann::json json;
    if (!engine::ParseJsonText(body, "the answer", json, error)) return false;
    auto list = json.is_object() ? json.find("messages") : json.end();
    if (!json.is_object() || list == json.end() || !list->is_array()) {
        error = "the answer has no \"messages\" array";
        return false;
    }
    for (const auto& m : *list) {
        if (!m.is_object()) continue;
        PushMessage message;
        if (auto id = m.find("id"); id != m.end() && id->is_number_integer())
            message.id = id->is_number_unsigned() && id->get<uint64_t>() > INT64_MAX
                             ? 0
                             : id->get<int64_t>();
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
        if (auto d = m.find("data"); d != m.end() && d->is_object())
            for (const auto& [key, value] : d->items())
                message.data.emplace_back(
                    key, value.is_string() ? value.get<std::string>() : Dump(value));
        out.push_back(std::move(message));
    }
    return true;
}

void PushMessaging::Start(Options options, std::string token, Callbacks callbacks) {
    if (worker_.joinable()) return;
    options_ = std::move(options);
    if (!options_.clock) options_.clock = ServiceClock::Real();
    if (options_.clock->driven()) clockSubscription_ = options_.clock->Subscribe(mutex_, wake_);
    token_ = std::move(token);
    callbacks_ = std::move(callbacks);
    worker_ = std::thread([this] { Run(); });
}

bool PushMessaging::Wait(std::chrono::milliseconds delay) {
    std::unique_lock<std::mutex> lock(mutex_);
    const auto due = options_.clock->After(delay);
    options_.clock->WaitUntil(lock, wake_, due, [this] { return stop_.load(); });
    return !stop_;
}

void PushMessaging::Run() {
    engine::http::Request subscribe;
    subscribe.url = options_.url + "/subscribe";
    subscribe.method = "POST";
    subscribe.body = Dump(nlohmann::json{{"token", token_}, {"topic", options_.topic}});
    subscribe.timeoutMs = 10000;
    subscribe.maxBodyBytes = kMaxAnswerBytes;
    subscribe.cancel = &stop_;
    const engine::http::Response answer = engine::http::Send(subscribe);
    if (callbacks_.onSubscribed)
        callbacks_.onSubscribed(answer.ok(), answer.error.empty()
                                                 ? "answer " + std::to_string(answer.status)
                                                 : answer.error);
    // The token is the installation's registration, known once subscribing
    // has been tried.
    if (callbacks_.onToken) callbacks_.onToken(token_);
    std::chrono::milliseconds retry = options_.retryDelay;
    while (!stop_) {
        const bool answered = Poll();
        if (stop_) break;
        // However fast the server answers, polls keep their distance; a
        // server that fails is asked less and less often.
        if (answered) {
            retry = options_.retryDelay;
            if (!Wait(options_.pollInterval)) break;
        } else {
            if (!Wait(retry)) break;
            retry = std::min(retry * 2, std::max(options_.maxRetryDelay, options_.retryDelay));
        }
    }
}

bool PushMessaging::FirstDelivery(int64_t id) {
    if (id <= forgottenBelow_ || !delivered_.insert(id).second) return false;
    if (delivered_.size() > kRememberedIds) {
        forgottenBelow_ = *delivered_.begin();
        delivered_.erase(delivered_.begin());
    }
    return true;
}

bool PushMessaging::Poll() {
    engine::http::Request request;
    request.url = options_.url + "/poll?token=" + engine::http::EscapeUrlComponent(token_) +
                  "&after=" + std::to_string(lastId_);
    request.timeoutMs = options_.pollTimeoutMs;
    request.maxBodyBytes = kMaxAnswerBytes;
    request.cancel = &stop_;
    const engine::http::Response response = engine::http::Send(request);
    ++polls_;
    if (stop_) return false;
    if (response.status == 204 && response.error.empty()) return true;
    std::vector<PushMessage> messages;
    std::string error;
    if (!response.ok() || !ParseMessages(response.body, messages, error)) return false;
    for (const PushMessage& message : messages) {
        if (message.id <= 0 || !FirstDelivery(message.id)) continue;
        lastId_ = std::max(lastId_, message.id);
        if (callbacks_.onMessage) callbacks_.onMessage(message);
    }
    return true;
}
