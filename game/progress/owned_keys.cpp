/*
 * Reads and writes the runner's best score and the cached cross-promotion entries directly in the
 * current preference store, checking the score as it is read.
 */
#include "game/progress/owned_keys.h"

#include <cmath>

#include "engine/core/log.h"
#include "engine/prefs/preference_store.h"
#include "game/progress/local_storage.h"

float DinoGameKeys::HiScore() {
    const float stored = engine::prefs::Current().GetFloat(HiScoreKey, 0.0f);
    if (std::isfinite(stored) && stored >= 0.0f && stored <= kMaxScore) return stored;
    engine::log::Error("progress", "stored runner best score {} is outside 0..{}; read as 0",
                       stored, kMaxScore);
    // The bad value stays stored, so each read logs again until a valid score is set.
    return 0.0f;
}
void DinoGameKeys::SetHiScore(float value) { engine::prefs::Current().SetFloat(HiScoreKey, value); }

int CrossAdsKeys::CrossAdsTotal() { return engine::prefs::Current().GetInt(CrossAdsTotalKey, 0); }
void CrossAdsKeys::SetCrossAdsTotal(int value) {
    engine::prefs::Current().SetInt(CrossAdsTotalKey, value);
}

std::string CrossAdsKeys::InfoKey(int index) {
    // Index 3 gives `CROSS_ADS_INFO3`.
    std::string key(CrossAdsInfoKey);
    key += std::to_string(index);
    return key;
}

std::string CrossAdsKeys::LoadCrossAdsInfo(int index) {
    return engine::prefs::Current().GetString(InfoKey(index), "");
}

void CrossAdsKeys::SaveCrossAdsInfo(int index, std::string_view entryJson) {
    engine::PreferenceStore& store = engine::prefs::Current();
    // The entry is set before Save so that the flush includes it; the entry count is stored
    // separately by SetCrossAdsTotal.
    store.SetString(InfoKey(index), entryJson);
    store.Save();
}
