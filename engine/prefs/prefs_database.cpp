/*
 * Opens the SQLite file behind the preference store, or works out why it cannot be used. The
 * checking helpers return a Check, and the first one that is not Ready ends the attempt and
 * carries its message up. Content is read and judged before the journal mode is changed or the
 * table created. OpenFile then acts on the verdict: a Damaged file is renamed aside and a fresh
 * one opened, once per call, while other failures give a null connection. OpenReadOnly shares the
 * content checks, leaves out the writing steps and falls back to an in-memory database.
 */
#include "engine/prefs/prefs_database.h"

#include <fmt/chrono.h>
#include <fmt/format.h>
#include <fmt/ranges.h>

#include <algorithm>
#include <ctime>
#include <string>
#include <system_error>
#include <vector>

#include "engine/core/log.h"
#include "engine/prefs/preference_store.h"

namespace engine::prefs_database {
namespace {

constexpr std::string_view kLog = "prefs";
// Must agree with the column list in CheckPrefsColumns, or a file created here would be judged
// Damaged on its next opening. `value` has no declared type, so SQLite keeps integers, floats and
// text as they were bound instead of converting them.
constexpr const char* kCreateTable =
    "CREATE TABLE IF NOT EXISTS prefs(key TEXT PRIMARY KEY, type TEXT NOT NULL, value)";
constexpr const char* kInMemoryNote = kWaitingNote;

// Only Damaged lets OpenFile rename the file. Locked and Unusable leave it in place and differ
// just in the logged wording, so a new kind of failure belongs under Unusable unless the content
// itself is bad.
enum class Verdict { Ready, Locked, Damaged, Unusable };

// The default is Ready, which is why `return {}` means success throughout.
struct Check {
    Verdict verdict = Verdict::Ready;
    std::string problem;
};

// Unusable is the fallback for codes that are neither lock conflicts nor corruption, such as a
// full disk. Call it before anything else runs on `db`, because the text comes from the
// connection's most recent error.
Check Failure(sqlite3* db, int code, std::string_view during) {
    Verdict verdict = Verdict::Unusable;
    if (sqlite::IsLockConflict(code)) verdict = Verdict::Locked;
    if (sqlite::IsCorruption(code)) verdict = Verdict::Damaged;
    return {verdict, fmt::format("{} failed: {}", during, sqlite::ErrorText(db, code))};
}

// Runs a query and collects its first column as text, one entry per row.
// `step` names the query in messages.
Check QueryColumn(sqlite3* db, std::string_view step, std::string_view sql,
                  std::vector<std::string>& rows) {
    // Declared before `use`, so it is destroyed after it: the statement is reset first and
    // finalized second. Rows are appended to `rows`, which may hold a partial result when a later
    // step fails.
    sqlite::Statement stmt;
    int code = sqlite::Prepare(db, sql, stmt);
    if (code != SQLITE_OK) return Failure(db, code, step);
    sqlite::StatementUse use(stmt);
    while ((code = use.Step()) == SQLITE_ROW) rows.emplace_back(use.ColumnText(0));
    if (code != SQLITE_DONE) return Failure(db, code, step);
    return {};
}

// The prefs table must have exactly the columns the store reads and writes,
// with `key` as the primary key that the upsert relies on.
Check CheckPrefsColumns(sqlite3* db) {
    std::vector<std::string> columns;
    std::vector<std::string> keyColumns;
    Check check = QueryColumn(db, "reading the columns of prefs",
                              "SELECT name FROM pragma_table_info('prefs') ORDER BY cid", columns);
    if (check.verdict != Verdict::Ready) return check;
    check = QueryColumn(db, "reading the primary key of prefs",
                        "SELECT name FROM pragma_table_info('prefs') WHERE pk > 0 ORDER BY pk",
                        keyColumns);
    if (check.verdict != Verdict::Ready) return check;
    // Order counts, since the query sorts by cid: a table with (key, value, type) is rejected.
    // Declared column types are not compared.
    const std::vector<std::string> expected{"key", "type", "value"};
    if (columns == expected && keyColumns == std::vector<std::string>{"key"}) return {};
    return {Verdict::Damaged,
            fmt::format("wrong schema: table prefs has columns ({}) with primary key ({}), "
                        "expected (key, type, value) with primary key (key)",
                        fmt::join(columns, ", "), fmt::join(keyColumns, ", "))};
}

// Read-only checks first, so a damaged file is set aside exactly as found.
Check CheckContent(sqlite3* db) {
    // SQLite reads the file lazily, so a file that is not a database usually passes the opening
    // and fails at this first query, with a code that Failure turns into Damaged.
    std::vector<std::string> tables;
    Check check = QueryColumn(
        db, "reading the schema",
        "SELECT name FROM sqlite_schema WHERE type = 'table' AND name NOT LIKE 'sqlite_%'", tables);
    if (check.verdict != Verdict::Ready) return check;

    std::vector<std::string> integrity;
    // The argument 1 stops at the first problem found; a sound database gives the single row "ok".
    check = QueryColumn(db, "checking integrity", "PRAGMA integrity_check(1)", integrity);
    if (check.verdict != Verdict::Ready) return check;
    if (integrity.empty() || integrity.front() != "ok") {
        std::string report = integrity.empty() ? "no report" : integrity.front();
        // Reports can span lines; this keeps the log entry on one.
        std::replace(report.begin(), report.end(), '\n', ' ');
        return {Verdict::Damaged, fmt::format("integrity check failed: {}", report)};
    }

    bool hasPrefs = std::find(tables.begin(), tables.end(), "prefs") != tables.end();
    if (hasPrefs) return CheckPrefsColumns(db);
    // Extra tables beside prefs are accepted, but other tables without prefs mean the file belongs
    // to something else. A new or empty file has no tables at all and passes, leaving CreateTable
    // to add prefs.
    if (!tables.empty()) {
        return {Verdict::Damaged, fmt::format("wrong schema: no prefs table, found tables ({})",
                                              fmt::join(tables, ", "))};
    }
    return {};
}

// Takes the write lock while creating the table, which is also how a file held
// by another process's open transaction is detected even in WAL mode, where
// reads still succeed.
Check CreateTable(sqlite3* db) {
    int code = sqlite::Exec(db, "BEGIN IMMEDIATE");
    if (code != SQLITE_OK) return Failure(db, code, "taking the write lock");
    code = sqlite::Exec(db, kCreateTable);
    if (code == SQLITE_OK) code = sqlite::Exec(db, "COMMIT");
    if (code != SQLITE_OK) {
        // The message is taken before the rollback, which would replace the connection's error
        // text.
        Check failure = Failure(db, code, "creating table prefs");
        sqlite::Exec(db, "ROLLBACK");
        return failure;
    }
    return {};
}

Check Prepare(sqlite3* db, const std::filesystem::path& file) {
    // Set before the first query, so that the checks below also wait for a busy file instead of
    // failing at once.
    sqlite3_busy_timeout(db, PreferenceStore::kBusyTimeoutMs);
    Check check = CheckContent(db);
    if (check.verdict != Verdict::Ready) return check;

    std::vector<std::string> mode;
    check = QueryColumn(db, "switching to WAL", "PRAGMA journal_mode = WAL", mode);
    if (check.verdict != Verdict::Ready) return check;
    if (mode.empty() || mode.front() != "wal") {
        // Some file systems lack the shared memory WAL needs; the rollback
        // journal SQLite keeps instead is just as durable with synchronous=FULL.
        log::Warning(kLog, "{}: WAL journal unavailable (mode '{}'); writes stay durable",
                     file.string(), mode.empty() ? "" : mode.front());
    }
    // Unlike WAL mode, this setting is not stored in the file and has to be made on each new
    // connection.
    int code = sqlite::Exec(db, "PRAGMA synchronous = FULL");
    if (code != SQLITE_OK) return Failure(db, code, "setting synchronous=FULL");
    return CreateTable(db);
}

// Gives a connection only when `check` ends up Ready. On failure the handle is closed on return,
// after its error text has been copied into `check`, so this process no longer holds the file open
// when OpenFile goes on to rename it.
sqlite::Connection OpenAndPrepare(const std::filesystem::path& file, Check& check) {
    sqlite::Connection db;
    int code = sqlite::Open(file.string(), db);
    if (code != SQLITE_OK) {
        check = Failure(db.get(), code, "opening");
        return nullptr;
    }
    // SQLite quietly opens a write-protected file read-only; every later write
    // would then fail while reads showed stale progress.
    if (sqlite3_db_readonly(db.get(), "main") == 1) {
        check = {Verdict::Unusable, "the file is read-only"};
        return nullptr;
    }
    check = Prepare(db.get(), file);
    if (check.verdict != Verdict::Ready) return nullptr;
    return db;
}

void ReportUnavailable(const std::filesystem::path& file, const Check& check, bool report) {
    if (!report) return;
    if (check.verdict == Verdict::Locked) {
        log::Error(kLog, "{} is locked by another process ({}); {}", file.string(), check.problem,
                   kInMemoryNote);
    } else {
        log::Error(kLog, "cannot use {}: {}; {}", file.string(), check.problem, kInMemoryNote);
    }
}

}  // namespace

std::filesystem::path SetAsidePath(const std::filesystem::path& file) {
    std::string base = fmt::format("{}.corrupt-{:%Y%m%d-%H%M%S}", file.string(),
                                   fmt::localtime(std::time(nullptr)));
    // The -wal name is tested too, because a stray one would be paired with the copy moved there.
    // An error while looking counts as free, which lets the loop end.
    auto taken = [](const std::string& name) {
        std::error_code ec;
        return std::filesystem::exists(name, ec) || std::filesystem::exists(name + "-wal", ec);
    };
    std::string candidate = base;
    for (int n = 2; taken(candidate); ++n) candidate = fmt::format("{}-{}", base, n);
    return candidate;
}

// Moves the damaged file and its -wal/-shm siblings to `aside`, keeping the
// sibling suffixes so the sqlite3 tool still opens the kept copy whole. The
// -wal goes first: left behind, it would be replayed into the new database.
std::error_code SetAside(const std::filesystem::path& file, const std::filesystem::path& aside) {
    std::error_code ec;
    for (const char* suffix : {"-wal", "-shm", ""}) {
        std::filesystem::path from = file.string() + suffix;
        // The siblings are optional and skipped when absent. The main file has no such test, so
        // its absence comes back as an error from rename.
        if (*suffix != '\0' && !std::filesystem::exists(from, ec)) continue;
        std::filesystem::rename(from, aside.string() + suffix, ec);
        if (ec) return ec;
    }
    return ec;
}

sqlite::Connection OpenFile(const std::filesystem::path& dataDir, bool report) {
    if (dataDir.empty()) {
        log::Error(kLog,
                   "no data folder given; using in-memory preferences, nothing will be saved");
        return nullptr;
    }
    std::error_code ec;
    // A folder that already exists is not an error here.
    std::filesystem::create_directories(dataDir, ec);
    if (ec) {
        if (report)
            log::Error(kLog, "cannot create data folder {}: {}; {}", dataDir.string(), ec.message(),
                       kInMemoryNote);
        return nullptr;
    }

    const std::filesystem::path file = dataDir / PreferenceStore::kFileName;
    Check check;
    sqlite::Connection db = OpenAndPrepare(file, check);
    if (db) return db;
    if (check.verdict != Verdict::Damaged) {
        ReportUnavailable(file, check, report);
        return nullptr;
    }

    std::filesystem::path aside = SetAsidePath(file);
    if (std::error_code moveError = SetAside(file, aside)) {
        if (report)
            log::Error(
                kLog, "{} is damaged ({}) and could not be moved to {}: {}; left it as it is, {}",
                file.string(), check.problem, aside.string(), moveError.message(), kInMemoryNote);
        return nullptr;
    }
    log::Error(kLog, "{} is damaged ({}); kept it as {} and started a new preference database",
               file.string(), check.problem, aside.string());

    // The old name is free now, so this creates a new file. `check` is overwritten on every path
    // that returns null, so a report describes this second attempt and not the earlier damage.
    db = OpenAndPrepare(file, check);
    if (!db) ReportUnavailable(file, check, report);
    return db;
}

sqlite::Connection OpenReadOnly(const std::filesystem::path& dataDir) {
    const std::filesystem::path file = dataDir / PreferenceStore::kFileName;
    std::error_code ec;
    if (std::filesystem::exists(file, ec)) {
        sqlite3* handle = nullptr;
        int code = sqlite3_open_v2(file.c_str(), &handle, SQLITE_OPEN_READONLY, nullptr);
        // Owned before `code` is tested, since SQLite usually supplies a handle even when opening
        // fails, and it must still be closed. ErrorText needs it as well.
        sqlite::Connection db(handle);
        if (code == SQLITE_OK) {
            sqlite3_extended_result_codes(handle, 1);
            sqlite3_busy_timeout(handle, PreferenceStore::kBusyTimeoutMs);
            // Prepare is not used here because it switches the journal mode and takes the write
            // lock. A damaged file is only logged, not moved.
            Check check = CheckContent(handle);
            if (check.verdict == Verdict::Ready) return db;
            log::Error(kLog, "cannot read {}: {}; this run starts from defaults", file.string(),
                       check.problem);
        } else {
            log::Error(kLog, "cannot read {}: {}; this run starts from defaults", file.string(),
                       sqlite::ErrorText(handle, code));
        }
    }
    return OpenMemory();
}

sqlite::Connection OpenMemory() {
    sqlite::Connection db;
    // Every ":memory:" connection is a separate database that vanishes when closed, so there is no
    // older content to check.
    if (sqlite::Open(":memory:", db) != SQLITE_OK) return nullptr;
    if (sqlite::Exec(db.get(), kCreateTable) != SQLITE_OK) return nullptr;
    return db;
}

}  // namespace engine::prefs_database
