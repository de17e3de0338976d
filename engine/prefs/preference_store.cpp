/*
 * Backs each preference call with a SQL statement compiled when the store is opened. Opening tries
 * the database file first and falls back to an in-memory one, and if that fails too the store has
 * no statements, so reads give defaults and writes do nothing. Reads pass through one typed lookup
 * that yields nothing for an absent, mismatched, unconvertible or failed row, and the getters turn
 * that into the caller's default. Writes share one upsert, and SQLite failures are logged here
 * instead of being returned. The functions at the end choose the store for the current Context:
 * the installed one, or a fallback made on demand.
 */
#include "engine/prefs/preference_store.h"

#include <cmath>
#include <limits>
#include <optional>
#include <utility>

#include "engine/core/context.h"
#include "engine/core/log.h"
#include "engine/prefs/prefs_database.h"
#include "engine/prefs/sqlite_util.h"

namespace engine {
namespace {

constexpr std::string_view kLog = "prefs";
// These tags are stored in the `type` column, so changing one makes rows already written with the
// old tag read as the default.
constexpr std::string_view kIntType = "int";
constexpr std::string_view kFloatType = "float";
constexpr std::string_view kStringType = "string";

constexpr std::string_view kSelectSql = "SELECT type, value FROM prefs WHERE key = ?1";
// Replaces type and value together, so a key set to 1 and then to "x" is left as a single string
// row.
constexpr std::string_view kUpsertSql =
    "INSERT INTO prefs(key, type, value) VALUES(?1, ?2, ?3) "
    "ON CONFLICT(key) DO UPDATE SET type = excluded.type, value = excluded.value";
constexpr std::string_view kSelectAllSql = "SELECT key, type, value FROM prefs ORDER BY key";
constexpr std::string_view kDeleteSql = "DELETE FROM prefs WHERE key = ?1";

// A column of a selected row (the value: 1 when read by key, 2 when listed), converted when its SQL
// type is the one the row's `type` promises and the value fits the C++ type.
std::optional<int32_t> IntValue(const sqlite::StatementUse& row, int column) {
    if (row.ColumnType(column) != SQLITE_INTEGER) return std::nullopt;
    int64_t value = row.ColumnInt(column);
    // Both limits are accepted. A stored 3000000000 exceeds 2147483647, so it reads as absent
    // instead of wrapping to a negative number.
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
    return static_cast<float>(value);
}

std::optional<std::string> StringValue(const sqlite::StatementUse& row, int column) {
    if (row.ColumnType(column) != SQLITE_TEXT) return std::nullopt;
    // Copied because SQLite's text buffer belongs to the statement and does not outlast its next
    // step or reset.
    return std::string(row.ColumnText(column));
}

}  // namespace

// The connection with its statements compiled once; each call only binds and steps.
class PreferenceStore::Statements {
public:
    // Takes over the connection even on failure: the first statement that does not compile
    // discards the half-built object, which closes the connection with it. `where` is used only in
    // log messages.
    static std::unique_ptr<Statements> Prepare(sqlite::Connection db, std::string where) {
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

    // The stored value under `key` when its `type` column is `type` and
    // `convert` accepts its SQL value; nothing otherwise.
    template <typename Convert>
    auto Read(std::string_view key, std::string_view type, Convert convert)
        -> decltype(convert(std::declval<const sqlite::StatementUse&>(), 1)) {
        sqlite::StatementUse use(select_);
        int code = use.BindText(1, key);
        if (code == SQLITE_OK) code = use.Step();
        // A row with another type tag falls through with the code still SQLITE_ROW, so it yields
        // nothing without being logged. A failed bind keeps its error code, skips the step and is
        // logged below.
        if (code == SQLITE_ROW && use.ColumnText(0) == type) return convert(use, 1);
        if (code != SQLITE_ROW && code != SQLITE_DONE) ReportFailure("read", key, code);
        return std::nullopt;
    }

    // Looks only for the row and ignores its type and value, so a key can exist here while every
    // getter returns its default, as with an "int" row holding 3000000000.
    bool Has(std::string_view key) {
        sqlite::StatementUse use(select_);
        int code = use.BindText(1, key);
        if (code == SQLITE_OK) code = use.Step();
        if (code != SQLITE_ROW && code != SQLITE_DONE) ReportFailure("look up", key, code);
        return code == SQLITE_ROW;
    }

    // `bindValue` binds parameter 3 and returns the SQLite result code.
    template <typename BindValue>
    void Write(std::string_view key, std::string_view type, BindValue bindValue) {
        sqlite::StatementUse use(upsert_);
        int code = use.BindText(1, key);
        if (code == SQLITE_OK) code = use.BindText(2, type);
        if (code == SQLITE_OK) code = bindValue(use);
        if (code == SQLITE_OK) code = use.Step();
        // An upsert returns no rows, so SQLITE_DONE is the only success. A failed bind arrives
        // here too, with the later steps skipped.
        if (code != SQLITE_DONE) ReportFailure("write", key, code);
    }

    std::vector<Entry> All() {
        std::vector<Entry> out;
        sqlite::StatementUse use(selectAll_);
        int code;
        while ((code = use.Step()) == SQLITE_ROW) {
            std::string key(use.ColumnText(0));
            const std::string_view type = use.ColumnText(1);
            // The value is column 2 here because this query also selects the key. Rows with an
            // unknown tag match no branch and are left out.
            if (type == kIntType) {
                if (auto v = IntValue(use, 2)) out.push_back({std::move(key), *v});
            } else if (type == kFloatType) {
                if (auto v = FloatValue(use, 2)) out.push_back({std::move(key), *v});
            } else if (type == kStringType) {
                if (auto v = StringValue(use, 2)) out.push_back({std::move(key), std::move(*v)});
            }
        }
        // The rows gathered before a failure are still returned, so a logged error can come with a
        // partial list.
        if (code != SQLITE_DONE) ReportFailure("list", "*", code);
        return out;
    }

    void Delete(std::string_view key) {
        sqlite::StatementUse use(delete_);
        int code = use.BindText(1, key);
        if (code == SQLITE_OK) code = use.Step();
        if (code != SQLITE_DONE) ReportFailure("delete", key, code);
    }

    void Checkpoint() {
        // TRUNCATE mode copies the whole log into the main file and then cuts the log to zero
        // bytes. It can fail as busy while another connection is using the database; the log then
        // keeps its data.
        int code = sqlite3_wal_checkpoint_v2(db_.get(), nullptr, SQLITE_CHECKPOINT_TRUNCATE,
                                             nullptr, nullptr);
        if (code != SQLITE_OK) {
            log::Error(kLog, "cannot save {}: {}", where_, sqlite::ErrorText(db_.get(), code));
        }
    }

private:
    explicit Statements(sqlite::Connection db) : db_(std::move(db)) {}

    void ReportFailure(std::string_view action, std::string_view key, int code) const {
        log::Error(kLog, "cannot {} key '{}' in {}: {}", action, key, where_,
                   sqlite::ErrorText(db_.get(), code));
    }

    // Declared first so the statements are finalized before the connection closes.
    sqlite::Connection db_;
    sqlite::Statement select_;
    sqlite::Statement upsert_;
    sqlite::Statement delete_;
    sqlite::Statement selectAll_;
    std::string where_;
};

PreferenceStore::PreferenceStore(std::unique_ptr<Statements> statements, std::filesystem::path path)
    : statements_(std::move(statements)), path_(std::move(path)) {}

// Defined here because deleting the `Statements` pointer needs the complete class, which the
// header only declares.
PreferenceStore::~PreferenceStore() = default;

std::unique_ptr<PreferenceStore> PreferenceStore::Open(const std::filesystem::path& dataDir) {
    if (sqlite::Connection db = prefs_database::OpenFile(dataDir)) {
        std::filesystem::path file = dataDir / kFileName;
        if (auto statements = Statements::Prepare(std::move(db), file.string())) {
            return std::unique_ptr<PreferenceStore>(
                new PreferenceStore(std::move(statements), std::move(file)));
        }
    }
    // Reached when either the file or its statements could not be prepared. The store made here
    // has an empty path, which is what makes isPersistent() false.
    return InMemory();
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

int32_t PreferenceStore::GetInt(std::string_view key, int32_t defaultValue) const {
    if (!statements_) return defaultValue;
    return statements_->Read(key, kIntType, IntValue).value_or(defaultValue);
}

float PreferenceStore::GetFloat(std::string_view key, float defaultValue) const {
    if (!statements_) return defaultValue;
    return statements_->Read(key, kFloatType, FloatValue).value_or(defaultValue);
}

std::string PreferenceStore::GetString(std::string_view key, std::string_view defaultValue) const {
    if (!statements_) return std::string(defaultValue);
    std::optional<std::string> value = statements_->Read(key, kStringType, StringValue);
    // value_or cannot be used as in the numeric getters, since a string_view converts to
    // std::string only explicitly.
    return value ? std::move(*value) : std::string(defaultValue);
}

void PreferenceStore::SetInt(std::string_view key, int32_t value) {
    if (!statements_) return;
    statements_->Write(key, kIntType,
                       [value](sqlite::StatementUse& use) { return use.BindInt(3, value); });
}

void PreferenceStore::SetFloat(std::string_view key, float value) {
    if (!statements_) return;
    // SQLite would bind NaN as NULL, which would overwrite the old value with one that FloatValue
    // rejects.
    if (std::isnan(value)) {
        log::Error(kLog, "refusing to store NaN under key '{}'; kept the previous value", key);
        return;
    }
    statements_->Write(key, kFloatType, [value](sqlite::StatementUse& use) {
        // Widening to double is exact, so the same float comes back. The `value` column has no
        // declared type, so 2.0 stays REAL, as FloatValue requires.
        return use.BindDouble(3, static_cast<double>(value));
    });
}

void PreferenceStore::SetString(std::string_view key, std::string_view value) {
    if (!statements_) return;
    statements_->Write(key, kStringType,
                       [value](sqlite::StatementUse& use) { return use.BindText(3, value); });
}

bool PreferenceStore::HasKey(std::string_view key) const {
    return statements_ && statements_->Has(key);
}

void PreferenceStore::DeleteKey(std::string_view key) {
    if (statements_) statements_->Delete(key);
}

std::vector<PreferenceStore::Entry> PreferenceStore::Entries() const {
    if (!statements_) return {};
    return statements_->All();
}

void PreferenceStore::Save() {
    // An in-memory store has no main file to fold a log into, so saving it does nothing.
    if (statements_ && isPersistent()) statements_->Checkpoint();
}

}  // namespace engine

namespace engine::prefs {
namespace {

// The installed store and the stand-in used while none is.
struct Installed {
    PreferenceStore* store = nullptr;
    std::unique_ptr<PreferenceStore> fallback;
};

// Looked up on every call, so the result follows whichever Context is current.
Installed& State() { return Context::Current().Get<Installed>(); }

}  // namespace

void Install(PreferenceStore* store) { State().store = store; }

PreferenceStore& Current() {
    Installed& state = State();
    // An installed store takes precedence, but an existing fallback is kept. Uninstalling
    // therefore brings back the same fallback with the values set in it earlier.
    if (state.store) return *state.store;
    if (!state.fallback) {
        log::Warning(kLog,
                     "no preference store installed; using in-memory preferences, nothing will "
                     "be saved");
        state.fallback = PreferenceStore::InMemory();
    }
    return *state.fallback;
}

}  // namespace engine::prefs
