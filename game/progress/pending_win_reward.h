// The coins of a win that the win screen has not paid yet. A win advances
// the stored progress at once but pays its coins only when the player
// leaves the win screen; the coins are stored with the advance, so a quit
// before Next pays them at the next start instead of losing them.
#pragma once

#include <string_view>

class PendingWinReward {
public:
    PendingWinReward() = delete;

    /// The coins waiting (stored under "PendingWinCoinsKey", default 0); a
    /// stored value below 0 reads as 0, logged.
    static int Coins();
    /// Stores the coins the win just decided will pay.
    static void Set(int coins);
    /// The win screen paid (or the player left a replay): nothing waits.
    static void Clear() { Set(0); }
    /// At start: pays coins a win left waiting, in one transaction with clearing them.
    static void PayLeftover();

private:
    static constexpr std::string_view PendingWinCoinsKey = "PendingWinCoinsKey";
};
