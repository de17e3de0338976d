// The analytics and attribution services of the game: every event goes into
// a durable outbox ("events.sqlite3" in the data folder) with a unique id,
// and, when a collector address is set, a worker thread posts the waiting
// events to it in batches and removes them only after a 2xx answer. Delivery
// is at least once: a batch whose answer is lost is sent again with the same
// ids, so the collector drops what it already has. Nothing is lost while the
// collector is down, the game is offline or closed: the next run sends it.
//
// Batch body (POST, application/json):
//     {"events":[{"id":"<32 hex>","kind":"analytics"|"attribution"|"ad_revenue"|"push_token",
//                 "name":"LevelLoaded_07","time":<ms since the epoch>}, ...]}
// For "ad_revenue" the name is the revenue record as a JSON text.
//
// Threads: the game thread only hands an event to the worker (a lock and a
// push), so sending costs it next to nothing; the worker writes it to the
// outbox at once, then tries the collector.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <iosfwd>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "engine/prefs/durable_queue.h"
#include "game/services/attribution.h"
#include "game/services/service_clock.h"

class EventOutbox final : public AnalyticsService, public AttributionService {
public:
    static constexpr std::string_view kFileName = "events.sqlite3";
    static constexpr std::string_view kAnalytics = "analytics";
    static constexpr std::string_view kAttribution = "attribution";
    static constexpr std::string_view kAdRevenue = "ad_revenue";
    static constexpr std::string_view kPushToken = "push_token";
    /// Events per POST.
    static constexpr int kBatchSize = 100;

    struct Options {
        /// The collector's address; empty keeps every event in the outbox.
        std::string collectorUrl;
        /// Wait after a failed post before the next try, on `clock`.
        std::chrono::milliseconds retryDelay{5000};
        long timeoutMs = 3000;
        /// What the retry waits on; null: real time.
        std::shared_ptr<ServiceClock> clock;
    };

    EventOutbox();
    /// Stops the worker after it has written every handed event to the outbox.
    ~EventOutbox() override;

    /// Opens `<dataDir>/events.sqlite3` and starts the worker. False with
    /// `error` naming the file when it cannot be used.
    bool Open(const std::filesystem::path& dataDir, Options options, std::string& error);
    /// Keeps the outbox in memory for this run (nothing outlives it).
    bool OpenInMemory(Options options, std::string& error);

    bool IsReady() const override;
    void LogEvent(std::string_view eventName) override;
    void TrackEvent(std::string_view eventToken) override;
    void TrackAdRevenue(const AdRevenueRecord& record) override;
    void SetPushToken(std::string_view token) override;

    /// Writes the waiting events of `<dataDir>/events.sqlite3` to `out`, one
    /// line each: "<id> <kind> <time UTC> <name>", after a count line; a time
    /// outside the years 1970 to 9999 reads "(bad time <ms>)". False with
    /// `error` when the file cannot be read. A missing file lists none.
    static bool List(const std::filesystem::path& dataDir, std::ostream& out, std::string& error);

    /// Blocks until every event handed so far is in the outbox (tools, tests).
    void Flush();
    /// The outbox itself (readable from any thread).
    const engine::DurableQueue& queue() const { return queue_; }
    /// Batches answered with 2xx so far.
    int deliveredBatches() const;

private:
    bool Start(const std::filesystem::path& file, Options options, std::string& error);
    void Hand(std::string_view kind, std::string_view name);
    void Run();
    enum class PostResult { Sent, Empty, Failed };
    /// Posts the oldest batch, if any.
    PostResult PostBatch();

    engine::DurableQueue queue_;
    Options options_;
    mutable std::mutex mutex_;
    std::condition_variable wake_, written_;
    std::vector<engine::DurableQueue::Record> handed_;
    uint64_t handedCount_ = 0, writtenCount_ = 0;
    int deliveredBatches_ = 0;
    bool stop_ = false;
    /// Read by the game thread without waiting on the outbox's lock.
    std::atomic<bool> ready_{false};
    ServiceClock::Subscription clockSubscription_;
    std::thread worker_;
};
