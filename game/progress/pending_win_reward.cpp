/*
 * Keeps one coin amount in the preference store until it is paid into the wallet, treating
 * negative amounts as 0.
 */
#include "game/progress/pending_win_reward.h"

#include "engine/core/log.h"
#include "engine/prefs/preference_store.h"
#include "game/progress/wallet.h"

int PendingWinReward::Coins() {
    const int stored = engine::prefs::Current().GetInt(PendingWinCoinsKey, 0);
    if (stored >= 0) return stored;
    engine::log::Error("progress", "stored pending win coins {} are below 0; read as 0", stored);
    return 0;
}

void PendingWinReward::Set(int coins) {
    engine::prefs::Current().SetInt(PendingWinCoinsKey, coins < 0 ? 0 : coins);
}

void PendingWinReward::PayLeftover() {
    const int coins = Coins();
    // Coins() reports a negative value as 0, so the raw value is read again to tell damage from
    // nothing waiting.
    if (coins == 0) {
        // A damaged (negative) value is put right so it is not reported again.
        if (engine::prefs::Current().GetInt(PendingWinCoinsKey, 0) != 0) Clear();
        return;
    }
    engine::log::Info("progress", "paying the {} coins of a win left before its screen paid",
                      coins);
    // Paying and clearing belong together: coins paid but still marked as waiting would be paid
    // again at the next start.
    engine::prefs::Current().WriteTogether([coins] {
        Wallet::AddCoins(coins);
        Clear();
    });
}
