/*
 * Stores text records in one SQLite table through statements that are prepared when the file opens
 * and kept for later calls. Open has OpenDb build a complete Db and puts it in db_ only on
 * success, so a null db_ is how the other operations recognise a closed queue. Appending and
 * removing each run as one transaction, and a row that fails rolls back its whole batch. A
 * consumer reads with Front, handles the records, then passes their seq values to Remove; stopping
 * in between leaves them queued, to be read again under the same uid.
 */
#include "engine/prefs/durable_queue.h"

#include <chrono>
#include <random>
#include <system_error>

#include "engine/core/log.h"
#include "engine/prefs/prefs_database.h"
#include "engine/prefs/sqlite_util.h"

namespace engine {

namespace {

// IF NOT EXISTS leaves an existing table of another layout untouched, so a mismatch surfaces only
// when the statements are prepared. Without AUTOINCREMENT, SQLite could give a new row the seq of
// a deleted last row.
constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS queue(seq INTEGER PRIMARY KEY AUTOINCREMENT, "
    "uid TEXT UNIQUE NOT NULL, kind TEXT NOT NULL, payload TEXT NOT NULL, "
    "created_ms INTEGER NOT NULL)";

// Wall-clock time keeps its meaning across runs but can jump backwards, so reading order relies on
// seq instead.
int64_t NowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

}  // namespace

namespace {

// What stopped a queue file from opening.
enum class OpenFailure { None, Damaged, Unusable };

// The file is damaged, not merely unusable, when SQLite says so or when it
// holds something other than a queue.
bool IsDamage(int code) {
    // The low byte of an extended result code is its primary code: 267 (SQLITE_CORRUPT_VTAB) &
    // 0xff gives 11, SQLITE_CORRUPT.
    const int primary = code & 0xff;
    return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

}  // namespace

struct DurableQueue::Db {
    // Declared first because members are destroyed in reverse order: the statements must go before
    // their connection.
    sqlite::Connection connection;
    sqlite::Statement insert, front, remove, count;
    std::string file;
};

// Defined here, where Db is complete, because unique_ptr needs the full type to delete it.
DurableQueue::DurableQueue() = default;
DurableQueue::~DurableQueue() = default;

// Opens `file` into `out`; on failure sets `error` and tells whether the file
// is damaged (worth setting aside) or unusable (locked, unwritable folder).
int DurableQueue::OpenDb(const std::string& file, std::unique_ptr<Db>& out, std::string& error) {
    auto db = std::make_unique<Db>();
    db->file = file;
    int code = sqlite::Open(db->file, db->connection);
    // Captures code by reference, so each check must assign code before calling this. The damaged
    // flag forces that verdict where the code alone would not show it.
    auto fail = [&](std::string_view what, bool damaged) {
        error = "\"" + db->file + "\": " + std::string(what) + ": " +
                sqlite::ErrorText(db->connection.get(), code);
        return static_cast<int>(damaged || IsDamage(code) ? OpenFailure::Damaged
                                                          : OpenFailure::Unusable);
    };
    if (code != SQLITE_OK) return fail("cannot open", false);
    sqlite3* c = db->connection.get();
    // Waits up to 300 ms for another connection's lock; set first so that the statements below
    // benefit too.
    sqlite3_busy_timeout(c, 300);
    if ((code = sqlite::Exec(c, "PRAGMA journal_mode=WAL")) != SQLITE_OK)
        return fail("journal", false);
    if ((code = sqlite::Exec(c, "PRAGMA synchronous=NORMAL")) != SQLITE_OK)
        return fail("sync", false);
    if ((code = sqlite::Exec(c, kSchema)) != SQLITE_OK)
        return fail("cannot create the table", false);
    {
        sqlite::Statement check;
        if ((code = sqlite::Prepare(c, "PRAGMA quick_check(1)", check)) != SQLITE_OK)
            return fail("cannot check the file", false);
        sqlite::StatementUse use(check);
        code = use.Step();
        if (code != SQLITE_ROW) return fail("cannot check the file", false);
        // A problem also arrives as an ordinary row, so the text decides. code is SQLITE_ROW here,
        // which fail would class as unusable.
        if (use.ColumnText(0) != "ok") {
            error = "\"" + db->file + "\": damaged: " + std::string(use.ColumnText(0));
            return static_cast<int>(OpenFailure::Damaged);
        }
    }
    // The chain stops at the first failure, leaving its code for the message. A queue table
    // without a payload column gives SQLITE_ERROR and counts as damaged; a busy file does not.
    if ((code = sqlite::Prepare(c,
                                "INSERT INTO queue(uid, kind, payload, created_ms) "
                                "VALUES(?, ?, ?, ?)",
                                db->insert)) != SQLITE_OK ||
        (code = sqlite::Prepare(c,
                                "SELECT seq, uid, kind, payload, created_ms FROM queue "
                                "ORDER BY seq LIMIT ?",
                                db->front)) != SQLITE_OK ||
        (code = sqlite::Prepare(c, "DELETE FROM queue WHERE seq = ?", db->remove)) != SQLITE_OK ||
        (code = sqlite::Prepare(c, "SELECT COUNT(*) FROM queue", db->count)) != SQLITE_OK)
        return fail("not a queue file", (code & 0xff) == SQLITE_ERROR);
    // On every earlier return the local Db is destroyed instead, so Open doesn't move a file this
    // connection still holds.
    out = std::move(db);
    return static_cast<int>(OpenFailure::None);
}

bool DurableQueue::Open(const std::filesystem::path& file, std::string& error) {
    std::lock_guard<std::mutex> lock(mutex_);
    db_.reset();
    std::error_code ec;
    if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
    const auto failure = static_cast<OpenFailure>(OpenDb(file.string(), db_, error));
    if (failure == OpenFailure::None) return true;
    // A locked or unwritable file may hold good records, so only a damaged one is moved.
    if (failure != OpenFailure::Damaged || file == ":memory:") return false;
    // A damaged queue is kept aside for a look and a new one started, so
    // one bad file does not stop every later run from queueing.
    const std::filesystem::path aside = prefs_database::SetAsidePath(file);
    if (std::error_code moveError = prefs_database::SetAside(file, aside)) {
        error += "; cannot move it to \"" + aside.string() + "\": " + moveError.message();
        return false;
    }
    log::Error("prefs", "{}; kept it as \"{}\" and started a new queue", error, aside.string());
    error.clear();
    return OpenDb(file.string(), db_, error) == static_cast<int>(OpenFailure::None);
}

bool DurableQueue::isOpen() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return db_ != nullptr;
}

std::string DurableQueue::NewUid() {
    // Append calls this before the lock is taken, so each thread has its own generator.
    static thread_local std::mt19937_64 random{std::random_device{}()};
    // Two 64-bit numbers of 16 hex digits each, plus the terminator.
    char text[33];
    std::snprintf(text, sizeof text, "%016llx%016llx", static_cast<unsigned long long>(random()),
                  static_cast<unsigned long long>(random()));
    return text;
}

std::string DurableQueue::Append(std::string_view kind, std::string_view payload) {
    // The uid is made before writing so it can be returned; the insert ignores the seq of 0.
    // AppendAll takes the lock, which must not already be held here.
    Record record{0, NewUid(), std::string(kind), std::string(payload), NowMs()};
    if (!AppendAll({record})) return {};
    return record.uid;
}

bool DurableQueue::AppendAll(const std::vector<Record>& records) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!db_) return false;
    sqlite3* c = db_->connection.get();
    sqlite::Exec(c, "BEGIN");
    for (const Record& r : records) {
        sqlite::StatementUse use(db_->insert);
        // A given uid is kept, so one already queued breaks the UNIQUE rule and none of the batch
        // is stored.
        use.BindText(1, r.uid.empty() ? NewUid() : r.uid);
        use.BindText(2, r.kind);
        use.BindText(3, r.payload);
        use.BindInt(4, r.createdMs ? r.createdMs : NowMs());
        int code = use.Step();
        if (code != SQLITE_DONE) {
            log::Error("prefs", "\"{}\": cannot append to the queue: {}", db_->file,
                       sqlite::ErrorText(c, code));
            sqlite::Exec(c, "ROLLBACK");
            return false;
        }
    }
    int code = sqlite::Exec(c, "COMMIT");
    if (code != SQLITE_OK) {
        log::Error("prefs", "\"{}\": cannot commit to the queue: {}", db_->file,
                   sqlite::ErrorText(c, code));
        // A failed COMMIT can leave the transaction open, which would make the next BEGIN fail.
        sqlite::Exec(c, "ROLLBACK");
        return false;
    }
    return true;
}

std::vector<DurableQueue::Record> DurableQueue::Front(int limit) const {
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<Record> out;
    if (!db_) return out;
    sqlite::StatementUse use(db_->front);
    // SQLite reads a negative LIMIT as no limit.
    use.BindInt(1, limit);
    while (use.Step() == SQLITE_ROW)
        out.push_back(Record{use.ColumnInt(0), std::string(use.ColumnText(1)),
                             std::string(use.ColumnText(2)), std::string(use.ColumnText(3)),
                             use.ColumnInt(4)});
    return out;
}

bool DurableQueue::Remove(const std::vector<int64_t>& seqs) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!db_) return false;
    sqlite3* c = db_->connection.get();
    sqlite::Exec(c, "BEGIN");
    for (int64_t seq : seqs) {
        sqlite::StatementUse use(db_->remove);
        use.BindInt(1, seq);
        // Deleting a seq that is already gone also ends in SQLITE_DONE, so repeated numbers do no
        // harm.
        if (use.Step() != SQLITE_DONE) {
            sqlite::Exec(c, "ROLLBACK");
            return false;
        }
    }
    return sqlite::Exec(c, "COMMIT") == SQLITE_OK;
}

int64_t DurableQueue::Count() const {
    std::lock_guard<std::mutex> lock(mutex_);
    // A closed queue counts as 0, like an empty one; isOpen tells them apart.
    if (!db_) return 0;
    sqlite::StatementUse use(db_->count);
    return use.Step() == SQLITE_ROW ? use.ColumnInt(0) : 0;
}

}  // namespace engine
