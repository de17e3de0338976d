/*
 * Runs one HTTP transfer on a worker thread and hands the result to the owner through `finished_`.
 * Until that flag is set, only the worker writes `error_`; its release store pairs with the
 * acquire load in finished(), which makes the text visible to the owner. From then on the owner
 * may read the result and call Commit.
 */
#include "game/services/cross_ads_download.h"

#include <fmt/format.h>

#include <random>
#include <system_error>

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kPartialSuffix = ".download";

}  // namespace

CrossAdsDownload::CrossAdsDownload(std::string url, fs::path file, Limits limits)
    : file_(std::move(file)) {
    // A tag of its own, so two downloads for one id never share a file.
    std::random_device random;
    partial_ = file_;
    partial_ += fmt::format(".{:08x}{}", random(), kPartialSuffix);
    try {
        worker_ = std::thread([this, url = std::move(url), limits] { Run(url, limits); });
    } catch (const std::system_error& e) {
        // With no worker to report, the failure is published as a finished download, so a caller
        // polling finished() does not wait forever.
        error_ = std::string("cannot start the download: ") + e.what();
        finished_.store(true, std::memory_order_release);
    }
}

CrossAdsDownload::~CrossAdsDownload() {
    cancel_.store(true);
    // The worker may still be writing the temporary file, so it is joined before the removal.
    // After a successful Commit there is nothing left to remove.
    Wait();
    std::error_code ignored;
    fs::remove(partial_, ignored);
}

void CrossAdsDownload::Run(std::string url, Limits limits) {
    engine::http::Request request;
    request.url = std::move(url);
    request.timeoutMs = limits.timeoutMs;
    request.connectTimeoutMs = limits.connectTimeoutMs;
    request.maxBodyBytes = limits.maxBytes;
    request.cancel = &cancel_;
    const engine::http::Response response = engine::http::Download(request, partial_);
    error_ = response.error;
    // A transfer can succeed while the server refuses: status 404 with no transport error becomes
    // "answer 404".
    if (error_.empty() && !response.ok()) error_ = "answer " + std::to_string(response.status);
    if (!error_.empty()) {
        std::error_code ignored;
        fs::remove(partial_, ignored);
    }
    finished_.store(true, std::memory_order_release);
}

void CrossAdsDownload::Wait() {
    // The lock lets several threads wait at once; joining the same thread twice would be an error.
    std::lock_guard<std::mutex> lock(joinMutex_);
    if (worker_.joinable()) worker_.join();
}

int64_t CrossAdsDownload::bytes() const {
    std::error_code ec;
    const auto size = fs::file_size(partial_, ec);
    return ec ? 0 : static_cast<int64_t>(size);
}

bool CrossAdsDownload::Commit() {
    if (!finished() || !error_.empty()) return false;
    std::error_code ec;
    fs::rename(partial_, file_, ec);
    if (ec) {
        // The message is built before `ec` is reused by the removal, which would overwrite the
        // reason.
        error_ = "cannot move the video to \"" + file_.string() + "\": " + ec.message();
        fs::remove(partial_, ec);
        return false;
    }
    return true;
}

void CrossAdsDownload::RemoveLeftovers(const fs::path& folder) {
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        std::error_code ignored;
        if (name.starts_with("cache") && name.ends_with(kPartialSuffix))
            fs::remove(it->path(), ignored);
    }
}
