/*
 * Stores two independent flags per skin, unlocked and in use, under keys built from the skin's own
 * key, and announces a new unlock.
 */
#include "game/progress/skin_flags.h"

#include <string>

#include "game/events/game_events.h"
#include "game/progress/local_storage.h"

namespace {

constexpr std::string_view kUnlockSuffix = "_isUnlock";
constexpr std::string_view kInUseSuffix = "_isInUse";

// Key `a` with the unlock suffix gives `a_isUnlock`.
std::string Suffixed(std::string_view key, std::string_view suffix) {
    std::string stored(key);
    stored += suffix;
    return stored;
}

}  // namespace

bool SkinFlags::IsUnlocked(std::string_view key) {
    return LocalStorage::GetFlag(Suffixed(key, kUnlockSuffix), false);
}

void SkinFlags::SetUnlocked(std::string_view key, bool value) {
    // Read before the write, which would hide the change; unlocking an already unlocked skin emits
    // nothing.
    const bool was = IsUnlocked(key);
    LocalStorage::SetFlag(Suffixed(key, kUnlockSuffix), value);
    if (value && !was) game_events::skinUnlocked.Emit(game_events::SkinUnlocked{key});
}

bool SkinFlags::IsInUse(std::string_view key) {
    return LocalStorage::GetFlag(Suffixed(key, kInUseSuffix), false);
}

// Changes this key alone; the flag of another skin in use stays set.
void SkinFlags::SetInUse(std::string_view key, bool value) {
    LocalStorage::SetFlag(Suffixed(key, kInUseSuffix), value);
}
