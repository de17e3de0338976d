// The stings levels play on their own audio source (a level's LevelSound):
// clips written for a kind of level, shared by every level of that kind.
#pragma once

#include <vector>

#include "tools/audio_synth/effects.h"

namespace synth {

/// Every level sting, each under Audio/Levels/.
const std::vector<EffectClip>& LevelClips();

}  // namespace synth
