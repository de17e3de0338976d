// What happens when the file is not what the store expects: killed writers,
// damaged or foreign files, locks held by another process, tables that refuse
// writes, unusable folders.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <memory>
#include <regex>
#include <string>

#include "engine/core/log.h"
#include "engine/prefs/preference_store.h"
#include "tests/engine/prefs/prefs_test_util.h"

namespace {

using engine::PreferenceStore;
using engine::log::Capture;
using engine::log::Level;
using prefs_test::FilesStartingWith;
using prefs_test::RawDatabase;
using prefs_test::ReadBytes;
using prefs_test::TempDir;
using prefs_test::WriteBytes;

// The moved-aside copies of prefs.sqlite3 in `dir`, without their -wal/-shm.
std::vector<std::filesystem::path> KeptAside(const std::filesystem::path& dir) {
    std::vector<std::filesystem::path> kept;
    for (const auto& file : FilesStartingWith(dir, "prefs.sqlite3.corrupt-")) {
        std::string name = file.filename().string();
        // SQLite's side files may be moved along with the database; leaving them out makes one
        // moved save count as one copy.
        if (!name.ends_with("-wal") && !name.ends_with("-shm")) kept.push_back(file);
    }
    return kept;
}

TEST(PrefsDurabilityTest, WriteSurvivesTheProcessBeingKilledRightAfter) {
    TempDir dir;
    pid_t child = fork();
    ASSERT_NE(child, -1);
    // SIGKILL cannot be caught and runs no destructors, so the values survive only if each Set
    // call has handed its write to the system before returning. The parent plays the next start of
    // the game. This covers a dead process, not a power cut.
    if (child == 0) {
        // No gtest assertions here: the child only writes and dies.
        auto store = PreferenceStore::Open(dir.path());
        store->SetInt("CurrentLevelKey", 42);
        store->SetFloat("dino_hiscore", 1234.5f);
        store->SetString("CROSS_ADS_INFO0", "{\"id\":7}");
        raise(SIGKILL);
        _exit(3);  // not reached
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // Without this check, a child that crashed or exited early would show up below as lost values
    // instead of as a broken test setup.
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "status " << status;

    auto reopened = PreferenceStore::Open(dir.path());
    EXPECT_EQ(reopened->GetInt("CurrentLevelKey", 0), 42);
    // 1234.5 has an exact binary form, so the float can be compared for equality after its trip
    // through the file.
    EXPECT_EQ(reopened->GetFloat("dino_hiscore", 0.0f), 1234.5f);
    EXPECT_EQ(reopened->GetString("CROSS_ADS_INFO0", ""), "{\"id\":7}");
}

// One way to spoil the save and the words the log must then contain. The name becomes part of the
// test name, so it keeps to letters, digits and underscores.
struct DamageCase {
    const char* name;
    // Leaves a damaged or foreign prefs.sqlite3 in the folder.
    void (*make)(const TempDir& dir);
    // Part of the logged problem.
    const char* problem;
};

void WriteGarbage(const TempDir& dir) {
    std::string garbage;
    // A fixed formula gives the same bytes on every run: the first is 13, the second (7919 + 13) %
    // 251 = 151. SQLite files begin with the letter S, which is 83, so the header can't match by
    // chance.
    for (int i = 0; i < 3000; ++i) garbage += static_cast<char>((i * 7919 + 13) % 251);
    WriteBytes(dir.prefsFile(), garbage);
}

// Readable text, shorter than the 100-byte header of an SQLite file.
void WriteTextFile(const TempDir& dir) { WriteBytes(dir.prefsFile(), "coins=250\nlevel=12\n"); }

void CreateForeignColumns(const TempDir& dir) {
    RawDatabase raw(dir.prefsFile());
    // A valid database with a table of the expected name but other columns. The row 'a' is there
    // so that the test can see that it doesn't turn up as a key.
    raw.Exec("CREATE TABLE prefs(name TEXT, data BLOB); INSERT INTO prefs VALUES('a', 1)");
}

void CreateKeyWithoutPrimaryKey(const TempDir& dir) {
    RawDatabase raw(dir.prefsFile());
    // The column names fit, but nothing keeps a key unique, so one key could have several rows.
    raw.Exec("CREATE TABLE prefs(key TEXT, type TEXT NOT NULL, value)");
}

void CreateForeignTables(const TempDir& dir) {
    RawDatabase raw(dir.prefsFile());
    // A sound database of some other program, with no prefs table at all; the store must not
    // simply add its own table to it.
    raw.Exec("CREATE TABLE scores(level INTEGER, stars INTEGER); INSERT INTO scores VALUES(1, 3)");
}

// A real store file whose table pages were overwritten: the header and schema
// still read, so only the integrity check finds it.
void DamageTablePages(const TempDir& dir) {
    {
        // The inner scope ends the store before the file is read and rewritten as raw bytes.
        auto store = PreferenceStore::Open(dir.path());
        for (int i = 0; i < 300; ++i) {
            store->SetString("key" + std::to_string(i), std::string(200, 'v'));
        }
    }
    std::string bytes = ReadBytes(dir.prefsFile());
    // The 300 values of 200 characters come to 60,000 bytes, well above the 32,768 asked for here,
    // so there are pages left to damage after the first three.
    ASSERT_GT(bytes.size(), 8u * 4096u);
    // Starts at offset 12,288 and overwrites 64 bytes at every 4,096, which spares the first three
    // pages of that size. The replacement is as long as what it replaces, so the file size stays
    // the same and only the contents are wrong.
    for (size_t i = 3 * 4096; i < bytes.size(); i += 4096) bytes.replace(i, 64, 64, '\xA5');
    WriteBytes(dir.prefsFile(), bytes);
}

class DamagedFileTest : public ::testing::TestWithParam<DamageCase> {};

TEST_P(DamagedFileTest, IsKeptAsideAndAFreshStoreStarts) {
    TempDir dir;
    GetParam().make(dir);
    // Read before Open, which moves the file away and puts a new one in its place.
    const std::string original = ReadBytes(dir.prefsFile());

    // Begins after the damage is done, so messages from a store that the case itself opened are
    // not counted.
    Capture capture;
    auto store = PreferenceStore::Open(dir.path());

    ASSERT_TRUE(store->isPersistent());
    EXPECT_TRUE(capture.ContainsFragment(Level::Error, dir.prefsFile().string()));
    EXPECT_TRUE(capture.ContainsFragment(Level::Error, GetParam().problem))
        << (capture.entries().empty() ? "" : capture.entries().back().message);
    // These keys come from the foreign_columns and damaged_pages cases: nothing of the old file
    // may leak into the new store.
    EXPECT_FALSE(store->HasKey("a"));
    EXPECT_EQ(store->GetInt("key1", -1), -1);

    auto kept = KeptAside(dir.path());
    ASSERT_EQ(kept.size(), 1u);
    // The whole name must match, a date of eight digits and a time of six, so a first copy carries
    // no further suffix.
    EXPECT_TRUE(std::regex_match(kept[0].filename().string(),
                                 std::regex(R"(prefs\.sqlite3\.corrupt-\d{8}-\d{6})")))
        << kept[0];
    EXPECT_EQ(ReadBytes(kept[0]), original);
    EXPECT_TRUE(capture.ContainsFragment(Level::Error, kept[0].string()));

    store->SetInt("CurrentLevelKey", 5);
    // The first store has to end before the next Open, which would otherwise find the folder in
    // use and log an error of its own.
    store.reset();
    Capture reopenCapture;
    // The new file must open as an ordinary save: the value is there and nothing is reported a
    // second time.
    EXPECT_EQ(PreferenceStore::Open(dir.path())->GetInt("CurrentLevelKey", 0), 5);
    EXPECT_EQ(reopenCapture.Count(Level::Error), 0u);
}

// The cases cover three stages at which a file can be turned down: it is no database, its tables
// are not the store's, or its pages do not pass the integrity check.
INSTANTIATE_TEST_SUITE_P(
    Cases, DamagedFileTest,
    ::testing::Values(DamageCase{"garbage", WriteGarbage, "not a database"},
                      DamageCase{"text", WriteTextFile, "not a database"},
                      DamageCase{"foreign_columns", CreateForeignColumns, "wrong schema"},
                      DamageCase{"key_not_primary", CreateKeyWithoutPrimaryKey, "wrong schema"},
                      DamageCase{"foreign_tables", CreateForeignTables, "wrong schema"},
                      DamageCase{"damaged_pages", DamageTablePages, "integrity"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DamagedFileHistoryTest, EarlierCopiesAreNeverOverwritten) {
    TempDir dir;
    WriteBytes(dir.prefsFile(), "first broken save");
    // The store is ended at once; opening it is enough to move the broken file aside.
    PreferenceStore::Open(dir.path()).reset();
    std::filesystem::remove(dir.prefsFile());  // a second failure within the same second
    // A write-ahead log left from the fresh store must not be paired with the next broken file.
    // Removing a file that does not exist is no error here, so the lines hold whether or not the
    // side files remain.
    std::filesystem::remove(dir.prefsFile().string() + "-wal");
    std::filesystem::remove(dir.prefsFile().string() + "-shm");
    WriteBytes(dir.prefsFile(), "second broken save");
    PreferenceStore::Open(dir.path()).reset();

    std::vector<std::string> contents;
    for (const auto& file : KeptAside(dir.path())) contents.push_back(ReadBytes(file));
    // Folder listings come in no set order, so the contents are sorted before they are compared.
    // Both texts must be there even if the two copies were made in the same second.
    std::sort(contents.begin(), contents.end());
    EXPECT_EQ(contents, (std::vector<std::string>{"first broken save", "second broken save"}));
}

// Another process (a second copy of the game, the sqlite3 tool) holds the
// file's write lock for longer than the busy timeout.
struct LockCase {
    const char* name;
    const char* journalMode;
};

class LockedFileTest : public ::testing::TestWithParam<LockCase> {};

TEST_P(LockedFileTest, KeepsChangesInMemoryAndNeverOverwritesTheSaveItCouldNotRead) {
    TempDir dir;
    // The temporary store is gone at the end of this statement, which leaves 250 in the file and
    // the folder free for the Open under test.
    PreferenceStore::Open(dir.path())->SetInt("NumberOfCoinKey", 250);
    RawDatabase other(dir.prefsFile());
    // The mode is set before BEGIN, as SQLite does not switch to or from WAL inside a transaction.
    // The bytes are read after it, because the switch rewrites the file header.
    other.Exec(std::string("PRAGMA journal_mode = ") + GetParam().journalMode);
    const std::string before = ReadBytes(dir.prefsFile());
    // With a rollback journal this shuts out readers as well; in WAL mode others could still read.
    // The store is expected to treat both alike and stay in memory.
    other.Exec("BEGIN EXCLUSIVE");

    Capture capture;
    auto store = PreferenceStore::Open(dir.path());

    EXPECT_FALSE(store->isPersistent());
    EXPECT_TRUE(store->waitingForDisk());
    EXPECT_TRUE(capture.ContainsFragment(Level::Error, dir.prefsFile().string() + " is locked"));
    EXPECT_TRUE(capture.ContainsFragment(Level::Error, "in memory"));
    // The default comes back, not the stored 250: an unread value is not guessed at.
    EXPECT_EQ(store->GetInt("NumberOfCoinKey", 0), 0);
    store->SetInt("NumberOfCoinKey", 1);
    store->SetInt("CurrentLevelKey", 4);
    EXPECT_EQ(store->GetInt("NumberOfCoinKey", 0), 1);
    EXPECT_FALSE(store->RetryDisk()) << "the lock is still held";
    // A locked save is not a damaged one, so it must be neither moved aside nor changed by the two
    // writes above.
    EXPECT_TRUE(KeptAside(dir.path()).empty());
    EXPECT_EQ(ReadBytes(dir.prefsFile()), before);

    other.Exec("ROLLBACK");
    ASSERT_TRUE(store->RetryDisk());
    EXPECT_TRUE(store->isPersistent());
    // The file's coins were never read by this run: they stay; the new key is saved.
    EXPECT_EQ(store->GetInt("NumberOfCoinKey", 0), 250);
    // Asked through the other connection, so the answer comes from the file and not from what the
    // store remembers. The 1 set in memory gave way to 250, while the level had no stored row and
    // was added.
    EXPECT_EQ(other.Rows("SELECT value FROM prefs WHERE key = 'NumberOfCoinKey'"),
              (std::vector<std::vector<std::string>>{{"250"}}));
    EXPECT_EQ(other.Rows("SELECT value FROM prefs WHERE key = 'CurrentLevelKey'"),
              (std::vector<std::vector<std::string>>{{"4"}}));
}

INSTANTIATE_TEST_SUITE_P(Cases, LockedFileTest,
                         ::testing::Values(LockCase{"rollback_journal", "DELETE"},
                                           LockCase{"wal", "WAL"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(LockedWriteTest, WriteBlockedAfterOpenIsKeptInMemoryAndWrittenOnceTheLockGoes) {
    TempDir dir;
    auto store = PreferenceStore::Open(dir.path());
    store->SetInt("NumberOfCoinKey", 10);
    RawDatabase other(dir.prefsFile());
    // Takes the write lock only after the store has opened, so this is a failed write and not a
    // failed open.
    other.Exec("BEGIN IMMEDIATE");

    Capture capture;
    store->SetInt("NumberOfCoinKey", 20);
    EXPECT_TRUE(capture.ContainsFragment(
        Level::Error, "cannot write key 'NumberOfCoinKey' in " + dir.prefsFile().string()));
    EXPECT_EQ(store->GetInt("NumberOfCoinKey", 0), 20);
    // The old value 10 is still in the file; the 20 waits in memory and counts as one unsaved key.
    EXPECT_EQ(store->unsavedCount(), 1u);

    other.Exec("ROLLBACK");
    // No retry is asked for: a write to another key takes the waiting one along, so the count
    // drops to 0.
    store->SetInt("NumberOfHintKey", 3);
    EXPECT_EQ(store->unsavedCount(), 0u);
    // The first store is still open, so this one reads what the file holds, not the first one's
    // memory.
    auto reopened = PreferenceStore::Open(dir.path());
    EXPECT_EQ(reopened->GetInt("NumberOfCoinKey", 0), 20);
    EXPECT_EQ(reopened->GetInt("NumberOfHintKey", 0), 3);
}

// A prefs table that rejects every new or changed row, as a full disk or a
// persistent I/O error does for every write.
void RefuseWrites(RawDatabase& db) {
    // The triggers are stored in the database, so they bind the store's connection as well as this
    // one. Deletes are refused too, because the test below removes a key.
    db.Exec(
        "CREATE TRIGGER refuse_insert BEFORE INSERT ON prefs BEGIN SELECT RAISE(ABORT, 'refused'); "
        "END; CREATE TRIGGER refuse_update BEFORE UPDATE ON prefs BEGIN SELECT RAISE(ABORT, "
        "'refused'); END; CREATE TRIGGER refuse_delete BEFORE DELETE ON prefs BEGIN SELECT "
        "RAISE(ABORT, 'refused'); END;");
}

void AcceptWrites(RawDatabase& db) {
    // Must name the same three triggers; one left behind would go on refusing its kind of write.
    db.Exec("DROP TRIGGER refuse_insert; DROP TRIGGER refuse_update; DROP TRIGGER refuse_delete;");
}

TEST(RefusedWriteTest, LogsOnceKeepsEveryValueReadableAndRetriesAtTheNextWrite) {
    TempDir dir;
    auto store = PreferenceStore::Open(dir.path());
    store->SetString("Name", "before");
    RawDatabase other(dir.prefsFile());
    RefuseWrites(other);

    Capture capture;
    // Fifty writes to one key; the last has i = 49, so the value to be read back is 1.
    for (int i = 0; i < 50; ++i) store->SetInt("ShopItem_0_isInUse", i % 2);
    store->SetFloat("dino_hiscore", 12.5f);
    store->DeleteKey("Name");
    // Counted before the second Open below, which finds the folder in use and logs an error
    // itself. The 52 refused changes so far give a single message, naming the first key.
    EXPECT_EQ(capture.Count(Level::Error), 1u);
    EXPECT_TRUE(capture.ContainsFragment(Level::Error, "cannot write key 'ShopItem_0_isInUse'"));
    EXPECT_EQ(store->GetInt("ShopItem_0_isInUse", -1), 1);
    EXPECT_EQ(store->GetFloat("dino_hiscore", 0), 12.5f);
    EXPECT_FALSE(store->HasKey("Name"));
    // What waits in memory is laid over the file: both new values are listed, and Name is missing
    // although its row still exists.
    EXPECT_EQ(store->Entries(), (std::vector<PreferenceStore::Entry>{{"ShopItem_0_isInUse", 1},
                                                                     {"dino_hiscore", 12.5f}}));
    // A separate store sees the file alone, where the delete has not happened yet.
    EXPECT_EQ(PreferenceStore::Open(dir.path())->GetString("Name", ""), "before");

    AcceptWrites(other);
    store->Save();  // a save tries the file too
    EXPECT_EQ(store->unsavedCount(), 0u);
    EXPECT_TRUE(capture.ContainsFragment(Level::Info, "takes writes again"));
    auto reopened = PreferenceStore::Open(dir.path());
    EXPECT_EQ(reopened->GetInt("ShopItem_0_isInUse", -1), 1);
    EXPECT_EQ(reopened->GetFloat("dino_hiscore", 0), 12.5f);
    // The delete was kept as a change of its own and carried out with the rest, or the old name
    // would be back.
    EXPECT_FALSE(reopened->HasKey("Name"));
}

TEST(WriteTogetherTest, TheFileGetsEveryWriteOfATransactionOrNone) {
    TempDir dir;
    auto store = PreferenceStore::Open(dir.path());
    store->SetInt("NumberOfCoinKey", 500);
    // The row has to exist beforehand, since the trigger fires on updates only.
    store->SetInt("ShopItem_3_isUnlock", 0);
    // A table that accepts the coin write but refuses the skin's.
    RawDatabase other(dir.prefsFile());
    other.Exec(
        "CREATE TRIGGER refuse_skin BEFORE UPDATE ON prefs WHEN new.key LIKE 'ShopItem%' BEGIN "
        "SELECT RAISE(ABORT, 'refused'); END;");
    auto purchase = [&store] {
        store->WriteTogether([&store] {
            // The coin write comes first and would be accepted alone, so it shows whether a later
            // refusal takes it back. The balance is read on each call: 500 becomes 400, then 400
            // becomes 300.
            store->SetInt("NumberOfCoinKey", store->GetInt("NumberOfCoinKey", 0) - 100);
            store->SetInt("ShopItem_3_isUnlock", 1);
        });
    };
    {
        Capture quiet;
        purchase();
    }
    // Neither write reached the file; the run goes on with both.
    auto file = PreferenceStore::Open(dir.path());
    // This store stays open to the end of the test and reads the file afresh, so it can also check
    // the second purchase.
    EXPECT_EQ(file->GetInt("NumberOfCoinKey", 0), 500);
    EXPECT_EQ(file->GetInt("ShopItem_3_isUnlock", -1), 0);
    EXPECT_EQ(store->GetInt("NumberOfCoinKey", 0), 400);
    EXPECT_EQ(store->GetInt("ShopItem_3_isUnlock", -1), 1);

    other.Exec("DROP TRIGGER refuse_skin");
    purchase();
    // The file goes from 500 straight to 300, because the second purchase starts from the 400 kept
    // in memory.
    EXPECT_EQ(file->GetInt("NumberOfCoinKey", 0), 300);
    EXPECT_EQ(file->GetInt("ShopItem_3_isUnlock", -1), 1);
    EXPECT_EQ(store->unsavedCount(), 0u);
}

struct UnusableCase {
    const char* name;
    // Returns the data folder to open, made unusable.
    std::filesystem::path (*make)(const TempDir& dir);
    // Part of the logged message.
    std::string (*logged)(const TempDir& dir);
};

class UnusableFolderTest : public ::testing::TestWithParam<UnusableCase> {};

TEST_P(UnusableFolderTest, FallsBackToMemory) {
    TempDir dir;
    // The folder to open may differ from the temporary one, so the path returned by the case is
    // used.
    std::filesystem::path dataDir = GetParam().make(dir);

    Capture capture;
    auto store = PreferenceStore::Open(dataDir);

    EXPECT_FALSE(store->isPersistent());
    EXPECT_TRUE(capture.ContainsFragment(Level::Error, GetParam().logged(dir)));
    // Either spelling will do, since the cases do not all end in the same message.
    EXPECT_TRUE(capture.ContainsFragment(Level::Error, "in memory") ||
                capture.ContainsFragment(Level::Error, "in-memory"));
    // The run goes on without a file: a value set now can be read back from the same store.
    store->SetString("k", "v");
    EXPECT_EQ(store->GetString("k", ""), "v");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UnusableFolderTest,
    ::testing::Values(
        UnusableCase{"folder_under_a_file",
                     [](const TempDir& d) {
                         // A plain file stands where a parent folder is needed, so the folder
                         // can't be created even by a user whom permissions would not stop.
                         WriteBytes(d.path() / "file", "x");
                         return d.path() / "file" / "inkway";
                     },
                     [](const TempDir& d) { return (d.path() / "file" / "inkway").string(); }},
        UnusableCase{"prefs_file_is_a_folder",
                     [](const TempDir& d) {
                         // Here the data folder itself is fine, but a folder occupies the name of
                         // the save file.
                         std::filesystem::create_directory(d.prefsFile());
                         return d.path();
                     },
                     [](const TempDir& d) { return d.prefsFile().string(); }},
        UnusableCase{"no_folder", [](const TempDir&) { return std::filesystem::path(); },
                     [](const TempDir&) { return std::string("no data folder"); }}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
