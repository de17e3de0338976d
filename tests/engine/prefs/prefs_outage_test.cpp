// A save that cannot be opened or written for a while, a second copy of the
// game on the same folder, and stored values of the wrong type read as numbers.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/prefs/preference_store.h"
#include "tests/engine/prefs/faulty_vfs.h"
#include "tests/engine/prefs/prefs_test_util.h"

namespace {

using engine::PreferenceStore;
using engine::log::Capture;
using engine::log::Level;
using prefs_test::RawDatabase;
using prefs_test::TempDir;
using Rows = std::vector<std::vector<std::string>>;

// A table that refuses every write, as a CHECK or a trigger does (the same
// answer, SQLITE_CONSTRAINT, as a full disk gives SQLITE_FULL: the write fails
// after the file was opened).
void RefuseWrites(RawDatabase& db) {
    db.Exec(
        "CREATE TRIGGER refuse_insert BEFORE INSERT ON prefs BEGIN SELECT RAISE(ABORT, "
        "'refused'); END;"
        "CREATE TRIGGER refuse_update BEFORE UPDATE ON prefs BEGIN SELECT RAISE(ABORT, "
        "'refused'); END;");
}

TEST(PrefsOutageTest, RefusedWritesAreTriedAgainOnTheFrameClockWithoutAWrite) {
    TempDir dir;
    auto store = PreferenceStore::Open(dir.path());
    store->SetInt("NumberOfCoinKey", 100);
    RawDatabase raw(dir.prefsFile());
    RefuseWrites(raw);

    Capture capture;
    // The store page's default-skin step writes until the skin reads back in use.
    for (int i = 0; i < 50; ++i) store->SetInt("ShopItem_0_isInUse", 1);
    store->SetInt("NumberOfCoinKey", 150);
    store->DeleteKey("Gone");
    EXPECT_EQ(capture.Count(Level::Error), 1u);
    EXPECT_TRUE(capture.ContainsFragment(Level::Error, "cannot write key 'ShopItem_0_isInUse'"));
    EXPECT_EQ(store->GetInt("ShopItem_0_isInUse", 0), 1);
    EXPECT_EQ(store->GetInt("NumberOfCoinKey", 0), 150);
    EXPECT_TRUE(store->waitingForDisk());
    EXPECT_EQ(raw.Rows("SELECT value FROM prefs WHERE key = 'NumberOfCoinKey'"), Rows{{"100"}});

    // Tries on the caller's clock: one now, then not before kRetrySeconds.
    store->RetryIfDue(10.0);
    EXPECT_TRUE(store->waitingForDisk());
    raw.Exec("DROP TRIGGER refuse_insert; DROP TRIGGER refuse_update;");
    store->RetryIfDue(10.0 + PreferenceStore::kRetrySeconds / 2);
    EXPECT_TRUE(store->waitingForDisk()) << "tried again too soon";
    store->RetryIfDue(10.0 + PreferenceStore::kRetrySeconds);
    EXPECT_FALSE(store->waitingForDisk());
    EXPECT_TRUE(capture.ContainsFragment(Level::Info, "takes writes again"));
    EXPECT_EQ(capture.Count(Level::Error), 1u) << "failed retries stay quiet";
    EXPECT_EQ(raw.Rows("SELECT key, value FROM prefs ORDER BY key"),
              (Rows{{"NumberOfCoinKey", "150"}, {"ShopItem_0_isInUse", "1"}}));
}

TEST(PrefsOutageTest, ASaveThatCouldNotBeOpenedIsOpenedLaterAndGetsTheRunsProgress) {
    TempDir dir;
    // Unusable now (an I/O error at open takes the same way), usable later.
    std::filesystem::create_directory(dir.prefsFile());
    Capture capture;
    auto store = PreferenceStore::Open(dir.path());
    EXPECT_FALSE(store->isPersistent());
    EXPECT_TRUE(store->waitingForDisk());
    for (int win = 1; win <= 6; ++win) {
        store->SetInt("CurrentLevelKey", win + 1);
        store->SetInt("NumberOfCoinKey", win * 50);
    }
    EXPECT_EQ(store->GetInt("NumberOfCoinKey", 0), 300);
    EXPECT_FALSE(store->RetryDisk());
    EXPECT_EQ(capture.Count(Level::Error), 1u);

    std::filesystem::remove(dir.prefsFile());
    ASSERT_TRUE(store->RetryDisk());
    EXPECT_TRUE(store->isPersistent());
    store.reset();
    auto reopened = PreferenceStore::Open(dir.path());
    EXPECT_EQ(reopened->GetInt("CurrentLevelKey", 0), 7);
    EXPECT_EQ(reopened->GetInt("NumberOfCoinKey", 0), 300);
}

// A disk that fails under the file: an I/O error while the save opens (the
// whole run used to stay in memory, and six wins and 300 coins were gone
// after a restart), an I/O error or a full disk at a later write.
TEST(PrefsDiskFaultTest, WhatTheDiskRefusedReachesItOnceItWorksAgain) {
    using Fault = prefs_test::FaultyDisk::Fault;
    struct Case {
        const char* name;
        Fault fault;
        bool atOpen;
    };
    const Case cases[] = {
        {"I/O error at open", Fault::ReadError, true},
        {"I/O error at a write", Fault::WriteError, false},
        {"full disk at a write", Fault::Full, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        PreferenceStore::Open(dir.path())->SetInt("NumberOfCoinKey", 500);
        prefs_test::FaultyDisk disk;
        Capture capture;
        std::unique_ptr<PreferenceStore> store;
        if (c.atOpen) disk.Set(c.fault);
        store = PreferenceStore::Open(dir.path());
        disk.Set(c.fault);
        for (int win = 1; win <= 6; ++win) {
            store->SetInt("CurrentLevelKey", win + 1);
            store->SetInt("NumberOfCoinKey", store->GetInt("NumberOfCoinKey", 0) + 50);
        }
        EXPECT_EQ(store->GetInt("CurrentLevelKey", 0), 7);
        EXPECT_TRUE(store->waitingForDisk());
        EXPECT_EQ(capture.Count(Level::Error), 1u);
        EXPECT_TRUE(capture.ContainsFragment(Level::Error, dir.prefsFile().string()));

        disk.Set(Fault::None);
        store->RetryIfDue(PreferenceStore::kRetrySeconds);
        EXPECT_FALSE(store->waitingForDisk());
        store.reset();
        auto reopened = PreferenceStore::Open(dir.path());
        EXPECT_EQ(reopened->GetInt("CurrentLevelKey", 0), 7);
        // A run that could not read the save started from 0 coins: the 500
        // stored stay. One that read them kept counting from there.
        EXPECT_EQ(reopened->GetInt("NumberOfCoinKey", 0), c.atOpen ? 500 : 800);
    }
}

TEST(PrefsOutageTest, SaveWritesWhatIsKeptBeforeTheRunEnds) {
    TempDir dir;
    auto store = PreferenceStore::Open(dir.path());
    RawDatabase raw(dir.prefsFile());
    RefuseWrites(raw);
    store->SetInt("NumberOfCoinKey", 40);
    raw.Exec("DROP TRIGGER refuse_insert; DROP TRIGGER refuse_update;");
    store->Save();
    EXPECT_EQ(raw.Rows("SELECT value FROM prefs WHERE key = 'NumberOfCoinKey'"), Rows{{"40"}});
}

TEST(PrefsSharedFolderTest, ASecondCopyReadsTheSaveAndNeverWritesIt) {
    TempDir dir;
    auto first = PreferenceStore::Open(dir.path());
    first->SetInt("NumberOfCoinKey", 100);

    Capture capture;
    auto second = PreferenceStore::Open(dir.path());
    EXPECT_TRUE(second->sharedFolder());
    EXPECT_FALSE(second->isPersistent());
    EXPECT_TRUE(capture.ContainsFragment(
        Level::Error, "another copy of the game is using " + dir.path().string()));
    EXPECT_EQ(second->GetInt("NumberOfCoinKey", 0), 100);

    // The second reads the first one's changes but its own stay with it.
    first->SetInt("NumberOfCoinKey", first->GetInt("NumberOfCoinKey", 0) + 50);
    EXPECT_EQ(second->GetInt("NumberOfCoinKey", 0), 150);
    second->SetInt("NumberOfCoinKey", second->GetInt("NumberOfCoinKey", 0) + 50);
    second->SetInt("OnlyInTheSecond", 1);
    second->Save();
    EXPECT_FALSE(second->waitingForDisk());
    EXPECT_EQ(first->GetInt("NumberOfCoinKey", 0), 150);
    first->SetInt("NumberOfCoinKey", first->GetInt("NumberOfCoinKey", 0) + 50);
    EXPECT_EQ(first->GetInt("NumberOfCoinKey", 0), 200);
    EXPECT_FALSE(first->HasKey("OnlyInTheSecond"));

    // The folder is free again once the first copy ends.
    second.reset();
    first.reset();
    auto next = PreferenceStore::Open(dir.path());
    EXPECT_FALSE(next->sharedFolder());
    EXPECT_TRUE(next->isPersistent());
    EXPECT_EQ(next->GetInt("NumberOfCoinKey", 0), 200);
}

TEST(PrefsNumberTest, StoredValuesReadAsNumbersWhateverTheirType) {
    TempDir dir;
    PreferenceStore::Open(dir.path()).reset();
    {
        RawDatabase raw(dir.prefsFile());
        raw.Exec(
            "INSERT INTO prefs VALUES"
            "('int', 'int', 12), ('float', 'float', 12.7), ('text', 'string', ' 13 '),"
            "('words', 'string', 'level twelve'), ('blob', 'int', x'3134'),"
            "('huge', 'int', 99999999999), ('null', 'int', NULL), ('inf', 'float', 9e999)");
    }
    auto store = PreferenceStore::Open(dir.path());
    struct Case {
        const char* key;
        bool present, isInt;
        std::optional<double> value;
    };
    const Case cases[] = {
        {"int", true, true, 12.0},
        {"float", true, false, 12.7},
        {"text", true, false, 13.0},
        {"words", true, false, std::nullopt},
        {"blob", true, false, 14.0},
        {"huge", true, false, 99999999999.0},
        {"null", true, false, std::nullopt},
        {"inf", true, false, INFINITY},
        {"absent", false, false, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        const PreferenceStore::Number n = store->GetNumber(c.key);
        EXPECT_EQ(n.present, c.present);
        EXPECT_EQ(n.isInt, c.isInt);
        EXPECT_EQ(n.value, c.value);
        if (c.present) {
            EXPECT_FALSE(n.shown.empty());
        }
    }
}

}  // namespace
