// Wallet: the player's coins and hints. Every change of either goes through
// here, so the stored count and the coinsChanged / hintsChanged signals
// never disagree: a change that moves the stored count raises its signal
// once, with the new total and the change actually made.
//
// Counts saturate at the limits of a 32-bit integer instead of wrapping.
#pragma once

class Wallet {
public:
    Wallet() = delete;

    /// The stored coin count.
    static int Coins();
    /// The stored hint count.
    static int Hints();

    /// Adds `delta` coins (may be negative) and raises coinsChanged when the count moved.
    static void AddCoins(int delta);
    /// Takes `price` coins when the player has that many; false, and nothing
    /// changes, when they have fewer.
    static bool SpendCoins(int price);
    /// Adds `delta` hints (may be negative) and raises hintsChanged when the count moved.
    static void AddHints(int delta);
};
