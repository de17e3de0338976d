/*
 * Turns text notation into notes, derives accompaniment from the parsed chords and mixes an
 * arrangement down to a stereo loop. Chord spans from ParseChords feed BassLine, Comp and
 * Arpeggio, while melodies and drum grids become notes directly. Positions stay in beats until
 * RenderLoop converts them to seconds, so tempo and swing are applied in one place. RenderLoop
 * then works in a fixed order: place the notes, fold the tails, run the effects, set the loudness,
 * limit the peaks.
 */
#include "tools/audio_synth/music.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <numeric>
#include <sstream>
#include <stdexcept>

namespace synth {
namespace {

// The noreturn lets ParseNumber end in this call without a value, and lets ParseDrums leave
// velocity unset in its default case.
[[noreturn]] void Fail(const std::string& song, const std::string& what) {
    throw std::runtime_error("song " + song + ": " + what);
}

// An empty piece between two separators is kept, but a trailing separator adds none: "F||G" gives
// three parts, "F|" gives one and empty text gives none. The parsers depend on this to notice a
// blank bar.
std::vector<std::string> Split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    std::string part;
    std::istringstream in(text);
    while (std::getline(in, part, separator)) parts.push_back(part);
    return parts;
}

std::vector<std::string> Words(const std::string& text) {
    std::vector<std::string> words;
    std::istringstream in(text);
    for (std::string w; in >> w;) words.push_back(w);
    return words;
}

// Reads a pitch class with its accidental from the front of `text`; -1 if none.
int ReadPitchClass(const std::string& text, size_t& pos) {
    static const std::map<char, int> kNatural = {{'C', 0}, {'D', 2}, {'E', 4}, {'F', 5},
                                                 {'G', 7}, {'A', 9}, {'B', 11}};
    // pos moves only past what was read, so the caller finds the quality or octave there: "Bbmaj7"
    // returns 10 and leaves "maj7". The final modulo wraps Cb from -1 to 11 and B# from 12 to 0.
    if (pos >= text.size() || !kNatural.count(text[pos])) return -1;
    int pc = kNatural.at(text[pos++]);
    if (pos < text.size() && text[pos] == '#') {
        ++pc;
        ++pos;
    } else if (pos < text.size() && text[pos] == 'b') {
        --pc;
        ++pos;
    }
    return (pc + 12) % 12;
}

double ParseNumber(const std::string& song, const std::string& text, const std::string& where) {
    try {
        size_t used = 0;
        double v = std::stod(text, &used);
        // The whole text must be consumed, so "1x" is refused while ".5" is fine. Zero, negatives
        // and stod's exceptions all end at the Fail below, which stands outside the try so that
        // its own exception is not swallowed.
        if (used == text.size() && v > 0) return v;
    } catch (const std::exception&) {
    }
    Fail(song, where + ": \"" + text + "\" is not a positive number of beats");
}

// The MIDI note at or above `lowest` with pitch class `pc`.
int AtOrAbove(int lowest, int pc) { return lowest + ((pc - lowest % 12) % 12 + 12) % 12; }

}  // namespace

int CountBars(const std::string& text) { return static_cast<int>(Split(text, '|').size()); }

std::vector<ChordSpan> ParseChords(const std::string& song, const std::string& chart,
                                   int beatsPerBar) {
    // The root comes first and the second entry serves BassLine as the third, even where it is a
    // suspended 2 or 5. Each quality contains 7, which BassLine takes for granted when it adds a
    // fifth; a new quality without it would clash with the bass.
    static const std::map<std::string, std::vector<int>> kQualities = {
        {"", {0, 4, 7}},         {"m", {0, 3, 7}},      {"7", {0, 4, 7, 10}},
        {"maj7", {0, 4, 7, 11}}, {"m7", {0, 3, 7, 10}}, {"6", {0, 4, 7, 9}},
        {"sus2", {0, 2, 7}},     {"sus4", {0, 5, 7}},   {"7sus4", {0, 5, 7, 10}},
        {"add9", {0, 4, 7, 14}}};
    std::vector<ChordSpan> spans;
    std::vector<std::string> bars = Split(chart, '|');
    for (size_t bar = 0; bar < bars.size(); ++bar) {
        std::vector<std::string> symbols = Words(bars[bar]);
        if (symbols.empty()) Fail(song, "chord bar " + std::to_string(bar + 1) + " is empty");
        // In 4/4, "Gm7 C7" gives each chord 2 beats, the second starting 2 beats into the bar.
        const double share = static_cast<double>(beatsPerBar) / symbols.size();
        for (size_t i = 0; i < symbols.size(); ++i) {
            size_t pos = 0;
            int root = ReadPitchClass(symbols[i], pos);
            auto quality = kQualities.find(symbols[i].substr(std::min(pos, symbols[i].size())));
            if (root < 0 || quality == kQualities.end())
                Fail(song, "chord bar " + std::to_string(bar + 1) + ": unknown chord \"" +
                               symbols[i] + "\"");
            spans.push_back(
                {bar * static_cast<double>(beatsPerBar) + i * share, share, root, quality->second});
        }
    }
    return spans;
}

std::vector<Note> ParseMelody(const std::string& song, const std::string& melody, int beatsPerBar,
                              float velocity) {
    std::vector<Note> notes;
    std::vector<std::string> bars = Split(melody, '|');
    double beat = 0;
    for (size_t bar = 0; bar < bars.size(); ++bar) {
        const std::string where = "melody bar " + std::to_string(bar + 1);
        double inBar = 0;
        for (const std::string& token : Words(bars[bar])) {
            const size_t colon = token.find(':');
            if (colon == std::string::npos)
                Fail(song, where + ": \"" + token + "\" has no \":beats\"");
            const double beats = ParseNumber(song, token.substr(colon + 1), where);
            const std::string name = token.substr(0, colon);
            if (name != "r") {
                size_t pos = 0;
                const int pc = ReadPitchClass(name, pos);
                // -1 doubles as the failure mark: a missing number or trailing characters leave it
                // in place, and the range test below rejects it.
                int octave = -1;
                try {
                    size_t used = 0;
                    octave = std::stoi(name.substr(pos), &used);
                    if (used != name.size() - pos) octave = -1;
                } catch (const std::exception&) {
                }
                // Octaves 0 to 8 cover MIDI 12 to 119; A4 becomes 12 * 5 + 9 = 69.
                if (pc < 0 || octave < 0 || octave > 8)
                    Fail(song, where + ": \"" + name + "\" is not a note like A4 or Bb5");
                // Octave numbers change at C, so B#/Cb do not move the octave here.
                notes.push_back(
                    {beat + inBar, beats, static_cast<double>(12 * (octave + 1) + pc), velocity});
            }
            inBar += beats;
        }
        // The tolerance absorbs floating-point error only: three notes of .333 still fall short of
        // a beat. As each bar must add up, a note cannot be held across a bar line.
        if (std::fabs(inBar - beatsPerBar) > 1e-9)
            Fail(song, where + " has " + std::to_string(inBar) + " beats, expected " +
                           std::to_string(beatsPerBar));
        beat += beatsPerBar;
    }
    return notes;
}

std::vector<Note> ParseDrums(const std::string& song, const std::string& grid, int bars,
                             double pitch) {
    std::vector<std::string> patterns = Split(grid, '|');
    for (auto& p : patterns) std::erase(p, ' ');
    if (patterns.size() != 1 && static_cast<int>(patterns.size()) != bars)
        Fail(song, "drum grid \"" + grid + "\" has " + std::to_string(patterns.size()) +
                       " bars; give 1 or " + std::to_string(bars));
    std::vector<Note> notes;
    for (int bar = 0; bar < bars; ++bar) {
        const std::string& steps = patterns[patterns.size() == 1 ? 0 : bar];
        if (steps.empty()) Fail(song, "drum grid \"" + grid + "\" has an empty bar");
        // A bar is taken as four beats whatever the number of steps: 16 steps are 0.25 beats each,
        // 8 are 0.5 and 12 are triplets.
        const double stepBeats = 4.0 / steps.size();
        for (size_t s = 0; s < steps.size(); ++s) {
            float velocity;
            switch (steps[s]) {
                case 'x':
                    velocity = 1.0f;
                    break;
                case 'o':
                    velocity = 0.7f;
                    break;
                case '-':
                    velocity = 0.35f;
                    break;
                case '.':
                    // Inside the switch, this continues the loop over steps, so a rest adds no
                    // note.
                    continue;
                default:
                    Fail(song, std::string("drum grid \"") + grid + "\": unknown step '" +
                                   steps[s] + "'");
            }
            notes.push_back({bar * 4.0 + s * stepBeats, stepBeats, pitch, velocity});
        }
    }
    return notes;
}

// --- Generated parts ---

std::vector<Note> BassLine(const std::vector<ChordSpan>& chords, BassStyle style, int lowestRoot,
                           float velocity) {
    std::vector<Note> notes;
    for (size_t i = 0; i < chords.size(); ++i) {
        const ChordSpan& c = chords[i];
        // The loop's last chord leads into its first.
        const ChordSpan& next = chords[(i + 1) % chords.size()];
        const int root = AtOrAbove(lowestRoot, c.root);
        const int third = root + c.intervals[1];
        const int fifth = root + 7;
        const int nextRoot = AtOrAbove(lowestRoot, next.root);
        // Notes that would start at or after the chord's end are dropped, so a pattern cannot
        // spill over the next chord. In a one-beat chord, Bounce keeps just its first root.
        auto add = [&](double at, double beats, int pitch, float accent = 1.0f) {
            if (at < c.beats - 1e-9)
                notes.push_back(
                    {c.beat + at, beats, static_cast<double>(pitch), velocity * accent});
        };
        const bool full = c.beats >= 4 - 1e-9;
        switch (style) {
            case BassStyle::Bounce: {
                const int pickup = nextRoot - 5 < lowestRoot - 5 ? nextRoot + 7 : nextRoot - 5;
                add(0, 0.8, root);
                if (full) {
                    add(1.5, 0.45, fifth, 0.8f);
                    add(2, 0.8, root, 0.9f);
                    add(3, 0.45, fifth, 0.8f);
                    add(3.5, 0.45, pickup, 0.75f);
                } else {
                    add(1, 0.45, fifth, 0.8f);
                    add(1.5, 0.45, pickup, 0.75f);
                }
                break;
            }
            case BassStyle::Walking: {
                // One semitone below the coming root, which may lie under lowestRoot: a next root
                // of 36 is approached from 35.
                const int approach = nextRoot - 1;
                if (full) {
                    add(0, 0.95, root);
                    add(1, 0.95, third, 0.85f);
                    add(2, 0.95, fifth, 0.9f);
                    add(3, 0.95, approach, 0.85f);
                } else {
                    add(0, 0.95, root);
                    add(1, 0.95, approach, 0.85f);
                }
                break;
            }
            case BassStyle::Halves:
                add(0, full ? 1.9 : c.beats * 0.95, root);
                if (full) add(2, 1.9, fifth, 0.85f);
                break;
        }
    }
    return notes;
}

namespace {

std::vector<int> PitchClasses(const ChordSpan& c) {
    std::vector<int> pcs;
    // Folding to one octave loses the spacing, so the 14 of add9 becomes 2 above the root; Voice
    // restacks the tones itself.
    for (int interval : c.intervals) pcs.push_back((c.root + interval) % 12);
    return pcs;
}

// The inversion of the chord, stacked from near `centre`, that moves least
// from `previous` (or sits nearest `centre` for the first chord).
std::vector<int> Voice(const ChordSpan& c, int centre, const std::vector<int>& previous) {
    const std::vector<int> pcs = PitchClasses(c);
    std::vector<int> best;
    double bestScore = std::numeric_limits<double>::max();
    // Each chord tone takes a turn as the lowest note, at every matching pitch from an octave
    // below centre up to centre. The other tones are then stacked upwards, each strictly above the
    // last.
    for (size_t inversion = 0; inversion < pcs.size(); ++inversion) {
        for (int base = centre - 12; base <= centre; ++base) {
            if ((base % 12 + 12) % 12 != pcs[inversion]) continue;
            std::vector<int> voicing{base};
            for (size_t k = 1; k < pcs.size(); ++k)
                voicing.push_back(AtOrAbove(voicing.back() + 1, pcs[(inversion + k) % pcs.size()]));
            const double mean =
                std::accumulate(voicing.begin(), voicing.end(), 0.0) / voicing.size();
            // Voicings averaging over six semitones from centre are out. For a first C chord at
            // centre 60, 48-52-55 averages 51.67 and is dropped, while 55-60-64 averages 59.67 and
            // wins.
            if (std::fabs(mean - centre) > 6) continue;
            // The light weight makes this a gentle pull that stops the part drifting over many
            // chords. Movement counts more: each voice adds its distance to the closest previous
            // note, and a shared tone costs nothing.
            double score = std::fabs(mean - centre) * 0.25;
            if (!previous.empty()) {
                for (int p : voicing) {
                    int nearest = 99;
                    for (int q : previous) nearest = std::min(nearest, std::abs(p - q));
                    score += nearest;
                }
            }
            if (score < bestScore) {
                bestScore = score;
                best = voicing;
            }
        }
    }
    return best;
}

}  // namespace

std::vector<Note> Comp(const std::vector<ChordSpan>& chords, CompStyle style, int centre,
                       float velocity) {
    std::vector<Note> notes;
    std::vector<int> previous;
    for (const ChordSpan& c : chords) {
        const std::vector<int> voicing = Voice(c, centre, previous);
        previous = voicing;
        auto hit = [&](double at, double beats, float accent) {
            for (int p : voicing)
                notes.push_back({c.beat + at, beats, static_cast<double>(p), velocity * accent});
        };
        switch (style) {
            case CompStyle::Held:
                hit(0, c.beats, 1.0f);
                break;
            case CompStyle::Offbeats:
                // Exact comparison with 0.5 is sound here because 0.5 and steps of 1.0 have exact
                // binary forms. A two-beat chord gets hits at 0.5 and 1.5, the second softer.
                for (double at = 0.5; at < c.beats; at += 1.0)
                    hit(at, 0.3, at == 0.5 ? 1.0f : 0.85f);
                break;
            case CompStyle::Charleston:
                hit(0, 1.0, 1.0f);
                if (c.beats >= 4 - 1e-9) hit(1.5, 0.5, 0.8f);
                break;
        }
    }
    return notes;
}

std::vector<Note> Arpeggio(const std::vector<ChordSpan>& chords, const std::vector<int>& steps,
                           double stepBeats, int lowest, float velocity) {
    std::vector<Note> notes;
    for (const ChordSpan& c : chords) {
        const int root = AtOrAbove(lowest, c.root);
        std::vector<int> tones;
        for (int octave = 0; octave < 4; ++octave)
            for (int interval : c.intervals) tones.push_back(root + interval + 12 * octave);
        // Needed for add9, whose 14 is pushed before the next octave's 12; without sorting, the
        // step indices would not rise in pitch.
        std::sort(tones.begin(), tones.end());
        int j = 0;
        // j restarts with each chord, so the pattern begins again at every change and a short
        // chord uses just its opening steps. stepBeats must be above zero or the loop never ends.
        for (double at = 0; at < c.beats - 1e-9; at += stepBeats, ++j) {
            // steps must be non-empty and hold no negatives. Index 3 is the octave on a triad but
            // the seventh on a four-note chord, so one pattern changes shape with the chord.
            const int index = steps[j % steps.size()] % static_cast<int>(tones.size());
            const float accent = (j % 4 == 0) ? 1.0f : 0.8f;
            notes.push_back({c.beat + at, stepBeats * 1.5, static_cast<double>(tones[index]),
                             velocity * accent});
        }
    }
    return notes;
}

std::vector<Note> Transpose(std::vector<Note> notes, double semitones, float velocityScale) {
    for (Note& n : notes) {
        n.pitch += semitones;
        n.velocity *= velocityScale;
    }
    return notes;
}

// --- Rendering ---

namespace {

double BeatSeconds(const Arrangement& a, double beat) {
    const double whole = std::floor(beat);
    const double f = beat - whole;
    // Swing stretches the first half of a beat and squeezes the second, leaving whole beats and so
    // the loop length alone. With swing 0.6, 0.5 maps to 0.6 and 0.75 to 0.8; with 0.5 nothing
    // moves.
    const double warped =
        f < 0.5 ? f * (a.swing / 0.5) : a.swing + (f - 0.5) * ((1.0 - a.swing) / 0.5);
    return (whole + warped) * 60.0 / a.bpm;
}

}  // namespace

Buffer RenderLoop(const Arrangement& a) {
    const double loopSeconds = a.Seconds();
    const size_t loopFrames = Samples(loopSeconds);
    // One generator serves all parts in turn, so the same seed repeats the result, but adding or
    // reordering notes changes the variation of those after them.
    Rng rng(a.seed);
    Buffer dry(loopFrames), reverbIn(loopFrames), echoIn(loopFrames);
    for (const Part& part : a.parts) {
        for (const Note& n : part.notes) {
            const double start = BeatSeconds(a, n.beat), end = BeatSeconds(a, n.beat + n.beats);
            double onset = start;
            float velocity = n.velocity;
            if (part.humanize) {
                // Up to 4 ms either way, drawn afresh per note so the error never builds up. A
                // first note at -0.003 s in a 20 s loop wraps to 19.997 s.
                onset += rng.Range(-0.004, 0.004);
                velocity *= static_cast<float>(rng.Range(0.93, 1.05));
            }
            const std::vector<float> mono = part.instrument(
                NoteSpec{n.pitch, end - start, std::clamp(velocity, 0.0f, 1.0f)}, rng);
            // Onsets nudged before zero belong at the end of the loop.
            const size_t at = Samples(std::fmod(onset + loopSeconds, loopSeconds)) % loopFrames;
            // The sends are scaled by gain as well, so turning a part down also lowers its reverb
            // and echo.
            dry.AddMono(mono, at, part.gain, part.pan);
            if (part.reverb > 0) reverbIn.AddMono(mono, at, part.gain * part.reverb, part.pan);
            if (part.echo > 0) echoIn.AddMono(mono, at, part.gain * part.echo, part.pan);
        }
    }
    // Tails must be folded in before the effects, or what rings past the end would miss them.
    for (Buffer* b : {&dry, &reverbIn, &echoIn}) FoldLoop(*b, loopFrames);

    Echo(echoIn, a.echoBeats * 60.0 / a.bpm, a.echoFeedback, 3000.0, true);
    // Half of the echo goes into the reverb input before Reverb runs, so the repeats sit in the
    // same room as the notes.
    reverbIn.Add(echoIn, 0, 0.5f);
    Reverb(reverbIn, a.reverbSize, a.reverbDamping, 0.015, true);
    dry.Add(echoIn, 0, 1.0f);
    dry.Add(reverbIn, 0, 1.0f);

    HighpassInPlace(dry, 28.0, true);
    // Measured after the highpass so that rumble about to be removed does not count as loudness. A
    // silent mix is left unscaled to avoid dividing by zero. Limiting comes last because the
    // scaling can raise peaks.
    const Stats level = Measure(dry);
    if (level.rms > 0) dry.Scale(Db(a.loudnessDb) / level.rms);
    // A little headroom under -1 dBFS: lossy coding adds small overshoots.
    Limit(dry, Db(-1.5f), true);
    return dry;
}

}  // namespace synth
