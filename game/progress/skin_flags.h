// Ownership and use of the store's skins, stored under each store cell's key
// ("ShopItem_0_isUnlock", "ShopItem_0_isInUse"), with the same rules as
// LocalStorage (no caching, flags as 1/0). A skin that becomes owned raises
// skinUnlocked once.
#pragma once

#include <string_view>

class SkinFlags {
public:
    SkinFlags() = delete;

    /// True once the skin of `key` is owned. Default false.
    static bool IsUnlocked(std::string_view key);
    /// Stores ownership; raises skinUnlocked when a skin not owned becomes owned.
    static void SetUnlocked(std::string_view key, bool value);

    /// True while the skin of `key` is the one in use on its store page. Default false.
    static bool IsInUse(std::string_view key);
    /// Stores the in-use mark.
    static void SetInUse(std::string_view key, bool value);
};
