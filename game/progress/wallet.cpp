/*
 * Each change reads the stored count, writes the saturated sum and reads it back, so the signal
 * reports what storage really kept; no signal goes out when the count did not move.
 */
#include "game/progress/wallet.h"

#include "engine/core/math.h"
#include "game/events/game_events.h"
#include "game/progress/local_storage.h"

int Wallet::Coins() { return LocalStorage::NumberOfCoin(); }

int Wallet::Hints() { return LocalStorage::NumberOfHint(); }

void Wallet::AddCoins(int delta) {
    const int before = LocalStorage::NumberOfCoin();
    LocalStorage::SetNumberOfCoin(engine::SaturatingAdd(before, delta));
    const int after = LocalStorage::NumberOfCoin();
    if (after != before) game_events::coinsChanged.Emit({after, after - before});
}

bool Wallet::SpendCoins(int price) {
    // A price equal to the balance passes: 30 coins at price 30 leave 0.
    if (Coins() < price) return false;
    AddCoins(-price);
    return true;
}

void Wallet::AddHints(int delta) {
    const int before = LocalStorage::NumberOfHint();
    LocalStorage::SetNumberOfHint(engine::SaturatingAdd(before, delta));
    const int after = LocalStorage::NumberOfHint();
    if (after != before) game_events::hintsChanged.Emit({after, after - before});
}
