// CrossAdsDownload: one video of the cross-promotion cache fetched on a
// thread of its own, so the game thread only looks at `finished()` once a
// frame.
//
// The bytes go to a temporary file beside the cache file ("cache3.mp4.
// <tag>.download"); Commit() renames it over the cache file only after a
// complete 2xx answer, so a cache file is always a whole download, even if
// the process is killed half-way (a leftover temporary file is removed by
// RemoveLeftovers at the next start). A failed or cancelled download removes
// its temporary file. Destroying the object cancels the transfer and waits
// for the thread.
#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>

#include "engine/net/http_client.h"

class CrossAdsDownload {
public:
    struct Limits {
        int64_t maxBytes = 32 << 20;
        long timeoutMs = 120000;
        long connectTimeoutMs = 3000;
    };

    /// Starts fetching `url` for the cache file `file`.
    CrossAdsDownload(std::string url, std::filesystem::path file, Limits limits);
    ~CrossAdsDownload();
    CrossAdsDownload(const CrossAdsDownload&) = delete;
    CrossAdsDownload& operator=(const CrossAdsDownload&) = delete;

    /// Asks the transfer to stop (it ends within about a second); the
    /// destructor waits for it.
    void Cancel() { cancel_.store(true); }
    /// True once the transfer has ended, well or not.
    bool finished() const { return finished_.load(std::memory_order_acquire); }
    /// What went wrong ("answer 404", "Couldn't connect to server", ...);
    /// empty after a complete download. Read only once finished().
    const std::string& error() const { return error_; }
    /// Blocks until the transfer has ended (tools, tests).
    void Wait();
    /// Bytes received; only once finished().
    int64_t bytes() const;
    /// Moves the complete download into place; false with error() set when
    /// the download failed or the rename did. Only once finished().
    bool Commit();

    /// Deletes temporary files that a killed process left in `folder`.
    static void RemoveLeftovers(const std::filesystem::path& folder);

private:
    void Run(std::string url, Limits limits);

    std::filesystem::path file_;
    std::filesystem::path partial_;
    std::atomic<bool> cancel_{false};
    std::atomic<bool> finished_{false};
    std::string error_;
    std::mutex joinMutex_;
    std::thread worker_;
};
