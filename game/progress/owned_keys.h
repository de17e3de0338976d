// Preference keys that belong to classes outside the progress folder (the
// runner, the cross-promotion cache: CrossAdsManager reads and writes its
// entries through CrossAdsKeys), grouped by owner.
// Same rules as LocalStorage: no caching, writes at once, flags as 1/0.
#pragma once

#include <string>
#include <string_view>

/// The runner mini-game's best score.
class DinoGameKeys {
public:
    DinoGameKeys() = delete;

    /// The highest score a best may hold: a run would take some 39 hours to
    /// reach it, so a stored value above it (or not a number) is damage.
    static constexpr float kMaxScore = 1e9f;

    /// Best runner score in score points. Default 0; a stored value outside
    /// 0..kMaxScore, infinite or not a number reads as 0 (logged).
    static float HiScore();
    /// Stores the best runner score.
    static void SetHiScore(float value);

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
