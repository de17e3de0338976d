// Building blocks shared by the one-shot clips (the game's effects and the
// levels' own stings): notes placed in time, chords, air and glides, the
// room and echo sends, and the final shaping of a clip.
#pragma once

#include <initializer_list>
#include <vector>

#include "tools/audio_synth/dsp.h"
#include "tools/audio_synth/instruments.h"

namespace synth {

inline constexpr double kDt = 1.0 / kRate;

/// One note of a clip, placed in seconds.
struct Hit {
    double time;
    double pitch;
    double length;
    float velocity;
    float pan = 0.0f;
};

/// Renders every hit with `instrument` into `out` at `gain`.
void Play(Buffer& out, const Instrument& instrument, const std::vector<Hit>& hits, float gain,
          Rng& rng);

/// The notes of a chord struck together, spread a little across the stereo field.
std::vector<Hit> Chord(double time, std::initializer_list<double> pitches, double length,
                       float velocity);

/// Band-passed noise whose centre glides from f0 to f1 (log), swelling in
/// over `rise` seconds and out over the rest: the whoosh of air.
std::vector<float> Whoosh(double f0, double f1, double seconds, double rise, double q, Rng& rng);

/// A sine gliding from f0 to f1 (log) with an optional wobble, decaying.
std::vector<float> Glide(double f0, double f1, double seconds, double decay, double wobbleHz = 0,
                         double wobbleDepth = 0);

/// Adds a room (reverb) fed at `send`, growing the clip for its tail.
void AddRoom(Buffer& b, float send, float size, float damping);

/// Adds an echo fed at `send`, growing the clip for its repeats.
void AddEcho(Buffer& b, float send, double seconds, float feedback);

/// Final shaping of a one-shot: no rumble, the tail cut where it has died
/// away, soft edges, and the peak set to `peak`.
Buffer Finish(Buffer b, float peak);

}  // namespace synth
