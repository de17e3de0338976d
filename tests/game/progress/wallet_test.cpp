// Wallet: every change of the coins or hints is stored and announced once,
// counts stop at the limits, and a purchase the balance cannot pay for
// changes nothing.
#include "game/progress/wallet.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "engine/prefs/preference_store.h"
#include "game/events/game_events.h"
#include "game/progress/local_storage.h"

namespace {

// Records what the wallet announces while a fresh store is installed. The members are public
// because Counter, outside the class, uses Seen and points at the event lists.
class WalletTest : public ::testing::Test {
public:
    void SetUp() override {
        engine::prefs::Install(store.get());
        connections +=
            game_events::coinsChanged.Connect([this](const game_events::CounterChanged& e) {
                coinEvents.push_back({e.total, e.delta});
            });
        connections +=
            game_events::hintsChanged.Connect([this](const game_events::CounterChanged& e) {
                hintEvents.push_back({e.total, e.delta});
            });
    }

    // One announcement: the balance after the change and the change itself. The defaulted
    // comparison lets whole lists be checked at once, which also catches a repeated or surplus
    // event.
    struct Seen {
        int total, delta;
        bool operator==(const Seen&) const = default;
    };

    std::unique_ptr<engine::PreferenceStore> store = engine::PreferenceStore::InMemory();
    engine::ConnectionList connections;
    std::vector<Seen> coinEvents, hintEvents;
};

struct Counter {
    const char* name;
    std::function<void(int)> set;
    std::function<int()> get;
    std::function<void(int)> add;
    // Points at a member and not at a list, since each test has its own fixture object; the test
    // body resolves it with this->*.
    std::vector<WalletTest::Seen> WalletTest::*events;
};

TEST_F(WalletTest, ChangesAreStoredAndAnnouncedOnceAndStopAtTheLimits) {
    constexpr int kMax = std::numeric_limits<int32_t>::max();
    constexpr int kMin = std::numeric_limits<int32_t>::min();
    const Counter counters[] = {
        {"coins", LocalStorage::SetNumberOfCoin, Wallet::Coins, Wallet::AddCoins,
         &WalletTest::coinEvents},
        {"hints", LocalStorage::SetNumberOfHint, Wallet::Hints, Wallet::AddHints,
         &WalletTest::hintEvents},
    };
    struct Case {
        int stored, change, expected;
        bool announced;
    };
    // Sums past a limit stop there: kMax - 10 plus 50 gives kMax with a delta of 10, and kMin + 5
    // minus 50 gives kMin with a delta of -5. Where the balance ends up unchanged, as with kMax
    // plus 50, no event is expected.
    const Case cases[] = {
        {100, 30, 130, true},
        {100, -130, -30, true},  // a negative change is not refused here
        {100, 0, 100, false},
        {kMax - 10, 50, kMax, true},  // announced with the change actually made
        {kMax, 50, kMax, false},
        {kMin + 5, -50, kMin, true},
    };
    for (const Counter& counter : counters) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(counter.name) + " " + std::to_string(c.stored) + " + " +
                         std::to_string(c.change));
            counter.set(c.stored);
            std::vector<Seen>& events = this->*counter.events;
            // Cleared after the starting balance is set, so that only events caused by the add are
            // judged.
            events.clear();
            counter.add(c.change);
            EXPECT_EQ(counter.get(), c.expected);
            if (c.announced) {
                // The expected delta is the difference between the balances, not the requested
                // change.
                EXPECT_EQ(events, (std::vector<Seen>{{c.expected, c.expected - c.stored}}));
            } else {
                EXPECT_TRUE(events.empty());
            }
        }
    }
}

TEST_F(WalletTest, SpendingTakesThePriceOnlyWhenTheBalanceCoversIt) {
    LocalStorage::SetNumberOfCoin(250);
    // One coin more than the balance: the call must refuse, keep all 250 and announce nothing.
    EXPECT_FALSE(Wallet::SpendCoins(251));
    EXPECT_EQ(Wallet::Coins(), 250);
    EXPECT_TRUE(coinEvents.empty());

    // A price equal to the balance is still covered and leaves exactly 0.
    EXPECT_TRUE(Wallet::SpendCoins(250));
    EXPECT_EQ(Wallet::Coins(), 0);
    EXPECT_EQ(coinEvents, (std::vector<Seen>{{0, -250}}));
}

}  // namespace
