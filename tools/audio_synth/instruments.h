// Instruments of the clip synthesizer. Each renders one note into a mono
// signal that starts at the note's onset and runs until its sound has died
// away (tails included), always starting from silence without a click.
#pragma once

#include <functional>
#include <vector>

#include "tools/audio_synth/dsp.h"

namespace synth {

/// One note as an instrument sees it.
struct NoteSpec {
    /// MIDI note number; fractions bend the pitch.
    double pitch = 60;
    /// Seconds the key is held (sustained instruments release after it).
    double length = 0.5;
    /// 0..1, loudness and brightness.
    float velocity = 0.8f;
};

/// Renders a note; may draw from `rng` (noise, small variations).
using Instrument = std::function<std::vector<float>(const NoteSpec& note, Rng& rng)>;

// Tuned percussion from decaying partials.
/// Wooden bars: warm, short.
Instrument Marimba();
/// Metal bars: bright, long ringing.
Instrument Glockenspiel();
/// Thumb piano: round, with a faint metallic overtone.
Instrument Kalimba();
/// Steel-pan-like: near-harmonic partials, bouncy.
Instrument Pan();

// Strings and keys.
/// Plucked string (Karplus-Strong); `brightness` 0..1, `sustain` seconds to -60 dB.
Instrument Pluck(float brightness, double sustain);
/// Electric-piano tone from two-operator FM.
Instrument ElectricPiano();

// Sustained voices.
/// Warm pad of detuned saws through a lowpass; follows the note length.
Instrument Pad();
/// Round synth bass: filtered saw over a sine.
Instrument SynthBass();
/// Soft breathy lead with delayed vibrato.
Instrument Flute();
/// Gentle brass from FM, with a scoop into the note.
Instrument Brass();

// Drums (pitch ignored unless noted).
Instrument Kick();
Instrument Snare();
Instrument Clap();
Instrument ClosedHat();
Instrument OpenHat();
Instrument Shaker();
/// Wood block; pitch sets its tone.
Instrument WoodBlock();

}  // namespace synth
