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
// deleted) and a new one is made; a file that cannot be written at all
// (locked by another process, read-only, unwritable folder) leaves the store
// in memory for this run. Every such case is logged as an error under subsystem "prefs" naming
// the file and the problem. A write the file refuses later (disk full, I/O
// error, a locked file, a table that rejects rows) is kept in memory, so reads
// still see it and the game carries on; the first such failure is logged once,
// every later write (and Save) tries the file again with everything kept, and
// the recovery is logged.
//
// WriteTogether runs several writes as one transaction: the file holds all of
// them or none (a purchase takes the coins and grants the prize together).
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

    /// Runs `writes` (Set* and DeleteKey on this store) as one transaction: the
    /// file gets every write or none. Reads inside see the writes made so far.
    /// A call inside another joins it. When the file refuses the transaction the
    /// writes are kept in memory like any refused write.
    void WriteTogether(const std::function<void()>& writes);
    /// Number of writes the file refused and memory keeps until it takes them.
    size_t unsavedCount() const { return unsaved_.size(); }

    /// Folds the write-ahead log into the main file. Writes are already durable
    /// without it; it keeps the file self-contained for copying and inspection.
    void Save();

    /// The database file; empty for an in-memory store.
    const std::filesystem::path& path() const { return path_; }
    /// True when values reach a file and survive the process.
    bool isPersistent() const { return !path_.empty(); }

private:
    class Statements;
    using Value = std::variant<int32_t, float, std::string>;
    /// A kept write: a value, or nullopt for a deleted key.
    using Kept = std::optional<Value>;
    using KeptMap = std::map<std::string, Kept, std::less<>>;

    PreferenceStore(std::unique_ptr<Statements> statements, std::filesystem::path path);

    /// The kept write for `key` (inside a transaction its own writes first), or null.
    const Kept* FindKept(std::string_view key) const;
    template <typename T>
    std::optional<T> ReadKept(std::string_view key, bool& found) const;
    void Store(std::string_view key, Kept value);
    /// Writes `kept` in the transaction that is open; false when the file refused one.
    bool WriteAll(const KeptMap& kept);
    /// Tries the file again with every kept write, in one transaction.
    void RetryUnsaved();
    /// Logs the first refusal (of `key`, or of a transaction when empty) until the file recovers.
    void ReportRefused(std::string_view key, const std::string& reason);

    std::unique_ptr<Statements> statements_;
    std::filesystem::path path_;
    /// Writes the file refused, kept until it takes them.
    KeptMap unsaved_;
    /// Inside WriteTogether: its writes, and whether the file refused one.
    KeptMap transaction_;
    int transactionDepth_ = 0;
    bool transactionRefused_ = false;
    /// The refusal has been logged; cleared when the file takes writes again.
    bool refusalLogged_ = false;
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
