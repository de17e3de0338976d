/*
 * Runs blocking HTTP transfers through libcurl, collecting the answer in memory for Send or in a
 * file for Download. Both prepare a Sink and pass it to Perform, which checks the address, gets
 * the function table, sets the options and waits for the end. Meanwhile libcurl calls back into
 * Write for the body, Header for the header lines and, if the request can be cancelled, Progress;
 * each reaches its state through a raw pointer that must stay valid until the transfer ends.
 * Transfer failures are reported as text in Response::error.
 */
#include "engine/net/http_client.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdio>

#include "engine/net/curl_library.h"

namespace engine::http {

namespace {

// Where the body goes and how many bytes of it are accepted. Send sets text and Download sets
// file; received also counts the chunk that breaks the limit.
struct Sink {
    std::string* text = nullptr;
    std::FILE* file = nullptr;
    int64_t limit = 0;
    int64_t received = 0;
    bool tooLarge = false;
};

// Called once per chunk of the body. Returning anything but the chunk's size makes libcurl fail
// the transfer.
size_t Write(char* data, size_t size, size_t count, void* user) {
    auto* sink = static_cast<Sink*>(user);
    const size_t bytes = size * count;
    sink->received += static_cast<int64_t>(bytes);
    // Checked before storing, so the chunk that crosses the limit is dropped whole, while a body
    // of exactly limit bytes passes.
    if (sink->received > sink->limit) {
        sink->tooLarge = true;
        return 0;  // ends the transfer
    }
    if (sink->text) sink->text->append(data, bytes);
    if (sink->file && std::fwrite(data, 1, bytes, sink->file) != bytes) return 0;
    return bytes;
}

size_t Header(char* data, size_t size, size_t count, void* user) {
    auto* response = static_cast<Response*>(user);
    std::string_view line(data, size * count);
    constexpr std::string_view kName = "retry-after:";
    // The line is not null-terminated and still carries its line ending, which ParseRetryAfter
    // trims. If the header is repeated, the last one counts.
    if (line.size() > kName.size()) {
        bool match = true;
        for (size_t i = 0; i < kName.size() && match; ++i)
            match = std::tolower(static_cast<unsigned char>(line[i])) == kName[i];
        if (match) response->retryAfterSeconds = ParseRetryAfter(line.substr(kName.size()));
    }
    return size * count;
}

// A non-zero result makes libcurl abort. Perform installs this only when a cancel flag is given,
// so the pointer is not null.
int Progress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    const auto* cancel = static_cast<const std::atomic<bool>*>(user);
    return cancel->load() ? 1 : 0;
}

Response Perform(const Request& request, Sink& sink) {
    Response response;
    // Tested before libcurl is loaded, so a refused address costs no library load and leaves
    // status at 0.
    if (!IsWebAddress(request.url)) {
        response.error = "not an http or https address: \"" + request.url + "\"";
        return response;
    }
    std::string loadError;
    const net_detail::Curl* lib = net_detail::LoadCurl(loadError);
    if (!lib) {
        response.error = loadError;
        return response;
    }
    CURL* curl = lib->curl_easy_init();
    if (!curl) {
        response.error = "cannot start a transfer";
        return response;
    }
    lib->curl_easy_setopt(curl, CURLOPT_URL, request.url.c_str());
    lib->curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    // Keeps libcurl from using signals for timeouts, which does not suit worker threads. The
    // options are variadic arguments, so numbers must be passed as long, hence the L.
    lib->curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    lib->curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
    lib->curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, request.timeoutMs);
    lib->curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, request.connectTimeoutMs);
    lib->curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, Write);
    lib->curl_easy_setopt(curl, CURLOPT_WRITEDATA, &sink);
    lib->curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, Header);
    lib->curl_easy_setopt(curl, CURLOPT_HEADERDATA, &response);
    if (request.cancel) {
        // Progress reporting is off by default, and without this the callback would not be called.
        lib->curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
        lib->curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, Progress);
        lib->curl_easy_setopt(curl, CURLOPT_XFERINFODATA,
                              const_cast<std::atomic<bool>*>(request.cancel));
    }
    curl_slist* headers = nullptr;
    // Any method other than exactly "POST" is sent as libcurl's default, a GET, and its body is
    // ignored.
    if (request.method == "POST") {
        headers = lib->curl_slist_append(headers, ("Content-Type: " + request.contentType).c_str());
        lib->curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
        // libcurl keeps this pointer without copying, so request.body must stay unchanged until
        // the transfer ends. The explicit size lets the body contain zero bytes.
        lib->curl_easy_setopt(curl, CURLOPT_POSTFIELDS, request.body.data());
        lib->curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE,
                              static_cast<curl_off_t>(request.body.size()));
    }
    CURLcode code = lib->curl_easy_perform(curl);
    // Read even after a failure, so a status that arrived before the body broke off is kept.
    lib->curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &response.status);
    // Comes before the general case because libcurl would report the 0 returned by Write as a mere
    // write error.
    if (sink.tooLarge) {
        response.error = "answer larger than " + std::to_string(request.maxBodyBytes) + " bytes";
    } else if (code != CURLE_OK) {
        response.timedOut = code == CURLE_OPERATION_TIMEDOUT;
        response.error = lib->curl_easy_strerror(code);
        if (code == CURLE_COULDNT_CONNECT) response.status = 0;
    }
    // Freed only after the transfer, which still uses the list. For a GET it is null, which
    // libcurl accepts.
    lib->curl_slist_free_all(headers);
    lib->curl_easy_cleanup(curl);
    return response;
}

}  // namespace

long ParseRetryAfter(std::string_view value) {
    auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!value.empty() && blank(value.front())) value.remove_prefix(1);
    while (!value.empty() && blank(value.back())) value.remove_suffix(1);
    if (value.empty()) return -1;
    for (char c : value)
        if (c < '0' || c > '9') return -1;  // an HTTP date, a sign, a fraction: not taken
    while (value.size() > 1 && value.front() == '0') value.remove_prefix(1);
    // More digits than a week has seconds is a long wait, however many there are.
    if (value.size() > 7) return kMaxRetryAfterSeconds;
    // At most seven digits are left, so the number fits a 32-bit long and from_chars cannot
    // overflow. "700000" is then cut to 604800.
    long seconds = 0;
    std::from_chars(value.data(), value.data() + value.size(), seconds);
    return std::min(seconds, kMaxRetryAfterSeconds);
}

std::string EscapeUrlComponent(std::string_view text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (char ch : text) {
        // Made unsigned so that bytes above 127 give table indexes from 0 to 15. A space becomes
        // "%20", and a two-byte UTF-8 letter becomes two such groups.
        const auto c = static_cast<unsigned char>(ch);
        if ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
            c == '-' || c == '.' || c == '_' || c == '~') {
            out += ch;
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}

bool IsWebAddress(std::string_view url) {
    auto startsWith = [url](std::string_view prefix) {
        if (url.size() < prefix.size()) return false;
        for (size_t i = 0; i < prefix.size(); ++i)
            if (std::tolower(static_cast<unsigned char>(url[i])) != prefix[i]) return false;
        return true;
    };
    return startsWith("http://") || startsWith("https://");
}

Response Send(const Request& request) {
    Response response;
    Sink sink;
    sink.text = &response.body;
    sink.limit = request.maxBodyBytes;
    Response result = Perform(request, sink);
    // The sink filled this function's own response, not the one Perform returned, so the text is
    // moved over. After a failure it holds whatever had arrived.
    result.body = std::move(response.body);
    return result;
}

Response Download(const Request& request, const std::filesystem::path& file) {
    Response response;
    // Opened before the request, so an existing file is emptied even if the address is then
    // refused.
    std::FILE* out = std::fopen(file.string().c_str(), "wb");
    if (!out) {
        response.error = "cannot write \"" + file.string() + "\"";
        return response;
    }
    Sink sink;
    sink.file = out;
    sink.limit = request.maxBodyBytes;
    response = Perform(request, sink);
    // Closing flushes buffered data, so a full disk may show only here. It stands first in the
    // condition so that the file is closed after a failed transfer too, whose error is kept.
    if (std::fclose(out) != 0 && response.error.empty())
        response.error = "cannot write \"" + file.string() + "\"";
    // Redirects are not followed, so a 302 ends here as an error just like a 404, with its body
    // already in the file.
    if (response.error.empty() && (response.status < 200 || response.status >= 300))
        response.error = "answer " + std::to_string(response.status);
    return response;
}

}  // namespace engine::http
