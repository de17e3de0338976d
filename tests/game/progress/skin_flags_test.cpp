// SkinFlags: a skin that becomes owned is announced once; the flags live
// under the cell's key.
#include "game/progress/skin_flags.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/prefs/preference_store.h"
#include "game/events/game_events.h"

namespace {

TEST(SkinFlagsTest, OnlyASkinThatBecomesOwnedIsAnnounced) {
    auto store = engine::PreferenceStore::InMemory();
    engine::prefs::Install(store.get());
    std::vector<std::string> unlocked;
    // The connection is declared after the vector its handler fills, so it is dropped first. The
    // key is copied into a string, so the list does not depend on the event's lifetime.
    engine::ScopedConnection watch = game_events::skinUnlocked.Connect(
        [&](const game_events::SkinUnlocked& e) { unlocked.emplace_back(e.key); });

    SkinFlags::SetUnlocked("ShopItem_3", true);
    SkinFlags::SetUnlocked("ShopItem_3", true);  // already owned
    // This skin was never owned, so storing false changes nothing worth announcing.
    SkinFlags::SetUnlocked("ShopLine_1", false);
    SkinFlags::SetInUse("ShopItem_3", true);
    // Of the four calls only the first turns a flag from not owned to owned, hence one entry.
    EXPECT_EQ(unlocked, std::vector<std::string>{"ShopItem_3"});
    EXPECT_EQ(store->GetInt("ShopItem_3_isUnlock", 0), 1);
    EXPECT_TRUE(SkinFlags::IsInUse("ShopItem_3"));
    EXPECT_FALSE(SkinFlags::IsUnlocked("ShopLine_1"));
}

}  // namespace
