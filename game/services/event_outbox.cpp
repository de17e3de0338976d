/*
 * Moves events from the calling thread to disk and then to the collector through one worker. Hand
 * pushes a record onto handed_ under mutex_ and wakes Run, which swaps the whole vector out,
 * appends it to queue_ with the lock released, and advances writtenCount_, the figure Flush waits
 * on. When there is an address, Run then calls PostBatch until the queue is empty, a post fails,
 * or new events or a stop need attention first. Start must settle options_ before the thread
 * exists, because Run reads them without a lock.
 */
#include "game/services/event_outbox.h"

#include <fmt/chrono.h>
#include <fmt/format.h>

#include <limits>
#include <nlohmann/json.hpp>
#include <ostream>

#include "engine/core/log.h"
#include "engine/net/http_client.h"

EventOutbox::EventOutbox() = default;

// stop_ is set under the lock so that the worker cannot check it, find it false and then sleep
// through the notification. The join waits for a post in progress to end. The clock subscription
// is released only after the join, since until then the worker may still be waiting on that clock.
EventOutbox::~EventOutbox() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stop_ = true;
    }
    wake_.notify_all();
    if (worker_.joinable()) worker_.join();
    clockSubscription_.Reset();
}

bool EventOutbox::Open(const std::filesystem::path& dataDir, Options options, std::string& error) {
    if (dataDir.empty()) {
        error = "no data folder";
        return false;
    }
    return Start(dataDir / kFileName, std::move(options), error);
}

bool EventOutbox::OpenInMemory(Options options, std::string& error) {
    return Start(":memory:", std::move(options), error);
}

// The queue is opened first, so a failure leaves no worker behind and Hand goes on dropping
// events.
bool EventOutbox::Start(const std::filesystem::path& file, Options options, std::string& error) {
    if (!queue_.Open(file, error)) return false;
    options_ = std::move(options);
    // A bad address does not fail the start: it is cleared, and Run treats an empty address as
    // store only.
    if (!options_.collectorUrl.empty() && !engine::http::IsWebAddress(options_.collectorUrl)) {
        engine::log::Error("services",
                           "Collector address \"{}\" is not http or https; events stay queued",
                           options_.collectorUrl);
        options_.collectorUrl.clear();
    }
    if (!options_.clock) options_.clock = ServiceClock::Real();
    if (options_.clock->driven()) clockSubscription_ = options_.clock->Subscribe(mutex_, wake_);
    worker_ = std::thread([this] { Run(); });
    // Set last, after worker_ is assigned, because Hand ignores events while there is no joinable
    // worker.
    ready_ = true;
    return true;
}

bool EventOutbox::List(const std::filesystem::path& dataDir, std::ostream& out,
                       std::string& error) {
    const std::filesystem::path file = dataDir / kFileName;
    // Tested before Open, so a missing file is reported as zero events and never reaches the
    // database.
    if (!std::filesystem::exists(file)) {
        out << "0 events waiting in " << file.string() << "\n";
        return true;
    }
    engine::DurableQueue queue;
    if (!queue.Open(file, error)) return false;
    const auto records = queue.Front(std::numeric_limits<int>::max());
    out << records.size() << " events waiting in " << file.string() << "\n";
    // The file may come from anywhere: a time outside what a date can show
    // is printed as the number it is.
    constexpr int64_t kLastMs = 253402300799999;  // 9999-12-31 23:59:59.999 UTC
    for (const auto& r : records) {
        std::string when = fmt::format("(bad time {})", r.createdMs);
        // For example 1500 is floored to 1 second and printed as 1970-01-01 00:00:01, while -1
        // keeps the text "(bad time -1)".
        if (r.createdMs >= 0 && r.createdMs <= kLastMs) {
            const auto time = std::chrono::sys_seconds(
                std::chrono::floor<std::chrono::seconds>(std::chrono::milliseconds(r.createdMs)));
            when = fmt::format("{:%Y-%m-%d %H:%M:%S}", time);
        }
        out << fmt::format("{} {} {} {}\n", r.uid, r.kind, when, r.payload);
    }
    return true;
}

bool EventOutbox::IsReady() const { return ready_.load(std::memory_order_relaxed); }

void EventOutbox::LogEvent(std::string_view eventName) { Hand(kAnalytics, eventName); }

void EventOutbox::TrackEvent(std::string_view eventToken) { Hand(kAttribution, eventToken); }

void EventOutbox::TrackAdRevenue(const AdRevenueRecord& record) {
    nlohmann::json body = {{"source", record.source},
                           {"revenue", record.revenue},
                           {"currency", record.currency},
                           {"network", record.adRevenueNetwork}};
    Hand(kAdRevenue, body.dump());
}

void EventOutbox::SetPushToken(std::string_view token) { Hand(kPushToken, token); }

// The time is taken here, on the calling thread, so it tells when the event happened and not when
// the worker stored it. With no worker running the event is dropped.
void EventOutbox::Hand(std::string_view kind, std::string_view name) {
    const int64_t now = std::chrono::duration_cast<std::chrono::milliseconds>(
                            std::chrono::system_clock::now().time_since_epoch())
                            .count();
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!worker_.joinable()) return;
        handed_.push_back(engine::DurableQueue::Record{0, engine::DurableQueue::NewUid(),
                                                       std::string(kind), std::string(name), now});
        ++handedCount_;
    }
    wake_.notify_one();
}

void EventOutbox::Flush() {
    std::unique_lock<std::mutex> lock(mutex_);
    if (!worker_.joinable()) return;
    // The target is fixed at the call, so events handed later do not prolong the wait: with 5
    // handed and 3 written it returns once the count reaches 5.
    const uint64_t target = handedCount_;
    written_.wait(lock, [&] { return writtenCount_ >= target; });
}

int EventOutbox::deliveredBatches() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return deliveredBatches_;
}

void EventOutbox::Run() {
    const bool posting = !options_.collectorUrl.empty();
    bool collectorFailed = false;
    // Events of an earlier run may be waiting: try them at once.
    bool outboxDrained = !posting;
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        // There is no sleep when the posting loop broke off for new events or a stop: neither flag
        // is set then, and the rest of the queue is still to be posted.
        if (handed_.empty() && !stop_) {
            // Sleep until an event is handed; after a failed post also wake
            // when the retry delay has passed.
            if (collectorFailed)
                options_.clock->WaitUntil(lock, wake_, options_.clock->After(options_.retryDelay),
                                          [&] { return stop_ || !handed_.empty(); });
            else if (outboxDrained)
                wake_.wait(lock, [&] { return stop_ || !handed_.empty(); });
        }
        std::vector<engine::DurableQueue::Record> batch;
        batch.swap(handed_);
        // Read under the same lock as the swap, so every event handed before the stop is in this
        // batch and gets appended before the thread returns.
        const bool stopping = stop_;
        lock.unlock();
        if (!batch.empty() && !queue_.AppendAll(batch))
            engine::log::Error("services", "{} events could not be written to the outbox",
                               batch.size());
        lock.lock();
        // Counted even when the append failed, otherwise Flush would wait forever for that batch.
        writtenCount_ += batch.size();
        written_.notify_all();
        if (stopping) return;
        if (!posting) continue;
        lock.unlock();
        collectorFailed = false;
        outboxDrained = false;
        for (;;) {
            const PostResult result = PostBatch();
            if (result == PostResult::Failed) {
                collectorFailed = true;
                break;
            }
            if (result == PostResult::Empty) {
                outboxDrained = true;
                break;
            }
            std::lock_guard<std::mutex> relock(mutex_);
            // New events are stored before more posting, so a long backlog does not keep them in
            // memory only. Undisturbed, 250 waiting events go out as 100, 100 and 50, and the next
            // call returns Empty.
            if (stop_ || !handed_.empty()) break;
        }
        lock.lock();
    }
}

// Call it without mutex_ held: the request can last as long as its timeouts, and the lock is taken
// here again at the end.
EventOutbox::PostResult EventOutbox::PostBatch() {
    std::vector<engine::DurableQueue::Record> records = queue_.Front(kBatchSize);
    if (records.empty()) return PostResult::Empty;
    nlohmann::json events = nlohmann::json::array();
    std::vector<int64_t> seqs;
    for (const auto& r : records) {
        events.push_back(
            {{"id", r.uid}, {"kind", r.kind}, {"name", r.payload}, {"time", r.createdMs}});
        seqs.push_back(r.seq);
    }
    engine::http::Request request;
    request.url = options_.collectorUrl;
    request.method = "POST";
    request.body = nlohmann::json{{"events", events}}.dump();
    request.timeoutMs = options_.timeoutMs;
    request.connectTimeoutMs = options_.timeoutMs;
    request.maxBodyBytes = 64 * 1024;
    engine::http::Response response = engine::http::Send(request);
    // A failed Remove counts as a failed post too: the records are still queued and go out again
    // with the same ids after the retry delay.
    if (!response.ok() || !queue_.Remove(seqs)) return PostResult::Failed;
    std::lock_guard<std::mutex> lock(mutex_);
    ++deliveredBatches_;
    return PostResult::Sent;
}
