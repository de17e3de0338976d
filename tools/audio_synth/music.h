// Songs as data: chord charts and melodies written as text, parts generated
// from the chords (bass lines, comping, arpeggios, drum grids), and the
// renderer that turns an arrangement into a seamless stereo loop.
//
// Notation
//   chords   bars separated by "|", chords in a bar by spaces (they share
//            the bar equally): "F | Am7 | Bbmaj7 | Gm7 C7". Qualities:
//            "" m 7 maj7 m7 6 sus2 sus4 7sus4 add9.
//   melody   notes "A4:1.5" (name, octave, beats), rests "r:1", bars
//            separated by "|"; each bar must fill the metre exactly.
//   drums    one character per step (16 steps a bar of 4/4): 'x' accent,
//            'o' normal, '-' ghost, '.' rest; bars separated by "|", and a
//            single bar repeats for the whole loop.
// Authoring mistakes throw std::runtime_error naming the song and the spot.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/audio_synth/dsp.h"
#include "tools/audio_synth/instruments.h"

namespace synth {

/// A note in beats, before timing and swing are applied.
struct Note {
    double beat = 0;
    double beats = 1;
    double pitch = 60;
    float velocity = 0.8f;
};

/// A chord over a span of beats.
struct ChordSpan {
    double beat = 0;
    double beats = 4;
    int root = 0;                ///< Pitch class, 0 = C.
    std::vector<int> intervals;  ///< Semitones above the root, root included.
};

/// One line of the arrangement and how it is mixed.
struct Part {
    Instrument instrument;
    std::vector<Note> notes;
    float gain = 0.5f;
    float pan = 0.0f;
    float reverb = 0.2f;   ///< Send to the reverb.
    float echo = 0.0f;     ///< Send to the echo.
    bool humanize = true;  ///< Small timing and velocity variation.
};

/// A whole loop.
struct Arrangement {
    std::string name;
    double bpm = 100;
    /// Where the off-beat eighth falls within the beat: 0.5 straight, ~0.6 swung.
    double swing = 0.5;
    int beatsPerBar = 4;
    int bars = 8;
    std::vector<Part> parts;
    float reverbSize = 0.6f;
    float reverbDamping = 0.5f;
    /// Echo time in beats (0.75 = dotted eighth).
    double echoBeats = 0.75;
    float echoFeedback = 0.3f;
    /// Loudness target of the finished loop (RMS, dBFS).
    float loudnessDb = -17.0f;
    uint64_t seed = 1;

    /// Seconds of one loop.
    double Seconds() const { return bars * beatsPerBar * 60.0 / bpm; }
};

// --- Parsing ---

/// Chord chart of `song`; throws on an unknown chord or an empty bar.
std::vector<ChordSpan> ParseChords(const std::string& song, const std::string& chart,
                                   int beatsPerBar);
/// Melody line of `song`; throws on bad tokens or bars that do not fill the metre.
std::vector<Note> ParseMelody(const std::string& song, const std::string& melody, int beatsPerBar,
                              float velocity);
/// Notes for one drum voice from a grid (see the header comment), over `bars` bars.
std::vector<Note> ParseDrums(const std::string& song, const std::string& grid, int bars,
                             double pitch = 60);
/// Bars in a chord chart or melody.
int CountBars(const std::string& text);

// --- Generated parts ---

enum class BassStyle {
    Bounce,   ///< Root, fifth on the "and" of two, root, approach into the next chord.
    Walking,  ///< Quarter notes: root, third, fifth, approach.
    Halves,   ///< Root and fifth, half notes.
};
/// A bass line around `lowestRoot` (MIDI note of the lowest root allowed).
std::vector<Note> BassLine(const std::vector<ChordSpan>& chords, BassStyle style, int lowestRoot,
                           float velocity);

enum class CompStyle {
    Held,        ///< The chord held over its span.
    Offbeats,    ///< Short chords on every off-beat eighth.
    Charleston,  ///< On beat one and the "and" of two.
};
/// Chord voicings near `centre` (MIDI), led smoothly from chord to chord.
std::vector<Note> Comp(const std::vector<ChordSpan>& chords, CompStyle style, int centre,
                       float velocity);

/// Arpeggio over each chord: `steps` are indices into the chord tones
/// stacked upwards from near `lowest` (wrapping into higher octaves), one
/// per `stepBeats`.
std::vector<Note> Arpeggio(const std::vector<ChordSpan>& chords, const std::vector<int>& steps,
                           double stepBeats, int lowest, float velocity);

/// Notes shifted by `semitones` (octave doublings).
std::vector<Note> Transpose(std::vector<Note> notes, double semitones, float velocityScale);

// --- Rendering ---

/// Renders `arrangement` as a seamless loop of exactly Seconds(): tails
/// past the end come back in at the start, effects run as if the loop had
/// been playing already, and the result is levelled to the loudness target
/// under a -1.5 dBFS ceiling.
Buffer RenderLoop(const Arrangement& arrangement);

}  // namespace synth
