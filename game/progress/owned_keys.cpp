#include "game/progress/owned_keys.h"

#include "engine/prefs/preference_store.h"
#include "game/progress/local_storage.h"

namespace {

constexpr std::string_view kUnlockSuffix = "_isUnlock";
constexpr std::string_view kInUseSuffix = "_isInUse";

std::string Suffixed(std::string_view skinKey, std::string_view suffix) {
    std::string key(skinKey);
    key += suffix;
    return key;
}

}  // namespace

bool StorePopupKeys::IsInitializedDefaultSkin() {
    return LocalStorage::GetFlag(IsInitializedDefaultSkinKey, false);
}
void StorePopupKeys::SetIsInitializedDefaultSkin(bool value) {
    LocalStorage::SetFlag(IsInitializedDefaultSkinKey, value);
}

std::string ItemSkinKeys::SkinKey(std::string_view typeName, int index) {
    std::string key(typeName);
    key += '_';
    key += std::to_string(index);
    return key;
}

bool ItemSkinKeys::IsUnlock(std::string_view skinKey) {
    return LocalStorage::GetFlag(Suffixed(skinKey, kUnlockSuffix), false);
}
void ItemSkinKeys::SetIsUnlock(std::string_view skinKey, bool value) {
    LocalStorage::SetFlag(Suffixed(skinKey, kUnlockSuffix), value);
}

bool ItemSkinKeys::IsInUse(std::string_view skinKey) {
    return LocalStorage::GetFlag(Suffixed(skinKey, kInUseSuffix), false);
}
void ItemSkinKeys::SetIsInUse(std::string_view skinKey, bool value) {
    LocalStorage::SetFlag(Suffixed(skinKey, kInUseSuffix), value);
}

int StoreControllerKeys::UnlockRandomTimes() {
    return engine::prefs::Current().GetInt(UnlockRandomTimesKey, 1);
}
void StoreControllerKeys::SetUnlockRandomTimes(int value) {
    engine::prefs::Current().SetInt(UnlockRandomTimesKey, value);
}

float DinoGameKeys::HiScore() { return engine::prefs::Current().GetFloat(HiScoreKey, 0.0f); }
void DinoGameKeys::SetHiScore(float value) { engine::prefs::Current().SetFloat(HiScoreKey, value); }

int CrossAdsKeys::CrossAdsTotal() { return engine::prefs::Current().GetInt(CrossAdsTotalKey, 0); }
void CrossAdsKeys::SetCrossAdsTotal(int value) {
    engine::prefs::Current().SetInt(CrossAdsTotalKey, value);
}

std::string CrossAdsKeys::InfoKey(int index) {
    std::string key(CrossAdsInfoKey);
    key += std::to_string(index);
    return key;
}

std::string CrossAdsKeys::LoadCrossAdsInfo(int index) {
    return engine::prefs::Current().GetString(InfoKey(index), "");
}

void CrossAdsKeys::SaveCrossAdsInfo(int index, std::string_view entryJson) {
    engine::PreferenceStore& store = engine::prefs::Current();
    store.SetString(InfoKey(index), entryJson);
    store.Save();
}
