// The game's sound effects: interface sounds, gameplay cues, win and lose
// stings, popup fanfares and the drawing loop.
#pragma once

#include <string>
#include <vector>

#include "tools/audio_synth/dsp.h"

namespace synth {

/// An effect and the resource path it is written to (without extension).
struct EffectClip {
    std::string path;
    Buffer (*make)();
    /// True for clips made to loop seamlessly (checked at the seam, not at the edges).
    bool loop = false;
};

/// Every effect of the game.
const std::vector<EffectClip>& Effects();

}  // namespace synth
