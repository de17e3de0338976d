#include "engine/prefs/preference_store.h"

#include <fmt/format.h>

#include <cmath>
#include <limits>
#include <map>
#include <optional>
#include <type_traits>
#include <utility>

#include "engine/core/context.h"
#include "engine/core/log.h"
#include "engine/prefs/prefs_database.h"
#include "engine/prefs/sqlite_util.h"

namespace engine {
namespace {

constexpr std::string_view kLog = "prefs";
constexpr std::string_view kIntType = "int";
constexpr std::string_view kFloatType = "float";
constexpr std::string_view kStringType = "string";

constexpr std::string_view kSelectSql = "SELECT type, value FROM prefs WHERE key = ?1";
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
    return std::string(row.ColumnText(column));
}

}  // namespace

// The connection with its statements compiled once; each call only binds and steps.
class PreferenceStore::Statements {
public:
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
        if (code == SQLITE_ROW && use.ColumnText(0) == type) return convert(use, 1);
        if (code != SQLITE_ROW && code != SQLITE_DONE) ReportFailure("read", key, code);
        return std::nullopt;
    }

    bool Has(std::string_view key) {
        sqlite::StatementUse use(select_);
        int code = use.BindText(1, key);
        if (code == SQLITE_OK) code = use.Step();
        if (code != SQLITE_ROW && code != SQLITE_DONE) ReportFailure("look up", key, code);
        return code == SQLITE_ROW;
    }

    // Stores `value` under `key` (a delete when it is empty); the SQLite
    // error text when the file refused it, empty when it took it.
    std::string Write(std::string_view key, const std::optional<Value>& value) {
        if (!value) {
            sqlite::StatementUse use(delete_);
            int code = use.BindText(1, key);
            if (code == SQLITE_OK) code = use.Step();
            return code == SQLITE_DONE ? std::string() : sqlite::ErrorText(db_.get(), code);
        }
        sqlite::StatementUse use(upsert_);
        int code = use.BindText(1, key);
        if (code == SQLITE_OK)
            code = std::visit(
                [&use](const auto& v) {
                    using T = std::decay_t<decltype(v)>;
                    if constexpr (std::is_same_v<T, int32_t>) {
                        int c = use.BindText(2, kIntType);
                        return c == SQLITE_OK ? use.BindInt(3, v) : c;
                    } else if constexpr (std::is_same_v<T, float>) {
                        int c = use.BindText(2, kFloatType);
                        return c == SQLITE_OK ? use.BindDouble(3, static_cast<double>(v)) : c;
                    } else {
                        int c = use.BindText(2, kStringType);
                        return c == SQLITE_OK ? use.BindText(3, v) : c;
                    }
                },
                *value);
        if (code == SQLITE_OK) code = use.Step();
        return code == SQLITE_DONE ? std::string() : sqlite::ErrorText(db_.get(), code);
    }

    // BEGIN IMMEDIATE, COMMIT or ROLLBACK; the error text, empty on success.
    std::string Exec(const char* sql) {
        int code = sqlite::Exec(db_.get(), sql);
        return code == SQLITE_OK ? std::string() : sqlite::ErrorText(db_.get(), code);
    }
    bool InTransaction() { return sqlite3_get_autocommit(db_.get()) == 0; }
    const std::string& where() const { return where_; }

    std::vector<Entry> All() {
        std::vector<Entry> out;
        sqlite::StatementUse use(selectAll_);
        int code;
        while ((code = use.Step()) == SQLITE_ROW) {
            std::string key(use.ColumnText(0));
            const std::string_view type = use.ColumnText(1);
            if (type == kIntType) {
                if (auto v = IntValue(use, 2)) out.push_back({std::move(key), *v});
            } else if (type == kFloatType) {
                if (auto v = FloatValue(use, 2)) out.push_back({std::move(key), *v});
            } else if (type == kStringType) {
                if (auto v = StringValue(use, 2)) out.push_back({std::move(key), std::move(*v)});
            }
        }
        if (code != SQLITE_DONE) ReportFailure("list", "*", code);
        return out;
    }

    void Checkpoint() {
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

PreferenceStore::~PreferenceStore() = default;

std::unique_ptr<PreferenceStore> PreferenceStore::Open(const std::filesystem::path& dataDir) {
    if (sqlite::Connection db = prefs_database::OpenFile(dataDir)) {
        std::filesystem::path file = dataDir / kFileName;
        if (auto statements = Statements::Prepare(std::move(db), file.string())) {
            return std::unique_ptr<PreferenceStore>(
                new PreferenceStore(std::move(statements), std::move(file)));
        }
    }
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

const PreferenceStore::Kept* PreferenceStore::FindKept(std::string_view key) const {
    if (auto it = transaction_.find(key); it != transaction_.end()) return &it->second;
    if (auto it = unsaved_.find(key); it != unsaved_.end()) return &it->second;
    return nullptr;
}

template <typename T>
std::optional<T> PreferenceStore::ReadKept(std::string_view key, bool& found) const {
    const Kept* kept = FindKept(key);
    found = kept != nullptr;
    if (!kept || !*kept || !std::holds_alternative<T>(**kept)) return std::nullopt;
    return std::get<T>(**kept);
}

int32_t PreferenceStore::GetInt(std::string_view key, int32_t defaultValue) const {
    bool kept = false;
    if (auto value = ReadKept<int32_t>(key, kept); kept) return value.value_or(defaultValue);
    if (!statements_) return defaultValue;
    return statements_->Read(key, kIntType, IntValue).value_or(defaultValue);
}

float PreferenceStore::GetFloat(std::string_view key, float defaultValue) const {
    bool kept = false;
    if (auto value = ReadKept<float>(key, kept); kept) return value.value_or(defaultValue);
    if (!statements_) return defaultValue;
    return statements_->Read(key, kFloatType, FloatValue).value_or(defaultValue);
}

std::string PreferenceStore::GetString(std::string_view key, std::string_view defaultValue) const {
    bool kept = false;
    if (auto value = ReadKept<std::string>(key, kept); kept)
        return value ? std::move(*value) : std::string(defaultValue);
    if (!statements_) return std::string(defaultValue);
    std::optional<std::string> value = statements_->Read(key, kStringType, StringValue);
    return value ? std::move(*value) : std::string(defaultValue);
}

void PreferenceStore::SetInt(std::string_view key, int32_t value) { Store(key, Value(value)); }

void PreferenceStore::SetFloat(std::string_view key, float value) {
    if (std::isnan(value)) {
        log::Error(kLog, "refusing to store NaN under key '{}'; kept the previous value", key);
        return;
    }
    Store(key, Value(value));
}

void PreferenceStore::SetString(std::string_view key, std::string_view value) {
    Store(key, Value(std::string(value)));
}

bool PreferenceStore::HasKey(std::string_view key) const {
    if (const Kept* kept = FindKept(key)) return kept->has_value();
    return statements_ && statements_->Has(key);
}

void PreferenceStore::DeleteKey(std::string_view key) { Store(key, std::nullopt); }

void PreferenceStore::Store(std::string_view key, Kept value) {
    if (!statements_) return;
    if (transactionDepth_ > 0) {
        // Once the file refused one write of the transaction nothing more is
        // sent: SQLite may have rolled it back already.
        if (!transactionRefused_) {
            std::string error = statements_->Write(key, value);
            if (!error.empty()) {
                transactionRefused_ = true;
                ReportRefused(key, error);
            }
        }
        transaction_.insert_or_assign(std::string(key), std::move(value));
        return;
    }
    if (!unsaved_.empty()) {
        // The file refused earlier writes: this one joins them and all are tried again.
        unsaved_.insert_or_assign(std::string(key), std::move(value));
        RetryUnsaved();
        return;
    }
    std::string error = statements_->Write(key, value);
    if (error.empty()) return;
    unsaved_.insert_or_assign(std::string(key), std::move(value));
    ReportRefused(key, error);
}

bool PreferenceStore::WriteAll(const KeptMap& kept) {
    for (const auto& [key, value] : kept) {
        std::string error = statements_->Write(key, value);
        if (!error.empty()) {
            ReportRefused(key, error);
            return false;
        }
    }
    return true;
}

void PreferenceStore::RetryUnsaved() {
    if (!statements_ || unsaved_.empty() || transactionDepth_ > 0) return;
    bool written = statements_->Exec("BEGIN IMMEDIATE").empty() && WriteAll(unsaved_) &&
                   statements_->Exec("COMMIT").empty();
    if (!written) {
        if (statements_->InTransaction()) statements_->Exec("ROLLBACK");
        return;
    }
    if (refusalLogged_)
        log::Info(kLog, "{} takes writes again; wrote the {} kept in memory", statements_->where(),
                  unsaved_.size());
    unsaved_.clear();
    refusalLogged_ = false;
}

void PreferenceStore::WriteTogether(const std::function<void()>& writes) {
    if (!writes) return;
    if (!statements_ || transactionDepth_ > 0) {
        writes();
        return;
    }
    std::string error = statements_->Exec("BEGIN IMMEDIATE");
    transactionRefused_ = !error.empty();
    if (transactionRefused_) ReportRefused("", error);
    // Writes refused earlier go first, so this transaction carries them too.
    if (!transactionRefused_ && !WriteAll(unsaved_)) transactionRefused_ = true;
    ++transactionDepth_;
    writes();
    --transactionDepth_;
    if (!transactionRefused_) {
        error = statements_->Exec("COMMIT");
        if (!error.empty()) {
            transactionRefused_ = true;
            ReportRefused("", error);
        }
    }
    if (transactionRefused_) {
        if (statements_->InTransaction()) statements_->Exec("ROLLBACK");
        for (auto& [key, value] : transaction_) unsaved_.insert_or_assign(key, std::move(value));
    } else {
        if (refusalLogged_ && !unsaved_.empty())
            log::Info(kLog, "{} takes writes again; wrote the {} kept in memory",
                      statements_->where(), unsaved_.size());
        if (!unsaved_.empty()) refusalLogged_ = false;
        unsaved_.clear();
    }
    transaction_.clear();
    transactionRefused_ = false;
}

void PreferenceStore::ReportRefused(std::string_view key, const std::string& reason) {
    if (refusalLogged_) return;
    refusalLogged_ = true;
    const std::string what =
        key.empty() ? std::string("a transaction") : fmt::format("key '{}'", key);
    log::Error(kLog,
               "cannot write {} in {}: {}; keeping changes in memory and trying the file again "
               "at the next write",
               what, statements_->where(), reason);
}

std::vector<PreferenceStore::Entry> PreferenceStore::Entries() const {
    std::vector<Entry> stored = statements_ ? statements_->All() : std::vector<Entry>{};
    if (unsaved_.empty() && transaction_.empty()) return stored;
    std::map<std::string, Value, std::less<>> merged;
    for (Entry& entry : stored)
        merged.insert_or_assign(std::move(entry.key), std::move(entry.value));
    for (const KeptMap* kept : {&unsaved_, &transaction_})
        for (const auto& [key, value] : *kept) {
            if (value) {
                merged.insert_or_assign(key, *value);
            } else {
                merged.erase(key);
            }
        }
    std::vector<Entry> out;
    for (auto& [key, value] : merged) out.push_back({key, std::move(value)});
    return out;
}

void PreferenceStore::Save() {
    RetryUnsaved();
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

Installed& State() { return Context::Current().Get<Installed>(); }

}  // namespace

void Install(PreferenceStore* store) { State().store = store; }

PreferenceStore& Current() {
    Installed& state = State();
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
