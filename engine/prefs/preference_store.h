// The key/value preference store: 32-bit integers, 32-bit floats and strings
// under string keys, kept in one SQLite file so that progress outlives a run.
//
// File format: `<data-dir>/prefs.sqlite3` with a single table
//     prefs(key TEXT PRIMARY KEY, type TEXT NOT NULL, value)
// where `type` is 'int', 'float' or 'string' and `value` holds an SQL INTEGER,
// REAL or TEXT. A player or tester can inspect and repair it with the sqlite3
// tool. A row whose `value` does not have the SQL type its `type` names reads
// as the default; it is never an error.
//
// Durability: the file is in WAL mode with synchronous=FULL, so every Set* and
// DeleteKey is its own transaction whose commit fsyncs the write-ahead log
// before returning: a crash or power cut right after a call keeps the value.
// WAL needs one fsync per write where a rollback journal needs two plus the
// journal's creation and removal, which makes WAL the cheaper of the two
// durable modes (bench/prefs_bench.cpp measures both). Save() checkpoints the
// log into the main file, so a copy of prefs.sqlite3 alone is then complete.
//
// Failures never throw and never lose the game: a file that is not a database,
// has a foreign schema or fails its integrity check is renamed aside (never
// deleted) and a new one is made. A write the file refuses (an I/O error, a
// full disk, a lock held by the sqlite3 tool, a table that rejects rows) is
// logged once and kept in memory, so reads see it and the game carries on;
// the next write, Save() and RetryIfDue try the file again with everything
// kept, in one transaction, and the recovery is logged. A file that cannot be
// opened at all is tried again by RetryIfDue every kRetrySeconds; as the run
// started from defaults, a key the file already holds when it finally opens
// keeps its stored value: a run that could not read the save never
// overwrites it. Each of these is logged under subsystem "prefs", naming the
// file and the problem.
//
// WriteTogether runs several writes as one transaction: the file holds all of
// them or none (a purchase takes the coins and grants the prize together).
//
// One copy of the game per data folder: the store holds `<data-dir>/prefs.lock`
// (an flock) while it lives. A second copy that finds it held says so, reads
// the file without writing it, and keeps its own changes in memory: two copies
// writing one file would each read, change and write the same coin count, and
// one change would be lost.
//
// Threads: one store is used from one thread at a time (the game thread); it
// adds no locking of its own.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace engine {

class PreferenceStore {
public:
    /// Name of the database file inside the data folder.
    static constexpr std::string_view kFileName = "prefs.sqlite3";
    /// How long an operation waits for another process's lock before failing (ms).
    static constexpr int kBusyTimeoutMs = 300;
    /// Seconds between tries of a file that could not be opened or written.
    static constexpr double kRetrySeconds = 5.0;

    /// Opens or creates `<dataDir>/prefs.sqlite3`, creating `dataDir` as needed.
    /// Never returns null: when the file cannot be used the store lives in memory
    /// (isPersistent() is false) and the reason is logged.
    static std::unique_ptr<PreferenceStore> Open(const std::filesystem::path& dataDir);
    /// A store that keeps nothing after it is destroyed; for tests and fallbacks.
    static std::unique_ptr<PreferenceStore> InMemory();

    ~PreferenceStore();
    PreferenceStore(const PreferenceStore&) = delete;
    PreferenceStore& operator=(const PreferenceStore&) = delete;

    /// The integer stored under `key`, or `defaultValue` when the key is absent
    /// or holds another type.
    int32_t GetInt(std::string_view key, int32_t defaultValue) const;
    /// The float stored under `key`, or `defaultValue` when absent or of another type.
    float GetFloat(std::string_view key, float defaultValue) const;
    /// The string stored under `key`, or `defaultValue` when absent or of another type.
    std::string GetString(std::string_view key, std::string_view defaultValue) const;

    /// A stored value seen as a number whatever its type, for repairing a
    /// hand-edited or damaged row.
    struct Number {
        bool present = false;  ///< The key holds a row (of any type).
        bool isInt = false;    ///< It holds an integer that fits 32 bits.
        /// Its value as a number: an integer or float as stored, text or a blob
        /// that spells a number parsed; empty when it is not a number (or NaN).
        std::optional<double> value;
        std::string shown;  ///< The stored value as text, for messages.
    };
    Number GetNumber(std::string_view key) const;

    /// Stores an integer under `key`, replacing any value of any type; durable on return.
    void SetInt(std::string_view key, int32_t value);
    /// Stores a float under `key`; durable on return. NaN is refused (logged) and
    /// leaves the stored value as it was, since SQLite cannot hold it.
    void SetFloat(std::string_view key, float value);
    /// Stores a string under `key`; durable on return.
    void SetString(std::string_view key, std::string_view value);

    /// True when `key` holds a value of any type.
    bool HasKey(std::string_view key) const;
    /// Removes `key` if present; durable on return.
    void DeleteKey(std::string_view key);

    /// One stored key with its value.
    struct Entry {
        std::string key;
        std::variant<int32_t, float, std::string> value;
        bool operator==(const Entry&) const = default;
    };
    /// Every key that holds a readable value, ordered by key (a row whose value
    /// does not match its type is left out, as it reads as the default).
    std::vector<Entry> Entries() const;

    /// Writes what is kept in memory if the file takes it now (RetryDisk), then
    /// folds the write-ahead log into the main file. Writes are already durable
    /// without it; it keeps the file self-contained for copying and inspection.
    void Save();

    /// Tries the file now: opens it if it could not be opened, and writes the
    /// changes kept in memory. True when nothing is left waiting for the file.
    bool RetryDisk();
    /// RetryDisk when changes wait and `now` (seconds on the caller's clock:
    /// the game's frame clock) is kRetrySeconds or more past the last try.
    void RetryIfDue(double now);

    /// Runs `writes` (Set* and DeleteKey on this store) as one transaction: the
    /// file gets every write or none. Reads inside see the writes made so far.
    /// A call inside another joins it. When the file refuses the transaction the
    /// writes are kept in memory like any refused write.
    void WriteTogether(const std::function<void()>& writes);

    /// Changes kept in memory because the file did not take them (yet).
    size_t unsavedCount() const { return pending_.size(); }
    /// True while the file is meant to be used but could not be opened or
    /// written: changes are kept in memory until a retry gets through.
    bool waitingForDisk() const;
    /// True when another copy of the game held the data folder: this store
    /// reads the save but never writes it.
    bool sharedFolder() const { return sharedFolder_; }

    /// The database file; empty for an in-memory store.
    const std::filesystem::path& path() const { return path_; }
    /// True when values reach a file and survive the process.
    bool isPersistent() const { return !path_.empty() && statements_ && pending_.empty(); }

private:
    class Statements;
    using Value = std::variant<int32_t, float, std::string>;
    /// A change kept for the file: a value, or none for a deleted key.
    using Pending = std::optional<Value>;

    PreferenceStore(std::unique_ptr<Statements> statements, std::filesystem::path path);
    void Write(std::string_view key, Pending change);
    /// The change kept for `key` (inside WriteTogether its own first), or null
    /// when the file (or memory) holds the truth.
    const Pending* FindPending(std::string_view key) const;
    /// Logs the first failure of an outage; later ones stay quiet.
    void ReportOutage(std::string_view action, std::string_view key, const std::string& why) const;
    bool Reopen();
    bool WritePending();

    std::unique_ptr<Statements> statements_;
    std::filesystem::path path_;
    std::filesystem::path dataDir_;
    std::shared_ptr<void> folderLock_;
    std::map<std::string, Pending, std::less<>> pending_;
    /// Inside WriteTogether: its writes so far.
    std::map<std::string, Pending, std::less<>> together_;
    int togetherDepth_ = 0;
    mutable bool outageReported_ = false;
    bool sharedFolder_ = false;
    double lastTry_ = 0.0;
};

}  // namespace engine

// The store behind the game's static facades (LocalStorage and the key
// accessors beside it); one per engine::Context.
namespace engine::prefs {

/// Makes `store` the one Current() returns; nullptr uninstalls. The store is
/// not owned: the caller keeps it alive until it is uninstalled. Call from the
/// game thread, typically once at start-up and in test fixtures.
void Install(PreferenceStore* store);

/// The installed store. With none installed, an in-memory store of the
/// context (created on first use, a warning logged once) so that nothing
/// crashes and nothing is saved.
PreferenceStore& Current();

}  // namespace engine::prefs
