// The game's music: two loops for each moment (main menu, level select,
// play), all in major keys.
#pragma once

#include <string>
#include <vector>

#include "tools/audio_synth/music.h"

namespace synth {

/// A music loop and the resource path it is written to (without extension).
struct Track {
    std::string path;
    Arrangement (*make)();
};

/// Every music loop of the game.
const std::vector<Track>& Tracks();

}  // namespace synth
