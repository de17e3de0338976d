// Where the game keeps its files between runs.
#pragma once

#include <filesystem>

namespace engine {

/// `$XDG_DATA_HOME/inkway` when XDG_DATA_HOME is set to an absolute path, else
/// `$HOME/.local/share/inkway` (HOME from the environment, or the user's entry
/// in the password database when HOME is unset or relative). Empty when no home
/// folder can be found; PreferenceStore::Open then keeps preferences in memory.
/// Reads the environment, so call it from the game thread at start-up.
std::filesystem::path DefaultDataDirectory();

}  // namespace engine
