// Preference keys kept by classes other than LocalStorage, grouped by the
// class that will own them so each group can move into its owner unchanged.
// Same rules as LocalStorage: no caching, writes at once, flags as 1/0.
#pragma once

#include <string>
#include <string_view>

/// The store popup's one-time setup of the default skins.
class StorePopupKeys {
public:
    StorePopupKeys() = delete;

    /// True once the first skin of each store page was unlocked and put in use. Default false.
    static bool IsInitializedDefaultSkin();
    /// Stores the default-skins flag.
    static void SetIsInitializedDefaultSkin(bool value);

private:
    static constexpr std::string_view IsInitializedDefaultSkinKey = "IsInitializedDefaultSkinKey";
};

/// Ownership flags of each skin cell, keyed by the cell's position.
class ItemSkinKeys {
public:
    ItemSkinKeys() = delete;

    /// The key of the skin cell at 0-based `index` (>= 0) among all cells of the
    /// pages of `typeName` ("ShopItem" or "ShopLine"): SkinKey("ShopItem", 0) is
    /// "ShopItem_0". Moving a cell moves its flags with the position.
    static std::string SkinKey(std::string_view typeName, int index);

    /// True when the skin is owned. Default false.
    static bool IsUnlock(std::string_view skinKey);
    /// Stores the owned flag under `<skinKey>_isUnlock`.
    static void SetIsUnlock(std::string_view skinKey, bool value);

    /// True when the skin is the one in use for its type. Default false.
    static bool IsInUse(std::string_view skinKey);
    /// Stores the in-use flag under `<skinKey>_isInUse`.
    static void SetIsInUse(std::string_view skinKey, bool value);
};

/// The store controller's position in the random-unlock price table.
class StoreControllerKeys {
public:
    StoreControllerKeys() = delete;

    /// Current 1-based step of the random-unlock price table. Default 1.
    static int UnlockRandomTimes();
    /// Stores the random-unlock step.
    static void SetUnlockRandomTimes(int value);

private:
    static constexpr std::string_view UnlockRandomTimesKey = "UnlockRandomTimes";
};

/// The runner mini-game's best score.
class DinoGameKeys {
public:
    DinoGameKeys() = delete;

    /// Best runner score in score points. Default 0.
    static float HiScore();
    /// Stores the best runner score.
    static void SetHiScore(float value);

private:
    static constexpr std::string_view HiScoreKey = "dino_hiscore";
};

/// The cross-promotion cache: the entry count and one JSON text per entry.
class CrossAdsKeys {
public:
    CrossAdsKeys() = delete;

    /// Number of cross-promotion entries last received. Default 0.
    static int CrossAdsTotal();
    /// Stores the entry count.
    static void SetCrossAdsTotal(int value);

    /// The JSON text stored for entry `index` (>= 0); empty when none.
    static std::string LoadCrossAdsInfo(int index);
    /// Stores the JSON text of entry `index` (>= 0), then checkpoints the store:
    /// the one explicit flush in the game, taken after a video download.
    static void SaveCrossAdsInfo(int index, std::string_view entryJson);

private:
    /// "CROSS_ADS_INFO" followed by `index` in decimal, without leading zeros.
    static std::string InfoKey(int index);

    static constexpr std::string_view CrossAdsTotalKey = "CROSS_ADS_TOTAL";
    static constexpr std::string_view CrossAdsInfoKey = "CROSS_ADS_INFO";
};
