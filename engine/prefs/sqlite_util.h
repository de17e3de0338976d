// Small RAII layer over the SQLite C API used by the preference store.
// Internal to engine/prefs.
#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace engine::sqlite {

struct ConnectionCloser {
    void operator()(sqlite3* db) const noexcept { sqlite3_close_v2(db); }
};
/// An open database handle; closing it checkpoints and removes the WAL file
/// when it is the last connection.
using Connection = std::unique_ptr<sqlite3, ConnectionCloser>;

struct StatementFinalizer {
    void operator()(sqlite3_stmt* stmt) const noexcept { sqlite3_finalize(stmt); }
};
/// A prepared statement, finalized with its owner.
using Statement = std::unique_ptr<sqlite3_stmt, StatementFinalizer>;

/// Opens `file` read-write, creating it if absent. `out` keeps the handle even
/// when the call fails, so ErrorText can say why. Returns an SQLite result code.
inline int Open(const std::string& file, Connection& out) {
    sqlite3* db = nullptr;
    int code =
        sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    out.reset(db);
    if (code == SQLITE_OK) sqlite3_extended_result_codes(db, 1);
    return code;
}

/// Compiles one statement to keep for the connection's lifetime. Returns an SQLite result code.
inline int Prepare(sqlite3* db, std::string_view sql, Statement& out) {
    sqlite3_stmt* stmt = nullptr;
    int code = sqlite3_prepare_v3(db, sql.data(), static_cast<int>(sql.size()),
                                  SQLITE_PREPARE_PERSISTENT, &stmt, nullptr);
    out.reset(stmt);
    return code;
}

/// Runs statements whose rows, if any, are not needed. Returns an SQLite result code.
inline int Exec(sqlite3* db, const char* sql) {
    return sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
}

/// The connection's message for its last failure; the generic text of `code`
/// when there is no handle.
inline std::string ErrorText(sqlite3* db, int code) {
    return db == nullptr ? sqlite3_errstr(code) : sqlite3_errmsg(db);
}

/// True for codes meaning another connection holds a conflicting lock.
inline bool IsLockConflict(int code) {
    int primary = code & 0xff;
    return primary == SQLITE_BUSY || primary == SQLITE_LOCKED;
}
/// True for codes meaning the file's content is not a sound database.
inline bool IsCorruption(int code) {
    int primary = code & 0xff;
    return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
}

/// One use of a prepared statement: binds parameters, steps, and resets the
/// statement on scope exit. The reset matters: a statement left mid-step keeps
/// a read transaction open, which blocks checkpoints and other writers.
class StatementUse {
public:
    explicit StatementUse(const Statement& stmt) : stmt_(stmt.get()) {}
    ~StatementUse() {
        sqlite3_reset(stmt_);
        sqlite3_clear_bindings(stmt_);
    }
    StatementUse(const StatementUse&) = delete;
    StatementUse& operator=(const StatementUse&) = delete;

    /// Binds text to the 1-based parameter `index`; SQLite copies it.
    int BindText(int index, std::string_view text) {
        return sqlite3_bind_text64(stmt_, index, text.data(), text.size(), SQLITE_TRANSIENT,
                                   SQLITE_UTF8);
    }
    int BindInt(int index, int64_t value) { return sqlite3_bind_int64(stmt_, index, value); }
    int BindDouble(int index, double value) { return sqlite3_bind_double(stmt_, index, value); }

    /// SQLITE_ROW while rows remain, SQLITE_DONE at the end, else an error code.
    int Step() { return sqlite3_step(stmt_); }

    /// SQLITE_INTEGER, SQLITE_FLOAT, SQLITE_TEXT, SQLITE_BLOB or SQLITE_NULL.
    int ColumnType(int column) const { return sqlite3_column_type(stmt_, column); }
    int64_t ColumnInt(int column) const { return sqlite3_column_int64(stmt_, column); }
    double ColumnDouble(int column) const { return sqlite3_column_double(stmt_, column); }
    /// Valid until the next Step or the end of this use.
    std::string_view ColumnText(int column) const {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
        if (text == nullptr) return {};
        return {text, static_cast<size_t>(sqlite3_column_bytes(stmt_, column))};
    }

private:
    sqlite3_stmt* stmt_;
};

}  // namespace engine::sqlite
