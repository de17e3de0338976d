/*
 * Answers each read of a key from changes held in memory first, and from compiled SQLite
 * statements when none is held. Every setter and delete funnels into one private Write, which
 * sends the change to the database, or parks it in pending_ when the file refuses it or older
 * changes are still waiting; inside WriteTogether it goes to together_ until the outermost call
 * ends. pending_ is emptied only after one transaction has dealt with all of it. statements_ may
 * be null and is checked before use, and an empty path_ marks a store that does not save to a
 * file. The last part hands out one store per context, with an in-memory fallback.
 */
#include "engine/prefs/preference_store.h"

#include <fmt/format.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <optional>
#include <utility>

#include "engine/core/context.h"
#include "engine/core/log.h"
#include "engine/prefs/folder_lock.h"
#include "engine/prefs/prefs_database.h"
#include "engine/prefs/sqlite_util.h"

namespace engine {
namespace {

constexpr std::string_view kLog = "prefs";
// These names are stored in the `type` column and compared on every read, so changing one makes
// the rows already saved under it read as defaults.
constexpr std::string_view kIntType = "int";
constexpr std::string_view kFloatType = "float";
constexpr std::string_view kStringType = "string";

// Column 0 is the type and column 1 the value; Read and ReadNumber rely on that order.
constexpr std::string_view kSelectSql = "SELECT type, value FROM prefs WHERE key = ?1";
// A conflict replaces type and value together, so a key can change from int to string without
// leaving a mismatched row.
constexpr std::string_view kUpsertSql =
    "INSERT INTO prefs(key, type, value) VALUES(?1, ?2, ?3) "
    "ON CONFLICT(key) DO UPDATE SET type = excluded.type, value = excluded.value";
// The key comes first here, so type and value sit one column further right than in kSelectSql.
constexpr std::string_view kSelectAllSql = "SELECT key, type, value FROM prefs ORDER BY key";
constexpr std::string_view kDeleteSql = "DELETE FROM prefs WHERE key = ?1";

// A column of a selected row (the value: 1 when read by key, 2 when listed), converted when its SQL
// type is the one the row's `type` promises and the value fits the C++ type.
std::optional<int32_t> IntValue(const sqlite::StatementUse& row, int column) {
    if (row.ColumnType(column) != SQLITE_INTEGER) return std::nullopt;
    int64_t value = row.ColumnInt(column);
    // SQLite integers have 64 bits. 2147483647 passes, while 3000000000 gives nothing and so reads
    // as the default instead of wrapping to a negative number.
    if (value < std::numeric_limits<int32_t>::min() ||
        value > std::numeric_limits<int32_t>::max()) {
        return std::nullopt;
    }
    return static_cast<int32_t>(value);
}

std::optional<float> FloatValue(const sqlite::StatementUse& row, int column) {
    if (row.ColumnType(column) != SQLITE_FLOAT) return std::nullopt;
    double value = row.ColumnDouble(column);
    // A hand-edited double beyond float range has no float to read as.
    if (std::isfinite(value) && std::abs(value) > std::numeric_limits<float>::max()) {
        return std::nullopt;
    }
    // Infinity passes the range check above and stays infinity; a finite 1e39 does not get here,
    // because converting it to float would be undefined behaviour.
    return static_cast<float>(value);
}

std::optional<std::string> StringValue(const sqlite::StatementUse& row, int column) {
    if (row.ColumnType(column) != SQLITE_TEXT) return std::nullopt;
    return std::string(row.ColumnText(column));
}

// Text that is a number and nothing else ("12", " 12.5 ", "1e2"); NaN is none.
std::optional<double> ParseNumber(std::string_view text) {
    // strtod needs a terminated string, which a string_view does not promise.
    std::string copy(text);
    const char* begin = copy.c_str();
    char* end = nullptr;
    errno = 0;
    const double value = std::strtod(begin, &end);
    // No character was consumed, as with "" or "abc". strtod skips leading blanks itself; the loop
    // below does the same for trailing ones.
    if (end == begin) return std::nullopt;
    while (*end == ' ' || *end == '\t' || *end == '\n' || *end == '\r') ++end;
    // Anything left over rejects the whole text: "12 " ends at the terminator and gives 12,
    // "12abc" stops at 'a' and gives nothing.
    if (*end != '\0' || std::isnan(value)) return std::nullopt;
    return value;
}

std::string Shown(std::string_view text) {
    constexpr size_t kMax = 40;
    std::string shown(text.substr(0, kMax));
    for (char& c : shown)
        if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) >= 0x7f) c = '?';
    return "'" + shown + (text.size() > kMax ? "...'" : "'");
}

// ROW and DONE are the normal outcomes of a step, so a missing key (DONE) is not a failure.
bool Failed(int code) { return code != SQLITE_OK && code != SQLITE_DONE && code != SQLITE_ROW; }

}  // namespace

// The connection with its statements compiled once; each call only binds and
// steps, and returns the SQLite result code for the store to judge.
class PreferenceStore::Statements {
public:
    // Takes over the connection and compiles all four statements, or returns null after logging
    // the first that fails; the half-built object then closes the connection on its way out.
    // Callers treat null like a database that did not open.
    static std::unique_ptr<Statements> Prepare(sqlite::Connection db, std::string where) {
        // The constructor is private, so std::make_unique could not call it.
        auto statements = std::unique_ptr<Statements>(new Statements(std::move(db)));
        statements->where_ = std::move(where);
        sqlite3* handle = statements->db_.get();
        for (auto [sql, stmt] : {std::pair{kSelectSql, &statements->select_},
                                 std::pair{kUpsertSql, &statements->upsert_},
                                 std::pair{kDeleteSql, &statements->delete_},
                                 std::pair{kSelectAllSql, &statements->selectAll_}}) {
            int code = sqlite::Prepare(handle, sql, *stmt);
            if (code != SQLITE_OK) {
                log::Error(kLog, "cannot prepare statements for {}: {}", statements->where_,
                           sqlite::ErrorText(handle, code));
                return nullptr;
            }
        }
        return statements;
    }

    const std::string& where() const { return where_; }
    std::string ErrorText(int code) const { return sqlite::ErrorText(db_.get(), code); }

    // The stored value under `key` when its `type` column is `type` and
    // `convert` accepts its SQL value; nothing otherwise.
    template <typename Convert>
    auto Read(std::string_view key, std::string_view type, Convert convert, int& code)
        -> decltype(convert(std::declval<const sqlite::StatementUse&>(), 1)) {
        sqlite::StatementUse use(select_);
        code = use.BindText(1, key);
        if (code == SQLITE_OK) code = use.Step();
        // A row of another type gives nothing but leaves `code` at SQLITE_ROW, so the getters
        // return their default without reporting an outage.
        if (code == SQLITE_ROW && use.ColumnText(0) == type) return convert(use, 1);
        return std::nullopt;
    }

    // Ignores the `type` column and goes by what SQLite really holds, so a row whose type and
    // value disagree can still be understood. `code` tells an absent key (DONE) from a failed
    // read; both return an empty Number.
    Number ReadNumber(std::string_view key, int& code) {
        Number out;
        sqlite::StatementUse use(select_);
        code = use.BindText(1, key);
        if (code == SQLITE_OK) code = use.Step();
        if (code != SQLITE_ROW) return out;
        out.present = true;
        switch (use.ColumnType(1)) {
            case SQLITE_INTEGER: {
                const int64_t v = use.ColumnInt(1);
                out.value = static_cast<double>(v);
                // 3000000000 is a number but not an int here: value is 3e9 and isInt stays false.
                out.isInt = v >= std::numeric_limits<int32_t>::min() &&
                            v <= std::numeric_limits<int32_t>::max();
                // Made from the integer, not from out.value, since a double rounds some integers
                // beyond 2^53.
                out.shown = std::to_string(v);
                break;
            }
            case SQLITE_FLOAT:
                out.value = use.ColumnDouble(1);
                out.shown = fmt::format("{}", *out.value);
                break;
            case SQLITE_TEXT:
            case SQLITE_BLOB:
                out.value = ParseNumber(use.ColumnText(1));
                out.shown = Shown(use.ColumnText(1));
                break;
            // A NULL value still counts as present, with no number to offer.
            default:
                out.shown = "NULL";
        }
        return out;
    }

    // Looks only for a row, so it is true even for a row that the typed getters would refuse.
    bool Has(std::string_view key, int& code) {
        sqlite::StatementUse use(select_);
        code = use.BindText(1, key);
        if (code == SQLITE_OK) code = use.Step();
        return code == SQLITE_ROW;
    }

    // Each bind runs only if the one before succeeded, so the first error skips the rest and is
    // what the caller gets. Success is SQLITE_DONE, not SQLITE_OK.
    int Write(std::string_view key, const Value& value) {
        sqlite::StatementUse use(upsert_);
        int code = use.BindText(1, key);
        if (const auto* i = std::get_if<int32_t>(&value)) {
            if (code == SQLITE_OK) code = use.BindText(2, kIntType);
            if (code == SQLITE_OK) code = use.BindInt(3, *i);
        } else if (const auto* f = std::get_if<float>(&value)) {
            if (code == SQLITE_OK) code = use.BindText(2, kFloatType);
            // Every float is exact as a double, so reading it back and narrowing it gives the same
            // float.
            if (code == SQLITE_OK) code = use.BindDouble(3, static_cast<double>(*f));
        } else {
            if (code == SQLITE_OK) code = use.BindText(2, kStringType);
            if (code == SQLITE_OK) code = use.BindText(3, std::get<std::string>(value));
        }
        if (code == SQLITE_OK) code = use.Step();
        return code;
    }

    // Deleting a key that is not there also ends in SQLITE_DONE and counts as success.
    int Delete(std::string_view key) {
        sqlite::StatementUse use(delete_);
        int code = use.BindText(1, key);
        if (code == SQLITE_OK) code = use.Step();
        return code;
    }

    std::vector<Entry> All(int& code) {
        std::vector<Entry> out;
        sqlite::StatementUse use(selectAll_);
        // The loop ends with DONE after the last row or with an error code; after an error the
        // entries read so far are still returned, and the caller must look at `code`.
        while ((code = use.Step()) == SQLITE_ROW) {
            std::string key(use.ColumnText(0));
            const std::string_view type = use.ColumnText(1);
            if (type == kIntType) {
                // A row whose value does not convert is skipped, and so is one with an unknown
                // type name.
                if (auto v = IntValue(use, 2)) out.push_back({std::move(key), *v});
            } else if (type == kFloatType) {
                if (auto v = FloatValue(use, 2)) out.push_back({std::move(key), *v});
            } else if (type == kStringType) {
                if (auto v = StringValue(use, 2)) out.push_back({std::move(key), std::move(*v)});
            }
        }
        return out;
    }

    // Writes every change in one transaction. With `keepStored`, a key the
    // file already holds is left as stored and counted in `kept`.
    int WriteAll(const std::map<std::string, Pending, std::less<>>& changes, bool keepStored,
                 size_t& kept) {
        kept = 0;
        // IMMEDIATE takes the write lock up front, so a lock held elsewhere shows before any
        // change is made, and no other connection can write between the Has check and the Write
        // below.
        int code = sqlite::Exec(db_.get(), "BEGIN IMMEDIATE");
        for (auto it = changes.begin(); code == SQLITE_OK && it != changes.end(); ++it) {
            const auto& [key, change] = *it;
            if (keepStored) {
                const bool stored = Has(key, code);
                if (Failed(code)) break;
                // Has leaves ROW or DONE in `code`; the loop goes on only while it is SQLITE_OK.
                code = SQLITE_OK;
                // A waiting delete is skipped here as well, so the stored row survives it.
                if (stored) {
                    ++kept;
                    continue;
                }
            }
            code = change ? Write(key, *change) : Delete(key);
            // A finished step reports DONE; turned into OK, it lets the loop continue and the
            // COMMIT run.
            if (code == SQLITE_DONE) code = SQLITE_OK;
        }
        if (code == SQLITE_OK) code = sqlite::Exec(db_.get(), "COMMIT");
        // A COMMIT refused as busy leaves the transaction open, and the next BEGIN on this
        // connection would then fail. When BEGIN itself failed there is nothing to roll back; that
        // error is ignored and the first code is returned.
        if (code != SQLITE_OK) sqlite::Exec(db_.get(), "ROLLBACK");
        return code;
    }

    void Checkpoint() {
        // TRUNCATE copies the whole log into the main file and then cuts the log to zero bytes. If
        // it fails, the committed changes are still in the log, so logging is enough.
        int code = sqlite3_wal_checkpoint_v2(db_.get(), nullptr, SQLITE_CHECKPOINT_TRUNCATE,
                                             nullptr, nullptr);
        if (code != SQLITE_OK) {
            log::Error(kLog, "cannot save {}: {}", where_, sqlite::ErrorText(db_.get(), code));
        }
    }

private:
    explicit Statements(sqlite::Connection db) : db_(std::move(db)) {}

    // Declared first so the statements are finalized before the connection closes.
    sqlite::Connection db_;
    sqlite::Statement select_;
    sqlite::Statement upsert_;
    sqlite::Statement delete_;
    sqlite::Statement selectAll_;
    // Names the database in log messages only; it can carry a note such as "(read only)" and is
    // not a path to open.
    std::string where_;
};

namespace {

// Reads a held change the way a row would be read: a deleted key and a value of another type both
// give nothing, so the getter falls back to its default.
template <typename T>
std::optional<T> PendingAs(const std::optional<std::variant<int32_t, float, std::string>>& change) {
    if (!change) return std::nullopt;
    if (const T* v = std::get_if<T>(&*change)) return *v;
    return std::nullopt;
}

}  // namespace

// `statements` may be null when no database could be opened; an empty `path` means that there is
// no file to save to or retry.
PreferenceStore::PreferenceStore(std::unique_ptr<Statements> statements, std::filesystem::path path)
    : statements_(std::move(statements)), path_(std::move(path)) {}

// Defined here because unique_ptr needs the complete Statements type to destroy it, and the header
// only declares it.
PreferenceStore::~PreferenceStore() = default;

std::unique_ptr<PreferenceStore> PreferenceStore::Open(const std::filesystem::path& dataDir) {
    if (dataDir.empty()) {
        prefs_database::OpenFile(dataDir);  // logs that there is no folder
        return InMemory();
    }
    std::error_code ec;
    // The error_code overload keeps a failure from throwing. The folder has to exist before the
    // lock is taken, as the lock file lies inside it.
    std::filesystem::create_directories(dataDir, ec);
    auto lock =
        std::make_shared<prefs_database::FolderLock>(prefs_database::FolderLock::Take(dataDir));
    std::filesystem::path file = dataDir / kFileName;

    // Only Taken leads to the read-only store. Unchecked goes on like Held, so a lock file that
    // cannot be made does not by itself stop the store from using its file.
    if (lock->state() == prefs_database::FolderLock::State::Taken) {
        log::Error(kLog,
                   "another copy of the game is using {} (it holds {}); this run reads the saved "
                   "progress and keeps its own changes in memory, they will not be saved",
                   dataDir.string(), lock->file().string());
        std::unique_ptr<Statements> statements;
        if (sqlite::Connection db = prefs_database::OpenReadOnly(dataDir))
            statements = Statements::Prepare(std::move(db), file.string() + " (read only)");
        // The empty path keeps waitingForDisk and isPersistent false, so RetryIfDue and Save leave
        // the file alone; sharedFolder_ stops Write from trying it.
        auto store =
            std::unique_ptr<PreferenceStore>(new PreferenceStore(std::move(statements), {}));
        store->sharedFolder_ = true;
        return store;
    }

    std::unique_ptr<Statements> statements;
    if (sqlite::Connection db = prefs_database::OpenFile(dataDir))
        statements = Statements::Prepare(std::move(db), file.string());
    auto store = std::unique_ptr<PreferenceStore>(new PreferenceStore(std::move(statements), file));
    store->dataDir_ = dataDir;
    // The member is a shared_ptr<void>, which still runs FolderLock's destructor, so the header
    // need not know that type.
    store->folderLock_ = std::move(lock);
    // Opened or not, the file is where this store saves; RetryIfDue keeps trying it.
    store->outageReported_ = !store->statements_;
    return store;
}

std::unique_ptr<PreferenceStore> PreferenceStore::InMemory() {
    std::unique_ptr<Statements> statements;
    if (sqlite::Connection db = prefs_database::OpenMemory()) {
        statements = Statements::Prepare(std::move(db), "in-memory preferences");
    }
    // Without even an in-memory database every call falls back to defaults,
    // which still lets the game run.
    if (!statements) log::Error(kLog, "cannot create in-memory preferences; values are not kept");
    return std::unique_ptr<PreferenceStore>(new PreferenceStore(std::move(statements), {}));
}

// together_ is searched first because its writes are newer than those in pending_. A null result
// and a pointer to an empty Pending differ: null sends the reader on to the database, while an
// empty Pending says that the key was deleted.
const PreferenceStore::Pending* PreferenceStore::FindPending(std::string_view key) const {
    if (auto it = together_.find(key); it != together_.end()) return &it->second;
    auto it = pending_.find(key);
    return it == pending_.end() ? nullptr : &it->second;
}

// Const because the const getters report through it, which is why outageReported_ is mutable. The
// flag is cleared by the next successful write, so a later outage is logged again.
void PreferenceStore::ReportOutage(std::string_view action, std::string_view key,
                                   const std::string& why) const {
    if (outageReported_) return;
    outageReported_ = true;
    // Without a file there is nothing to recover, so the message leaves out the waiting note.
    if (path_.empty()) {
        log::Error(kLog, "cannot {} key '{}' in {}: {}", action, key,
                   statements_ ? statements_->where() : "preferences", why);
        return;
    }
    log::Error(kLog, "cannot {} key '{}' in {}: {}; {}", action, key, path_.string(), why,
               prefs_database::kWaitingNote);
}

bool PreferenceStore::waitingForDisk() const {
    return !path_.empty() && (!statements_ || !pending_.empty());
}

int32_t PreferenceStore::GetInt(std::string_view key, int32_t defaultValue) const {
    // A held change decides alone, even when its type does not fit: with int 50 in the file and a
    // string waiting under the same key, GetInt returns the default and not the outdated 50.
    if (const Pending* change = FindPending(key))
        return PendingAs<int32_t>(*change).value_or(defaultValue);
    if (!statements_) return defaultValue;
    int code = SQLITE_OK;
    auto value = statements_->Read(key, kIntType, IntValue, code);
    if (Failed(code)) ReportOutage("read", key, statements_->ErrorText(code));
    return value.value_or(defaultValue);
}

float PreferenceStore::GetFloat(std::string_view key, float defaultValue) const {
    if (const Pending* change = FindPending(key))
        return PendingAs<float>(*change).value_or(defaultValue);
    if (!statements_) return defaultValue;
    int code = SQLITE_OK;
    auto value = statements_->Read(key, kFloatType, FloatValue, code);
    if (Failed(code)) ReportOutage("read", key, statements_->ErrorText(code));
    return value.value_or(defaultValue);
}

std::string PreferenceStore::GetString(std::string_view key, std::string_view defaultValue) const {
    if (const Pending* change = FindPending(key)) {
        auto value = PendingAs<std::string>(*change);
        return value ? std::move(*value) : std::string(defaultValue);
    }
    if (!statements_) return std::string(defaultValue);
    int code = SQLITE_OK;
    std::optional<std::string> value = statements_->Read(key, kStringType, StringValue, code);
    if (Failed(code)) ReportOutage("read", key, statements_->ErrorText(code));
    return value ? std::move(*value) : std::string(defaultValue);
}

// Builds for a held change the same picture that ReadNumber builds for a row, so both must be
// changed together.
PreferenceStore::Number PreferenceStore::GetNumber(std::string_view key) const {
    if (const Pending* change = FindPending(key)) {
        Number out;
        // A waiting delete reads as absent, although the file may still hold the row.
        if (!*change) return out;
        out.present = true;
        if (const auto* i = std::get_if<int32_t>(&**change)) {
            out.isInt = true;
            out.value = *i;
            out.shown = std::to_string(*i);
        } else if (const auto* f = std::get_if<float>(&**change)) {
            out.value = *f;
            // Formatted as a float, so 0.1f shows as "0.1" while `value` holds the widened
            // 0.10000000149011612. Once read from the file as a double, it shows the longer
            // digits.
            out.shown = fmt::format("{}", *f);
        } else {
            out.value = ParseNumber(std::get<std::string>(**change));
            out.shown = Shown(std::get<std::string>(**change));
        }
        return out;
    }
    if (!statements_) return {};
    int code = SQLITE_OK;
    Number number = statements_->ReadNumber(key, code);
    if (Failed(code)) ReportOutage("read", key, statements_->ErrorText(code));
    return number;
}

void PreferenceStore::Write(std::string_view key, Pending change) {
    // Inside WriteTogether nothing reaches the database yet; the outermost call hands over the
    // whole batch.
    if (togetherDepth_ > 0) {
        together_.insert_or_assign(std::string(key), std::move(change));
        return;
    }
    // While changes wait for the file, newer ones wait behind them, and each
    // write tries the file again with all of them.
    if (statements_ && pending_.empty() && !sharedFolder_) {
        // Run outside an explicit transaction, the statement commits by itself.
        const int code = change ? statements_->Write(key, *change) : statements_->Delete(key);
        if (!Failed(code)) {
            outageReported_ = false;
            return;
        }
        ReportOutage(change ? "write" : "delete", key, statements_->ErrorText(code));
        pending_.insert_or_assign(std::string(key), std::move(change));
        return;
    }
    // One entry per key, holding the newest change: three waiting writes to one key count as one
    // in unsavedCount.
    pending_.insert_or_assign(std::string(key), std::move(change));
    // The result can be ignored, since a refused batch simply stays in pending_.
    if (statements_ && !sharedFolder_) WritePending();
}

void PreferenceStore::WriteTogether(const std::function<void()>& writes) {
    ++togetherDepth_;
    writes();
    // Only the outermost call goes on. With one call nested in another the depth falls from 2 to 1
    // and the inner one returns, leaving its writes in together_ for the outer one to commit.
    if (--togetherDepth_ > 0 || together_.empty()) return;
    // Copied because together_ is cleared before the name is needed for the report.
    const std::string first = together_.begin()->first;
    // Joining the batch to changes that already wait puts all of them in one transaction, and the
    // newer value wins for a key found in both.
    for (auto& [key, change] : together_) pending_.insert_or_assign(key, std::move(change));
    together_.clear();
    if (!statements_ || sharedFolder_) return;
    const bool hadOutage = outageReported_;
    if (!WritePending() && !hadOutage) ReportOutage("write", first, "the file refused the change");
}

void PreferenceStore::SetInt(std::string_view key, int32_t value) { Write(key, Value(value)); }

void PreferenceStore::SetFloat(std::string_view key, float value) {
    // SQLite turns a bound NaN into NULL, which would replace the good value with a row that reads
    // as the default.
    if (std::isnan(value)) {
        log::Error(kLog, "refusing to store NaN under key '{}'; kept the previous value", key);
        return;
    }
    Write(key, Value(value));
}

void PreferenceStore::SetString(std::string_view key, std::string_view value) {
    Write(key, Value(std::string(value)));
}

bool PreferenceStore::HasKey(std::string_view key) const {
    // has_value is false for a waiting delete, so the key is gone at once, even while its row is
    // still in the file.
    if (const Pending* change = FindPending(key)) return change->has_value();
    if (!statements_) return false;
    int code = SQLITE_OK;
    const bool has = statements_->Has(key, code);
    if (Failed(code)) ReportOutage("look up", key, statements_->ErrorText(code));
    return has;
}

// An empty Pending stands for a deletion, so deletes queue, retry and join transactions exactly
// like writes.
void PreferenceStore::DeleteKey(std::string_view key) { Write(key, Pending()); }

std::vector<PreferenceStore::Entry> PreferenceStore::Entries() const {
    std::vector<Entry> out;
    int code = SQLITE_OK;
    if (statements_) out = statements_->All(code);
    if (statements_ && Failed(code)) ReportOutage("list", "*", statements_->ErrorText(code));
    if (pending_.empty()) return out;
    // Drops each row that has a waiting change, whether replaced or deleted; the loop below adds
    // back only the replacements. With a=1 and b=2 in the file, b deleted and c=3 waiting, the
    // result is a=1, c=3.
    std::erase_if(out, [this](const Entry& e) { return pending_.count(e.key) > 0; });
    for (const auto& [key, change] : pending_)
        if (change) out.push_back({key, *change});
    // The added entries land at the end, so the order the query gave has to be restored.
    std::sort(out.begin(), out.end(), [](const Entry& a, const Entry& b) { return a.key < b.key; });
    return out;
}

// Needs statements_ to be null and works on a local one, installing it only after the waiting
// changes are committed. Any failure before that leaves pending_ whole, so the next try starts
// over.
bool PreferenceStore::Reopen() {
    // Reporting is off because this runs again at every retry while the file stays unusable.
    sqlite::Connection db = prefs_database::OpenFile(dataDir_, /*report=*/false);
    if (!db) return false;
    auto statements = Statements::Prepare(std::move(db), path_.string());
    if (!statements) return false;
    // This run started from defaults: whatever the file holds is the player's.
    size_t kept = 0;
    // With coins=10 and level=2 waiting and coins=500 in the file, level is written and coins
    // stays 500: one saved, one kept.
    const int code = statements->WriteAll(pending_, /*keepStored=*/true, kept);
    if (code != SQLITE_OK) return false;
    statements_ = std::move(statements);
    log::Info(kLog,
              "opened {} at last: saved {} change(s) made meanwhile; {} key(s) the file "
              "already held keep their stored value",
              path_.string(), pending_.size() - kept, kept);
    // The changes that gave way to stored values are dropped as well, so in that example
    // GetInt("coins") moves from 10 to 500 here. The log line above needs the size before this.
    pending_.clear();
    outageReported_ = false;
    return true;
}

// Needs statements_ to be set. Unlike Reopen it overwrites stored values, because this connection
// was already in use and the waiting changes are newer. On failure nothing is cleared and nothing
// is logged.
bool PreferenceStore::WritePending() {
    size_t kept = 0;
    const int code = statements_->WriteAll(pending_, /*keepStored=*/false, kept);
    if (code != SQLITE_OK) return false;
    if (outageReported_ && !path_.empty())
        log::Info(kLog, "{} takes writes again: saved {} change(s) kept in memory", path_.string(),
                  pending_.size());
    pending_.clear();
    outageReported_ = false;
    return true;
}

bool PreferenceStore::RetryDisk() {
    if (sharedFolder_ || !waitingForDisk()) return true;
    // An open database only needs the waiting changes written; without one the file has to be
    // opened first.
    return statements_ ? WritePending() : Reopen();
}

void PreferenceStore::RetryIfDue(double now) {
    if (!waitingForDisk() || now - lastTry_ < kRetrySeconds) return;
    // Set before the try, so a failed one also waits the full interval: after a try at 12.0 the
    // next is due at 17.0. Tries made by Write and Save do not move it.
    lastTry_ = now;
    RetryDisk();
}

void PreferenceStore::Save() {
    RetryDisk();
    // isPersistent is false while changes still wait, so a failed retry skips the checkpoint.
    if (statements_ && isPersistent()) statements_->Checkpoint();
}

}  // namespace engine

namespace engine::prefs {
namespace {

// The installed store and the stand-in used while none is.
struct Installed {
    // Not owned; null while no store is installed.
    PreferenceStore* store = nullptr;
    // Owned, and kept once made: installing a store and removing it again brings back the same
    // fallback with its values.
    std::unique_ptr<PreferenceStore> fallback;
};

Installed& State() { return Context::Current().Get<Installed>(); }

}  // namespace

// Values already written to the fallback are not carried over to the new store.
void Install(PreferenceStore* store) { State().store = store; }

PreferenceStore& Current() {
    Installed& state = State();
    if (state.store) return *state.store;
    // The warning appears only when the fallback is created, so later calls in the same context
    // stay quiet.
    if (!state.fallback) {
        log::Warning(kLog,
                     "no preference store installed; using in-memory preferences, nothing will "
                     "be saved");
        state.fallback = PreferenceStore::InMemory();
    }
    return *state.fallback;
}

}  // namespace engine::prefs
