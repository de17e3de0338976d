// A first-in first-out queue of text records kept in one SQLite file, so that
// what was appended outlives the process (the analytics outbox uses it).
//
// File format: a single table
//     queue(seq INTEGER PRIMARY KEY AUTOINCREMENT, uid TEXT UNIQUE NOT NULL,
//           kind TEXT NOT NULL, payload TEXT NOT NULL, created_ms INTEGER NOT NULL)
// `seq` orders the records and is never reused; `uid` is a random 128-bit hex
// id given at append, unique across runs, so a receiver can drop a record it
// already has when a delivery is repeated.
//
// Durability: WAL mode with synchronous=NORMAL: a record survives the process
// being killed right after Append returns (a power cut may lose the last ones).
//
// Threads: every operation takes the queue's own lock, so one thread may
// append while another reads and removes.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class DurableQueue {
public:
    struct Record {
        int64_t seq = 0;
        std::string uid;
        std::string kind;
        std::string payload;
        int64_t createdMs = 0;  ///< Milliseconds since the Unix epoch.
    };

    DurableQueue();
    ~DurableQueue();
    DurableQueue(const DurableQueue&) = delete;
    DurableQueue& operator=(const DurableQueue&) = delete;

    /// Opens or creates `file` (its folder is created as needed). A damaged
    /// file (not a database, failing its check, another table layout) is
    /// renamed "<file>.corrupt-<time>" and a new one started, logged under
    /// "prefs". False with `error` naming the file and the problem when it
    /// cannot be used.
    bool Open(const std::filesystem::path& file, std::string& error);
    bool isOpen() const;

    /// Appends one record and returns its uid; empty (after logging under
    /// "prefs") when the write failed or the queue is not open.
    std::string Append(std::string_view kind, std::string_view payload);
    /// Appends several records in one transaction; false when it failed.
    bool AppendAll(const std::vector<Record>& records);
    /// The oldest `limit` records, oldest first.
    std::vector<Record> Front(int limit) const;
    /// Removes the records with these sequence numbers.
    bool Remove(const std::vector<int64_t>& seqs);
    int64_t Count() const;

    /// A new random 128-bit id in hex, as Append gives.
    static std::string NewUid();

private:
    struct Db;
    static int OpenDb(const std::string& file, std::unique_ptr<Db>& out, std::string& error);
    mutable std::mutex mutex_;
    std::unique_ptr<Db> db_;
};

}  // namespace engine
