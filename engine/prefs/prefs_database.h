// Opening the preference database: schema, durability settings, and recovery
// from locked, unwritable or damaged files. Internal to engine/prefs.
#pragma once

#include <filesystem>
#include <system_error>

#include "engine/prefs/sqlite_util.h"

namespace engine::prefs_database {

/// A usable connection to `<dataDir>/prefs.sqlite3` with the prefs table in
/// place, or a null connection when the file cannot be used this run. Damaged
/// files are renamed aside and replaced. Every problem is logged under "prefs".
sqlite::Connection OpenFile(const std::filesystem::path& dataDir);

/// A free name beside `file` for keeping a damaged copy:
/// "<file>.corrupt-<local time>", with "-2", "-3"... when that is taken.
std::filesystem::path SetAsidePath(const std::filesystem::path& file);

/// Moves `file` and its -wal/-shm siblings to `aside` (the -wal first, so it
/// is never replayed into a new database at `file`).
std::error_code SetAside(const std::filesystem::path& file, const std::filesystem::path& aside);

/// A private in-memory database with the prefs table; null only when SQLite
/// cannot allocate one.
sqlite::Connection OpenMemory();

}  // namespace engine::prefs_database
