// Blocking HTTP requests over libcurl, for worker threads (never the game
// thread). Only http and https addresses are accepted, redirects are not
// followed, and an answer body past `maxBodyBytes` ends the transfer.
#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace engine::http {

struct Request {
    std::string url;
    std::string method = "GET";  ///< "GET" or "POST".
    std::string body;            ///< Sent with POST.
    std::string contentType = "application/json";
    long timeoutMs = 10000;        ///< The whole transfer, connection included.
    long connectTimeoutMs = 3000;  ///< The connection alone.
    int64_t maxBodyBytes = 1 << 20;
    /// When set and true, the transfer stops early (another thread sets it).
    const std::atomic<bool>* cancel = nullptr;
};

struct Response {
    /// The HTTP status; 0 when no answer came (refused, timeout, bad address).
    long status = 0;
    std::string body;
    /// The Retry-After header in seconds (-1 when absent or not a number).
    long retryAfterSeconds = -1;
    /// What went wrong when the transfer did not complete; empty otherwise.
    std::string error;
    bool timedOut = false;

    bool ok() const { return error.empty() && status >= 200 && status < 300; }
};

/// True for an address that starts with "http://" or "https://" (any case).
bool IsWebAddress(std::string_view url);

/// Runs one request to the end. Never throws.
Response Send(const Request& request);

/// Downloads `url` into `file` (created or truncated); the answer must be a
/// 2xx no larger than `request.maxBodyBytes`. Only the body is written, so a
/// failed download leaves a partial file for the caller to remove.
Response Download(const Request& request, const std::filesystem::path& file);

}  // namespace engine::http
