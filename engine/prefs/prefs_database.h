// Opening the preference database: schema, durability settings, and recovery
// from locked, unwritable or damaged files. Internal to engine/prefs.
#pragma once

#include <filesystem>
#include <system_error>

#include "engine/prefs/sqlite_util.h"

namespace engine::prefs_database {

/// What the store does when the file cannot be opened, for the messages.
inline constexpr const char* kWaitingNote =
    "keeping this run's changes in memory and trying the file again every few seconds";

/// A usable connection to `<dataDir>/prefs.sqlite3` with the prefs table in
/// place, or a null connection when the file cannot be used now. Damaged
/// files are renamed aside and replaced. With `report`, every problem is
/// logged under "prefs"; a retry passes false and stays quiet.
sqlite::Connection OpenFile(const std::filesystem::path& dataDir, bool report = true);

/// A read-only connection to `<dataDir>/prefs.sqlite3` (for a second copy of
/// the game, which must not write it); an in-memory database with the prefs
/// table when the file cannot be read, logged. Null only when SQLite cannot
/// allocate one.
sqlite::Connection OpenReadOnly(const std::filesystem::path& dataDir);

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
