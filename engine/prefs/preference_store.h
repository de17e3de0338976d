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
// the file and the problem. A later failed write is logged and dropped.
//
// Threads: one store is used from one thread at a time (the game thread); it
// adds no locking of its own.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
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

    /// Folds the write-ahead log into the main file. Writes are already durable
    /// without it; it keeps the file self-contained for copying and inspection.
    void Save();

    /// The database file; empty for an in-memory store.
    const std::filesystem::path& path() const { return path_; }
    /// True when values reach a file and survive the process.
    bool isPersistent() const { return !path_.empty(); }

private:
    class Statements;
    PreferenceStore(std::unique_ptr<Statements> statements, std::filesystem::path path);

    std::unique_ptr<Statements> statements_;
    std::filesystem::path path_;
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
