// Values in, values out: round trips, type rules, the on-disk format, Save,
// and the process-wide current store.
#include "engine/prefs/preference_store.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "tests/engine/prefs/prefs_test_util.h"

namespace {

using engine::PreferenceStore;
using prefs_test::RawDatabase;
using prefs_test::TempDir;

class PersistentStoreTest : public ::testing::Test {
protected:
    // Closes the fixture's store before opening the file again, so values read from the result
    // come from disk and not from a live connection. Afterwards store is null, and a test must go
    // on with the returned one.
    std::unique_ptr<PreferenceStore> Reopen() {
        store.reset();
        return PreferenceStore::Open(dir.path());
    }

    // Must stay declared before store: the initializer of store uses dir.path(), and members are
    // destroyed in reverse order, so the database is closed before its folder object goes away.
    TempDir dir;
    std::unique_ptr<PreferenceStore> store = PreferenceStore::Open(dir.path());
};

TEST_F(PersistentStoreTest, OpensTheFileInTheDataFolder) {
    EXPECT_TRUE(store->isPersistent());
    EXPECT_EQ(store->path(), dir.prefsFile());
    EXPECT_TRUE(std::filesystem::exists(dir.prefsFile()));
}

TEST_F(PersistentStoreTest, CreatesMissingDataFolders) {
    // Neither a nor b exists yet, so Open has to create both levels.
    std::filesystem::path nested = dir.path() / "a" / "b";
    auto nestedStore = PreferenceStore::Open(nested);
    EXPECT_TRUE(nestedStore->isPersistent());
    EXPECT_TRUE(std::filesystem::exists(nested / "prefs.sqlite3"));
}

TEST_F(PersistentStoreTest, IntsRoundTripAndSurviveReopen) {
    const int32_t values[] = {
        0, 1, -1, 150, std::numeric_limits<int32_t>::max(), std::numeric_limits<int32_t>::min()};
    for (int32_t value : values) {
        std::string key = "int" + std::to_string(value);
        store->SetInt(key, value);
        // The default 7 is not among the values, so a lost key cannot pass for a stored one.
        EXPECT_EQ(store->GetInt(key, 7), value) << key;
    }
    auto reopened = Reopen();
    for (int32_t value : values) {
        EXPECT_EQ(reopened->GetInt("int" + std::to_string(value), 7), value);
    }
}

TEST_F(PersistentStoreTest, FloatsRoundTripExactlyAndSurviveReopen) {
    // SQLite keeps a REAL as an 8-byte double, which holds any of these floats exactly, even the
    // smallest denormal and the infinities. That is why the checks compare with plain equality and
    // no tolerance.
    const float values[] = {0.0f,
                            0.1f,
                            -3.75f,
                            1234.5678f,
                            std::numeric_limits<float>::max(),
                            std::numeric_limits<float>::denorm_min(),
                            std::numeric_limits<float>::infinity(),
                            -std::numeric_limits<float>::infinity()};
    for (size_t i = 0; i < std::size(values); ++i) {
        store->SetFloat("f" + std::to_string(i), values[i]);
        EXPECT_EQ(store->GetFloat("f" + std::to_string(i), 7.0f), values[i]);
    }
    auto reopened = Reopen();
    for (size_t i = 0; i < std::size(values); ++i) {
        EXPECT_EQ(reopened->GetFloat("f" + std::to_string(i), 7.0f), values[i]) << i;
    }
}

TEST_F(PersistentStoreTest, StringsAndOddKeysRoundTrip) {
    struct Case {
        std::string key;
        std::string value;
    };
    // The quotes and SQL fragments would break a statement built by pasting text together, so they
    // must travel as data. The strings with an embedded NUL are built with explicit lengths, 7 and
    // 3, because a plain literal would stop at the NUL; the store must keep the bytes after it
    // too.
    const Case cases[] = {
        {"empty", ""},
        {"CROSS_ADS_INFO0", R"({"id":1,"videoUrl":"a","gameUrl":"b","gameName":"It's \"Q\""})"},
        {"it's a \"key\"; DROP TABLE prefs; --", "'); DELETE FROM prefs; --"},
        {"ключ ✓", "ünïcødé ✓"},
        {std::string("nul\0key", 7), std::string("a\0b", 3)},
        {"", "the empty key is a key too"},
        {"long", std::string(100000, 'x')},
    };
    // All rows are written before the first read, so a write that harmed another row would show up
    // below. The default differs from the stored empty string, which tells an empty value from an
    // absent one.
    for (const Case& c : cases) store->SetString(c.key, c.value);
    for (const Case& c : cases) EXPECT_EQ(store->GetString(c.key, "default"), c.value) << c.key;
    auto reopened = Reopen();
    for (const Case& c : cases) EXPECT_EQ(reopened->GetString(c.key, "default"), c.value);
}

TEST_F(PersistentStoreTest, AbsentKeysReadAsTheDefault) {
    EXPECT_EQ(store->GetInt("missing", 42), 42);
    EXPECT_EQ(store->GetFloat("missing", 2.5f), 2.5f);
    EXPECT_EQ(store->GetString("missing", "fallback"), "fallback");
    EXPECT_FALSE(store->HasKey("missing"));
}

// A key holds one value; reading it as another type gives the default, and a
// write of another type replaces it.
TEST_F(PersistentStoreTest, ReadingAnotherTypeGivesTheDefault) {
    struct Case {
        const char* name;
        std::function<void(PreferenceStore&)> write;
        bool readsAsInt, readsAsFloat, readsAsString;
    };
    const Case cases[] = {
        {"int", [](PreferenceStore& s) { s.SetInt("k", 1); }, true, false, false},
        {"float", [](PreferenceStore& s) { s.SetFloat("k", 1.0f); }, false, true, false},
        {"string", [](PreferenceStore& s) { s.SetString("k", "1"); }, false, false, true},
    };
    // The cases share the key k, so each write also replaces a value of another type left by the
    // case before.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.write(*store);
        // Getting the default back must coincide with the type not matching. After SetFloat,
        // GetInt returns -9, so true is compared with !false; after SetInt stores 1, the result is
        // 1, so false is compared with !true.
        EXPECT_EQ(store->GetInt("k", -9) == -9, !c.readsAsInt);
        EXPECT_EQ(store->GetFloat("k", -9.0f) == -9.0f, !c.readsAsFloat);
        EXPECT_EQ(store->GetString("k", "d") == "d", !c.readsAsString);
        EXPECT_TRUE(store->HasKey("k"));
    }
}

// Rows written by hand with the sqlite3 tool: a value whose SQL type differs
// from its `type` column, or that does not fit, reads as the default.
TEST_F(PersistentStoreTest, HandEditedRowsReadSafely) {
    struct Case {
        const char* row;  // SQL values for (key, type, value)
        int32_t expectInt;
        float expectFloat;
        std::string expectString;
    };
    // Three rows are well formed and the rest each break one rule. 4294967296 is 2 to the 32nd, so
    // cutting it to 32 bits would give a believable 0 instead of the default. 1e300 is beyond the
    // largest float, about 3.4e38. The number 3 is an SQL integer in a float row, X'4142' is a
    // blob and not text, and bool is a type the store does not know.
    const Case cases[] = {
        {"('k', 'int', 5)", 5, -1.0f, "d"},         {"('k', 'float', 2.5)", -1, 2.5f, "d"},
        {"('k', 'string', 'hi')", -1, -1.0f, "hi"}, {"('k', 'int', '12')", -1, -1.0f, "d"},
        {"('k', 'int', 1.5)", -1, -1.0f, "d"},      {"('k', 'int', 4294967296)", -1, -1.0f, "d"},
        {"('k', 'int', NULL)", -1, -1.0f, "d"},     {"('k', 'float', 3)", -1, -1.0f, "d"},
        {"('k', 'float', 1e300)", -1, -1.0f, "d"},  {"('k', 'float', 'x')", -1, -1.0f, "d"},
        {"('k', 'string', 5)", -1, -1.0f, "d"},     {"('k', 'string', X'4142')", -1, -1.0f, "d"},
        {"('k', 'bool', 1)", -1, -1.0f, "d"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        // The store is closed before the raw edit, and the raw connection closes at the end of its
        // block, so the reopened store starts from the edited row.
        store.reset();
        {
            RawDatabase raw(dir.prefsFile());
            raw.Exec(std::string("DELETE FROM prefs; INSERT INTO prefs VALUES ") + c.row);
        }
        store = PreferenceStore::Open(dir.path());
        EXPECT_EQ(store->GetInt("k", -1), c.expectInt);
        EXPECT_EQ(store->GetFloat("k", -1.0f), c.expectFloat);
        EXPECT_EQ(store->GetString("k", "d"), c.expectString);
        // HasKey reports that the row exists, even when its value cannot be read as any type.
        EXPECT_TRUE(store->HasKey("k"));
        // Listing agrees with reading: a row that reads as the default is left out.
        const bool readable = c.expectInt != -1 || c.expectFloat != -1.0f || c.expectString != "d";
        // The good rows hold 5, 2.5 and hi, none equal to a default, so one result that differs
        // from its default is enough to mark the row as readable.
        EXPECT_EQ(store->Entries().size(), readable ? 1u : 0u);
    }
}

TEST_F(PersistentStoreTest, EntriesListEveryKeyByNameWithItsType) {
    // Written in neither key order nor its reverse, so the sorted list expected below cannot come
    // from insertion order.
    store->SetString("name", "ink");
    store->SetInt("coins", 120);
    store->SetFloat("volume", 0.25f);
    store->SetInt("coins", 130);  // replaced, listed once
    const std::vector<PreferenceStore::Entry> expected = {
        {"coins", int32_t{130}}, {"name", std::string("ink")}, {"volume", 0.25f}};
    EXPECT_EQ(store->Entries(), expected);
    EXPECT_EQ(Reopen()->Entries(), expected);
}

TEST_F(PersistentStoreTest, DeleteKeyRemovesOnlyThatKey) {
    store->SetInt("a", 1);
    store->SetString("b", "two");
    store->DeleteKey("a");
    // Deleting a key that does not exist must leave the other rows alone.
    store->DeleteKey("never-there");
    EXPECT_FALSE(store->HasKey("a"));
    EXPECT_EQ(store->GetInt("a", 0), 0);
    EXPECT_TRUE(store->HasKey("b"));
    EXPECT_FALSE(Reopen()->HasKey("a"));
}

TEST_F(PersistentStoreTest, NanIsRefusedAndKeepsThePreviousValue) {
    store->SetFloat("score", 12.0f);
    // Starts after the valid write, so the captured error belongs to the NaN. SQLite turns a bound
    // NaN into NULL, so storing it would have lost the previous score.
    engine::log::Capture capture;
    store->SetFloat("score", std::numeric_limits<float>::quiet_NaN());
    EXPECT_TRUE(capture.ContainsFragment(engine::log::Level::Error, "'score'"));
    EXPECT_EQ(store->GetFloat("score", 0.0f), 12.0f);
}

// What the sqlite3 tool shows a player who inspects the save, even while the
// game still runs and the values are only in the write-ahead log.
TEST_F(PersistentStoreTest, FileHoldsTheDocumentedTable) {
    store->SetInt("NumberOfCoinKey", 250);
    store->SetFloat("dino_hiscore", 12.5f);
    store->SetString("CROSS_ADS_INFO0", "{}");

    // A second connection opened while the store still holds the file; it sees the new rows
    // because SQLite readers consult the write-ahead log as well.
    RawDatabase raw(dir.prefsFile());
    auto schema = raw.Rows("SELECT sql FROM sqlite_schema WHERE name = 'prefs'");
    ASSERT_EQ(schema.size(), 1u);
    // SQLite keeps the text of the CREATE TABLE statement, so this pins the definition down to its
    // spacing. The value column has no declared type, so each value keeps the SQL type it was
    // written with.
    EXPECT_EQ(schema[0][0], "CREATE TABLE prefs(key TEXT PRIMARY KEY, type TEXT NOT NULL, value)");
    using Row = std::vector<std::string>;
    // Text keys sort by byte, which puts the capitals C and N before the lowercase d.
    EXPECT_EQ(raw.Rows("SELECT key, type, typeof(value), value FROM prefs ORDER BY key"),
              (std::vector<Row>{{"CROSS_ADS_INFO0", "string", "text", "{}"},
                                {"NumberOfCoinKey", "int", "integer", "250"},
                                {"dino_hiscore", "float", "real", "12.5"}}));
}

// Writes are durable without Save; Save folds the log into the main file so
// that a copy of prefs.sqlite3 alone is complete.
TEST_F(PersistentStoreTest, SaveLeavesTheMainFileComplete) {
    store->SetInt("CurrentLevelKey", 12);
    std::filesystem::path wal = dir.prefsFile().string() + "-wal";
    // Shows that the write is still in the log; without this, the size check after Save could pass
    // without Save doing anything.
    ASSERT_GT(std::filesystem::file_size(wal), 0u);

    store->Save();
    EXPECT_EQ(std::filesystem::file_size(wal), 0u);

    TempDir copyDir;
    // Only the main file is copied, without its -wal companion, while the original store is still
    // open. The level can be read from the copy only if Save moved it into the main file.
    std::filesystem::copy_file(dir.prefsFile(), copyDir.prefsFile());
    EXPECT_EQ(PreferenceStore::Open(copyDir.path())->GetInt("CurrentLevelKey", 0), 12);
}

TEST(InMemoryStoreTest, KeepsValuesOnlyWhileAlive) {
    auto first = PreferenceStore::InMemory();
    EXPECT_FALSE(first->isPersistent());
    EXPECT_TRUE(first->path().empty());
    first->SetInt("k", 3);
    first->Save();  // nothing to flush; must not fail
    EXPECT_EQ(first->GetInt("k", 0), 3);
    // A second in-memory store must start empty, as the two share nothing.
    EXPECT_FALSE(PreferenceStore::InMemory()->HasKey("k"));
}

TEST(CurrentStoreTest, ReturnsTheInstalledStoreElseAnInMemoryOne) {
    auto installed = PreferenceStore::InMemory();
    // Install gets a plain pointer, and ownership stays with the unique_ptr here.
    engine::prefs::Install(installed.get());
    EXPECT_EQ(&engine::prefs::Current(), installed.get());

    // Uninstalls the store before installed is destroyed at the end of the test, so Current() is
    // not left with a dangling pointer.
    engine::prefs::Install(nullptr);
    engine::log::Capture capture;
    PreferenceStore& fallback = engine::prefs::Current();
    EXPECT_NE(&fallback, installed.get());
    EXPECT_FALSE(fallback.isPersistent());
    fallback.SetInt("k", 1);
    // Repeated calls must return the same fallback object, or a value set through one call would
    // be missing in the next.
    EXPECT_EQ(&engine::prefs::Current(), &fallback);
    EXPECT_EQ(engine::prefs::Current().GetInt("k", 0), 1);
    // Warned once per process: here, or earlier if another test got there first.
    EXPECT_LE(capture.Count(engine::log::Level::Warning), 1u);
}

}  // namespace
