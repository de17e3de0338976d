#include "game/services/remote_config.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "engine/net/http_client.h"
#include "engine/resources/json_text.h"

RemoteConfig::~RemoteConfig() {
    cancel_ = true;
    if (worker_.joinable()) worker_.join();
}

void RemoteConfig::WaitForFetch() {
    if (worker_.joinable()) worker_.join();
}

void RemoteConfig::SetDefaults(Values defaults) {
    std::lock_guard<std::mutex> lock(mutex_);
    defaults_ = std::move(defaults);
}

void RemoteConfig::FetchAsync(std::string url, long timeoutMs, std::function<void()> onDone) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // started_ is not reset, so a second call returns here and its onDone does not run.
        if (started_) return;
        started_ = true;
        info_ = FetchInfo{FetchStatus::Pending, FailureReason::None, {}, {}, {}};
    }
    worker_ = std::thread([this, url = std::move(url), timeoutMs, onDone = std::move(onDone)] {
        Fetch(url, timeoutMs);
        if (onDone) onDone();
    });
}

void RemoteConfig::Fetch(const std::string& url, long timeoutMs) {
    engine::http::Request request;
    request.url = url;
    request.timeoutMs = timeoutMs;
    request.connectTimeoutMs = std::min(timeoutMs, kConnectTimeoutMs);
    request.maxBodyBytes = kMaxAnswerBytes;
    request.cancel = &cancel_;
    const engine::http::Response response = engine::http::Send(request);
    FetchInfo result;
    result.fetchTime = Clock::now();
    result.status = FetchStatus::Failure;
    result.reason = FailureReason::Error;
    Values values;
    if (response.status == 429 && response.retryAfterSeconds >= 0) {
        result.reason = FailureReason::Throttled;
        result.throttledEndTime =
            result.fetchTime + std::chrono::seconds(response.retryAfterSeconds);
    } else if (!response.ok()) {
        result.error =
            response.error.empty() ? "answer " + std::to_string(response.status) : response.error;
    } else {
        if (ParseAnswer(response.body, values, result.error)) {
            result.status = FetchStatus::Success;
            result.reason = FailureReason::None;
        }
    }
    std::lock_guard<std::mutex> lock(mutex_);
    info_ = result;
    if (result.status == FetchStatus::Success) fetched_ = std::move(values);
}

bool RemoteConfig::ParseAnswer(std::string_view body, Values& out, std::string& error) {
    nlohmann::ordered_json json;
    if (!engine::ParseJsonText(body, "the answer", json, error)) return false;
    if (!json.is_object()) {
        error = "the answer is not a JSON object";
        return false;
    }
    out.clear();
    for (const auto& [key, value] : json.items())
        out.emplace_back(key, value.is_string() ? value.get<std::string>() : value.dump());
    return true;
}

RemoteConfig::FetchInfo RemoteConfig::info() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return info_;
}

bool RemoteConfig::Activate() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (info_.status != FetchStatus::Success) return false;
    active_ = fetched_;
    return true;
}

std::vector<std::string> RemoteConfig::Keys() const {
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<std::string> keys;
    // The first occurrence of a key wins: active keys b, a and defaults a, c give b, a, c.
    auto add = [&keys](const std::string& key) {
        for (const std::string& k : keys)
            if (k == key) return;
        keys.push_back(key);
    };
    for (const auto& [key, value] : active_) add(key);
    for (const auto& [key, value] : defaults_) add(key);
    return keys;
}

std::string RemoteConfig::GetString(const std::string& key) const {
    std::lock_guard<std::mutex> lock(mutex_);
    // The first match is returned even when its value is empty, so an active empty string hides
    // the default.
    for (const Values* list : {&active_, &defaults_})
        for (const auto& [k, value] : *list)
            if (k == key) return value;
    return {};
}
