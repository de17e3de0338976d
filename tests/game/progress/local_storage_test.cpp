// LocalStorage and the keys kept beside it: exact key strings, defaults on a
// fresh install, the flag encoding, and reads that always go to the store.
#include "game/progress/local_storage.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "engine/prefs/preference_store.h"
#include "game/progress/owned_keys.h"
#include "game/ui/item_skin.h"
#include "game/ui/store_controller.h"
#include "game/ui/store_popup.h"
#include "tests/engine/prefs/prefs_test_util.h"

namespace {

using engine::PreferenceStore;

/// The flags of a skin cell outside any scene: they are only its key's.
bool SkinUnlocked(const char* key) {
    ItemSkin skin;
    skin.key = key;
    return skin.IsUnlock();
}
bool SkinInUse(const char* key) {
    ItemSkin skin;
    skin.key = key;
    return skin.IsInUse();
}
// Writes both flags on every call, so passing false for one clears it. The cell is a throwaway:
// only its key ties it to what SkinUnlocked and SkinInUse read back later.
void SetSkinFlags(const char* key, bool unlock, bool inUse) {
    ItemSkin skin;
    skin.key = key;
    skin.SetIsUnlock(unlock);
    skin.SetIsInUse(inUse);
}

// A fresh in-memory store installed as the current one for each test.
class ProgressTest : public ::testing::Test {
protected:
    // The progress facades are static and reach whichever store is installed, so this must run
    // before a test touches any of them. Install gets a raw pointer; the fixture keeps the
    // ownership.
    void SetUp() override { engine::prefs::Install(store.get()); }

    // GoogleTest builds a new fixture object for each test, so each test starts with an empty
    // store. The fresh values in the tables below depend on that.
    std::unique_ptr<PreferenceStore> store = PreferenceStore::InMemory();
};

// Ties one stored key to the accessors that should use it. The key is spelled out here and not
// taken from the game code, so renaming it there fails a test instead of silently losing what
// players have saved.
struct FlagProperty {
    const char* key;
    std::function<bool()> get;
    std::function<void(bool)> set;
    bool fresh;  // value on a fresh install
};

// The two skin rows reach their keys through ItemSkin, which joins the cell key and a suffix.
// Building the table only wraps the accessors; none is called before SetUp has installed a store.
const FlagProperty kFlags[] = {
    {"FirstOpenKey", LocalStorage::FirstOpen, LocalStorage::SetFirstOpen, true},
    {"SoundKey", LocalStorage::IsSoundEnable, LocalStorage::SetIsSoundEnable, true},
    {"MusicKey", LocalStorage::IsMusicEnable, LocalStorage::SetIsMusicEnable, true},
    {"PassAllLevelKey", LocalStorage::IsPassedAllLevel, LocalStorage::SetIsPassedAllLevel, false},
    {"RatedKey", LocalStorage::IsRated, LocalStorage::SetIsRated, false},
    {"IsInitializedDefaultSkinKey", StorePopup::IsInitializedDefaultSkin,
     StorePopup::SetIsInitializedDefaultSkin, false},
    {"ShopItem_0_isUnlock", [] { return SkinUnlocked("ShopItem_0"); },
     [](bool v) { SetSkinFlags("ShopItem_0", v, false); }, false},
    {"ShopLine_11_isInUse", [] { return SkinInUse("ShopLine_11"); },
     [](bool v) { SetSkinFlags("ShopLine_11", v, v); }, false},
};

// The integer counterpart of FlagProperty, with fresh as the value read while the key is absent.
struct IntProperty {
    const char* key;
    std::function<int()> get;
    std::function<void(int)> set;
    int fresh;
};

// The current level and UnlockRandomTimes start at 1, the other counters at 0. The last two keys
// carry no Key suffix and must stay spelled as they are.
const IntProperty kInts[] = {
    {"CurrentLevelKey", LocalStorage::CurrentLevelID, LocalStorage::SetCurrentLevelID, 1},
    {"RateLevelKey", LocalStorage::RateLevel, LocalStorage::SetRateLevel, 0},
    {"LastLevelShowGiftKey", LocalStorage::LastLevelShowGift, LocalStorage::SetLastLevelShowGift,
     0},
    {"NumberOfCoinKey", LocalStorage::NumberOfCoin, LocalStorage::SetNumberOfCoin, 0},
    {"NumberOfHintKey", LocalStorage::NumberOfHint, LocalStorage::SetNumberOfHint, 0},
    {"UnlockRandomTimes", StoreController::UnlockRandomTimes, StoreController::SetUnlockRandomTimes,
     1},
    {"CROSS_ADS_TOTAL", CrossAdsKeys::CrossAdsTotal, CrossAdsKeys::SetCrossAdsTotal, 0},
};

// Checked at compile time. The levels 30 and 77 that the tests below store have to stay within
// this total, because a level outside its range is changed when read.
static_assert(LocalStorage::TotalLevel() == 150);

TEST_F(ProgressTest, FreshInstallReadsTheDefaults) {
    // All getters run before any HasKey check below, so a getter that saved its own default would
    // be caught there.
    for (const FlagProperty& p : kFlags) EXPECT_EQ(p.get(), p.fresh) << p.key;
    for (const IntProperty& p : kInts) EXPECT_EQ(p.get(), p.fresh) << p.key;
    EXPECT_EQ(DinoGameKeys::HiScore(), 0.0f);
    // An entry that was never saved reads as an empty string.
    EXPECT_EQ(CrossAdsKeys::LoadCrossAdsInfo(0), "");
    // Reading defaults writes nothing.
    for (const FlagProperty& p : kFlags) EXPECT_FALSE(store->HasKey(p.key)) << p.key;
    for (const IntProperty& p : kInts) EXPECT_FALSE(store->HasKey(p.key)) << p.key;
}

TEST_F(ProgressTest, FlagsAreStoredAsOneOrZeroUnderTheirKey) {
    for (const FlagProperty& p : kFlags) {
        SCOPED_TRACE(p.key);
        p.set(true);
        // The fallback -5 is neither 1 nor 0, so a flag written under another key, or not written
        // at all, cannot pass for a stored one.
        EXPECT_EQ(store->GetInt(p.key, -5), 1);
        EXPECT_TRUE(p.get());
        p.set(false);
        EXPECT_EQ(store->GetInt(p.key, -5), 0);
        EXPECT_FALSE(p.get());
    }
}

// Only exactly 1 is true, also for flags whose default is true.
TEST_F(ProgressTest, FlagsHoldingAnyOtherIntegerReadFalse) {
    for (const FlagProperty& p : kFlags) {
        // All three are nonzero, so a getter that merely converted the integer to bool would
        // return true and fail here. For FirstOpenKey it also shows that the default of true
        // applies only while the key is absent.
        for (int stored : {2, -1, 100}) {
            store->SetInt(p.key, stored);
            EXPECT_FALSE(p.get()) << p.key << " = " << stored;
        }
    }
}

TEST_F(ProgressTest, IntsAreStoredUnderTheirKey) {
    for (const IntProperty& p : kInts) {
        SCOPED_TRACE(p.key);
        // Coins are not clamped here (callers check before spending); the
        // current level and the price step are repaired into their ranges when read.
        const std::string_view key(p.key);
        // The two repaired values get 30, which lies inside their ranges; -30 would read back as
        // something else. The other counters get -30 to show that a negative number survives the
        // round trip. The key is a string_view so that == compares characters and not pointers.
        const int value = key == "CurrentLevelKey" || key == "UnlockRandomTimes" ? 30 : -30;
        p.set(value);
        // The fallback 0 differs from both 30 and -30, so a missing key fails.
        EXPECT_EQ(store->GetInt(p.key, 0), value);
        EXPECT_EQ(p.get(), value);
    }
}

// Another writer (another facade over the same key, the store directly)
// changes the value between two reads.
TEST_F(ProgressTest, EveryReadGoesToTheStore) {
    for (const FlagProperty& p : kFlags) {
        // This first read gives a getter the chance to cache its value; the direct store write
        // that follows would then go unnoticed and fail the second read.
        EXPECT_EQ(p.get(), p.fresh);
        // Stores the opposite of the default: a flag that starts true gets 0, one that starts
        // false gets 1.
        store->SetInt(p.key, p.fresh ? 0 : 1);
        EXPECT_EQ(p.get(), !p.fresh) << p.key;
    }
    for (const IntProperty& p : kInts) {
        EXPECT_EQ(p.get(), p.fresh);
        // 77 differs from every default in the table and is within the ranges of the two repaired
        // values.
        store->SetInt(p.key, 77);
        EXPECT_EQ(p.get(), 77) << p.key;
    }
    EXPECT_EQ(DinoGameKeys::HiScore(), 0.0f);
    store->SetFloat("dino_hiscore", 12.5f);
    EXPECT_EQ(DinoGameKeys::HiScore(), 12.5f);
}

TEST_F(ProgressTest, FacadesFollowTheInstalledStore) {
    LocalStorage::SetNumberOfCoin(300);
    auto other = PreferenceStore::InMemory();
    // From here the facades see an empty store, so the coins read 0 although 300 are still held by
    // the first one.
    engine::prefs::Install(other.get());
    EXPECT_EQ(LocalStorage::NumberOfCoin(), 0);
    // Switching back must find the 300 untouched. It also leaves the fixture's store installed
    // when the local one is destroyed at the end of the test.
    engine::prefs::Install(store.get());
    EXPECT_EQ(LocalStorage::NumberOfCoin(), 300);
}

TEST_F(ProgressTest, OwningAndUsingASkinAreSeparateFlagsOfItsKey) {
    SetSkinFlags("ShopItem_3", true, false);
    EXPECT_EQ(store->GetInt("ShopItem_3_isUnlock", -1), 1);
    // With -1 as the fallback, 0 proves that the flag was written as false and not just left out.
    EXPECT_EQ(store->GetInt("ShopItem_3_isInUse", -1), 0);
    EXPECT_TRUE(SkinUnlocked("ShopItem_3"));
    EXPECT_FALSE(SkinInUse("ShopItem_3"));
    // Same number but another prefix, hence another key: owning ShopItem_3 must not unlock
    // ShopLine_3.
    EXPECT_FALSE(SkinUnlocked("ShopLine_3"));
}

TEST_F(ProgressTest, HiScoreIsAFloatUnderDinoHiscore) {
    // 1234.75 has an exact binary form, so plain equality is enough, and its fraction would be
    // lost if the score were stored as an integer.
    DinoGameKeys::SetHiScore(1234.75f);
    EXPECT_EQ(store->GetFloat("dino_hiscore", 0.0f), 1234.75f);
    EXPECT_EQ(DinoGameKeys::HiScore(), 1234.75f);
}

TEST_F(ProgressTest, CrossAdsEntriesAreKeyedByPlainDecimalIndex) {
    CrossAdsKeys::SaveCrossAdsInfo(0, R"({"id":1})");
    CrossAdsKeys::SaveCrossAdsInfo(10, R"({"id":11})");

    EXPECT_EQ(store->GetString("CROSS_ADS_INFO0", ""), R"({"id":1})");
    EXPECT_EQ(store->GetString("CROSS_ADS_INFO10", ""), R"({"id":11})");
    // Index 10 gives CROSS_ADS_INFO10. A zero-padded index would have produced this key instead.
    EXPECT_FALSE(store->HasKey("CROSS_ADS_INFO010"));
    EXPECT_EQ(CrossAdsKeys::LoadCrossAdsInfo(10), R"({"id":11})");
    EXPECT_EQ(CrossAdsKeys::LoadCrossAdsInfo(1), "");
}

// Writes are durable on their own; the only checkpoint in the game follows a
// cross-promotion entry. A pending -wal shows that no checkpoint ran.
class PersistentProgressTest : public ::testing::Test {
protected:
    void SetUp() override { engine::prefs::Install(store.get()); }

    // Must stay declared before the store: members are built in this order, so the directory
    // exists when Open runs, and are destroyed in reverse, so the store goes first.
    prefs_test::TempDir dir;
    std::unique_ptr<PreferenceStore> store = PreferenceStore::Open(dir.path());
};

TEST_F(PersistentProgressTest, OnlySavingACrossAdsEntryCheckpoints) {
    // The file sizes below mean nothing unless the store is backed by a file, so the test stops
    // here otherwise.
    ASSERT_TRUE(store->isPersistent());
    // The log's name is the whole file name plus the suffix, so it is appended to the string; the
    // path operator / would name a child instead.
    std::filesystem::path wal = dir.prefsFile().string() + "-wal";

    LocalStorage::SetNumberOfCoin(50);
    LocalStorage::SetIsSoundEnable(false);
    SetSkinFlags("ShopItem_0", true, false);
    CrossAdsKeys::SetCrossAdsTotal(1);
    // None of the four kinds of write above may empty the log, not even the cross-promotion total,
    // which is stored apart from the entries.
    EXPECT_GT(std::filesystem::file_size(wal), 0u);

    CrossAdsKeys::SaveCrossAdsInfo(0, R"({"id":1})");
    // The checkpoint has to truncate the log to zero bytes, and it takes in the earlier pending
    // writes as well as the new entry.
    EXPECT_EQ(std::filesystem::file_size(wal), 0u);
}

}  // namespace
