/*
 * Maps each progress value and setting to its own key in the current preference store. Flags and
 * plain numbers go through two small integer helpers, with the default for a missing key given at
 * the call. The current level takes a longer path: its getter checks the stored number and writes
 * back a corrected one, so reading it can change the store.
 */
#include "game/progress/local_storage.h"

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "engine/prefs/preference_store.h"

namespace {

int ReadInt(std::string_view key, int defaultValue) {
    return engine::prefs::Current().GetInt(key, defaultValue);
}

void WriteInt(std::string_view key, int value) { engine::prefs::Current().SetInt(key, value); }

}  // namespace

bool LocalStorage::GetFlag(std::string_view key, bool defaultValue) {
    return ReadInt(key, defaultValue ? 1 : 0) == 1;
}

void LocalStorage::SetFlag(std::string_view key, bool value) { WriteInt(key, value ? 1 : 0); }

bool LocalStorage::FirstOpen() { return GetFlag(FirstOpenKey, true); }
void LocalStorage::SetFirstOpen(bool value) { SetFlag(FirstOpenKey, value); }

bool LocalStorage::IsSoundEnable() { return GetFlag(SoundKey, true); }
void LocalStorage::SetIsSoundEnable(bool value) { SetFlag(SoundKey, value); }

bool LocalStorage::IsMusicEnable() { return GetFlag(MusicKey, true); }
void LocalStorage::SetIsMusicEnable(bool value) { SetFlag(MusicKey, value); }

int LocalStorage::CurrentLevelID() {
    const engine::PreferenceStore::Number stored =
        engine::prefs::Current().GetNumber(CurrentLevelKey);
    // A fresh store reads as level 1 without anything being written.
    if (!stored.present) return 1;
    const double number = stored.value.value_or(1.0);
    // An integer in range is returned untouched; otherwise 0 becomes 1, 151 becomes 150 and a
    // float 2.6 becomes 3. Clamping comes before the cast to int, so a huge number cannot overflow
    // it.
    if (stored.isInt && number >= 1 && number <= TotalLevel()) return static_cast<int>(number);
    // A hand-edited or damaged save (out of range, a float, text, a blob):
    // put the player on the nearest real level, so that the next win builds
    // on the progress instead of starting over at level 1.
    const int level = static_cast<int>(std::clamp(std::round(number), 1.0, double(TotalLevel())));
    if (stored.value) {
        engine::log::Error("progress",
                           "stored current level {} is not a level of 1..{}; repaired to {}",
                           stored.shown, TotalLevel(), level);
    } else {
        engine::log::Error("progress",
                           "stored current level {} is not a number; repaired to {} (the value "
                           "is quoted here to restore it by hand)",
                           stored.shown, level);
    }
    // The repaired integer passes the range check on the next read, so the same damage is not
    // logged again.
    WriteInt(CurrentLevelKey, level);
    return level;
}
// Stores the value as given: 151 would be corrected to 150, with an error logged, on the next
// read.
void LocalStorage::SetCurrentLevelID(int value) { WriteInt(CurrentLevelKey, value); }

// The level number stops at 150, so it cannot tell reaching the last level from finishing it; this
// flag can.
bool LocalStorage::IsPassedAllLevel() { return GetFlag(PassAllLevelKey, false); }
void LocalStorage::SetIsPassedAllLevel(bool value) { SetFlag(PassAllLevelKey, value); }

bool LocalStorage::IsRated() { return GetFlag(RatedKey, false); }
void LocalStorage::SetIsRated(bool value) { SetFlag(RatedKey, value); }

int LocalStorage::RateLevel() { return ReadInt(RateLevelKey, 0); }
void LocalStorage::SetRateLevel(int value) { WriteInt(RateLevelKey, value); }

int LocalStorage::LastLevelShowGift() { return ReadInt(LastLevelShowGiftKey, 0); }
void LocalStorage::SetLastLevelShowGift(int value) { WriteInt(LastLevelShowGiftKey, value); }

// A negative balance comes back as stored; there is no repair like the level's.
int LocalStorage::NumberOfCoin() { return ReadInt(NumberOfCoinKey, 0); }
void LocalStorage::SetNumberOfCoin(int value) { WriteInt(NumberOfCoinKey, value); }

int LocalStorage::NumberOfHint() { return ReadInt(NumberOfHintKey, 0); }
void LocalStorage::SetNumberOfHint(int value) { WriteInt(NumberOfHintKey, value); }
