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

/// The longest wait a Retry-After header is taken to ask for (a week).
inline constexpr long kMaxRetryAfterSeconds = 7L * 24 * 3600;

struct Response {
    /// The HTTP status; 0 when no answer came (refused, timeout, bad address).
    long status = 0;
    std::string body;
    /// The Retry-After header in seconds (-1 when absent or not a number of
    /// seconds); a wait longer than kMaxRetryAfterSeconds reads as that.
    long retryAfterSeconds = -1;
    /// What went wrong when the transfer did not complete; empty otherwise.
    std::string error;
    bool timedOut = false;

    bool ok() const { return error.empty() && status >= 200 && status < 300; }
};

/// True for an address that starts with "http://" or "https://" (any case).
bool IsWebAddress(std::string_view url);

/// The Retry-After seconds of a header value ("120", " 120"): -1 when it is
/// not a whole number of seconds, at most kMaxRetryAfterSeconds.
long ParseRetryAfter(std::string_view value);

/// `text` with every byte but letters, digits and "-._~" written as %XX, for
/// a query value or a path segment.
std::string EscapeUrlComponent(std::string_view text);

/// Runs one request to the end. Never throws.
Response Send(const Request& request);

/// Downloads `url` into `file` (created or truncated); the answer must be a
/// 2xx no larger than `request.maxBodyBytes`. Only the body is written, so a
/// failed download leaves a partial file for the caller to remove.
Response Download(const Request& request, const std::filesystem::path& file);

}  // namespace engine::http
