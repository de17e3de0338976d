// The game's global progress and settings as static properties over the
// current preference store (engine::prefs::Current()).
//
// Nothing is cached: every getter reads the store and every setter writes it
// at once, so all screens always agree with what is on disk. No key is ever
// deleted and no setter forces a checkpoint; each write is durable anyway.
//
// Flags are stored as the integer 1 (set) or 0 (clear). A read asks for the
// integer with the flag's default as fallback and is true only for exactly 1,
// so a stray value such as 2 reads as false even for flags that default to true.
#pragma once

#include <string_view>

class LocalStorage {
public:
    LocalStorage() = delete;

    /// Number of numbered levels; a constant that never touches the store.
    static constexpr int TotalLevel() { return 150; }

    /// True until the game has started once. Default true.
    static bool FirstOpen();
    /// Stores the first-start flag.
    static void SetFirstOpen(bool value);

    /// Whether sound effects are on. Default true.
    static bool IsSoundEnable();
    /// Stores the sound-effects switch.
    static void SetIsSoundEnable(bool value);

    /// Whether music is on. Default true.
    static bool IsMusicEnable();
    /// Stores the music switch.
    static void SetIsMusicEnable(bool value);

    /// Highest level reached, the one Play starts. Default 1. A stored value
    /// outside 1..TotalLevel() is repaired to the nearest of them (logged).
    static int CurrentLevelID();
    /// Stores the highest level reached; the caller clamps it.
    static void SetCurrentLevelID(int value);

    /// True once the last level has been won or skipped. Default false.
    static bool IsPassedAllLevel();
    /// Stores the all-levels-passed flag.
    static void SetIsPassedAllLevel(bool value);

    /// True once the player pressed the rate button. Default false.
    static bool IsRated();
    /// Stores the rated flag.
    static void SetIsRated(bool value);

    /// One below the level at which the rate popup last opened. Default 0.
    static int RateLevel();
    /// Stores the rate-popup level.
    static void SetRateLevel(int value);

    /// Level at which the gift popup last opened. Default 0.
    static int LastLevelShowGift();
    /// Stores the gift-popup level.
    static void SetLastLevelShowGift(int value);

    /// Coins owned; not clamped, callers that spend check first. Default 0.
    static int NumberOfCoin();
    /// Stores the coin balance.
    static void SetNumberOfCoin(int value);

    /// Hints owned. Default 0.
    static int NumberOfHint();
    /// Stores the hint count.
    static void SetNumberOfHint(int value);

    /// Reads a flag under any key with the encoding above; for classes that
    /// keep keys of their own.
    static bool GetFlag(std::string_view key, bool defaultValue);
    /// Writes a flag under any key as 1 or 0, at once.
    static void SetFlag(std::string_view key, bool value);

private:
    static constexpr std::string_view SoundKey = "SoundKey";
    static constexpr std::string_view MusicKey = "MusicKey";
    static constexpr std::string_view FirstOpenKey = "FirstOpenKey";
    static constexpr std::string_view CurrentLevelKey = "CurrentLevelKey";
    static constexpr std::string_view PassAllLevelKey = "PassAllLevelKey";
    static constexpr std::string_view RatedKey = "RatedKey";
    static constexpr std::string_view RateLevelKey = "RateLevelKey";
    static constexpr std::string_view LastLevelShowGiftKey = "LastLevelShowGiftKey";
    static constexpr std::string_view NumberOfCoinKey = "NumberOfCoinKey";
    static constexpr std::string_view NumberOfHintKey = "NumberOfHintKey";
};
