/*
 * Holds six songs as text and settings, and a table that pairs each builder with its resource
 * path. A builder calls Start, parses its chart into chords, then appends parts through Line for
 * pitched instruments and Drum for percussion; no audio is made here. The chart sets the length
 * through CountBars, and ParseDrums checks its grids against it. A tune's bar count is not
 * compared with the chart, so keep them equal: RenderLoop would wrap surplus notes onto the start.
 * Part order matters too, as the parts share one random generator.
 */
#include "tools/audio_synth/songs.h"

namespace synth {
namespace {

// A part with the usual defaults spelt out where they differ.
Part Line(Instrument instrument, std::vector<Note> notes, float gain, float pan, float reverb,
          float echo = 0.0f) {
    // humanize is not a parameter and stays at its default of true, so parts made here get small
    // timing and velocity shifts.
    Part p;
    p.instrument = std::move(instrument);
    p.notes = std::move(notes);
    p.gain = gain;
    p.pan = pan;
    p.reverb = reverb;
    p.echo = echo;
    return p;
}

Part Drum(Instrument instrument, std::vector<Note> notes, float gain, float pan, float reverb) {
    Part p = Line(std::move(instrument), std::move(notes), gain, pan, reverb);
    p.humanize = false;  // a steady grid keeps light percussion tidy
    return p;
}

// Notes of `notes` that start within bars [from, to) (0-based, 4/4).
std::vector<Note> Bars(const std::vector<Note>& notes, int from, int to) {
    // Beats are kept as they are, so the excerpt still plays at its place in the song. Bars 4 to 8
    // mean beats 16 up to but not including 32, and a note that starts inside is kept at full
    // length.
    std::vector<Note> out;
    for (const Note& n : notes)
        if (n.beat >= from * 4.0 - 1e-9 && n.beat < to * 4.0 - 1e-9) out.push_back(n);
    return out;
}

// beatsPerBar keeps its default of 4, which has to match the 4 that the builders pass to the
// parsers.
Arrangement Start(const char* name, double bpm, double swing, int bars, uint64_t seed) {
    Arrangement a;
    a.name = name;
    a.bpm = bpm;
    a.swing = swing;
    a.bars = bars;
    a.seed = seed;
    return a;
}

// Main menu 1: an easy-going marimba tune in F over kalimba arpeggios.
Arrangement MainMenu1() {
    const char* chart = "F | Am7 | Bbmaj7 | C7 | F | Dm7 | Gm7 | Bb C7";
    const char* tune =
        "C5:.5 A4:.5 C5:1 F5:1 E5:.5 D5:.5 | C5:1.5 A4:.5 G4:1 E4:1 | F4:.5 G4:.5 A4:.5 Bb4:.5 "
        "D5:1 C5:1 |"
        "Bb4:1.5 A4:.5 G4:2 | C5:.5 A4:.5 C5:1 F5:1 G5:.5 A5:.5 | A5:1.5 F5:.5 D5:1 C5:1 |"
        "D5:.5 C5:.5 Bb4:.5 D5:.5 G5:1 F5:1 | D5:1 F5:.5 D5:.5 C5:.5 E5:.5 G5:1";
    // Eight bars at 96 bpm last 32 * 60 / 96 = 20 s. A change of tempo or bar count must stay
    // within the 15 to 33 s that the tool accepts for music.
    Arrangement a = Start("main_menu_1", 96, 0.57, CountBars(chart), 101);
    auto chords = ParseChords(a.name, chart, 4);
    auto melody = ParseMelody(a.name, tune, 4, 0.85f);
    a.parts.push_back(Line(Marimba(), melody, 0.55f, 0.1f, 0.25f, 0.15f));
    // Doubles just the second half of the tune, an octave up and at under half the velocity, so
    // the repeat sounds fuller than the opening.
    a.parts.push_back(
        Line(Glockenspiel(), Transpose(Bars(melody, 4, 8), 12, 0.45f), 0.37f, 0.25f, 0.35f));
    // On the F chord the tones from 53 are 53, 57, 60, 65, 69 and 72, so the pattern plays 53 60
    // 69 60 57 65 72 65.
    a.parts.push_back(Line(Kalimba(), Arpeggio(chords, {0, 2, 4, 2, 1, 3, 5, 3}, 0.5, 53, 0.6f),
                           0.165f, -0.4f, 0.3f));
    a.parts.push_back(Line(Pad(), Comp(chords, CompStyle::Held, 60, 0.5f), 0.12f, 0.0f, 0.4f));
    // The last bar is split between Bb and C7, so there the bass falls back to its two-beat
    // pattern; the C7 then leads into the opening F.
    a.parts.push_back(
        Line(Pluck(0.35f, 1.4), BassLine(chords, BassStyle::Bounce, 36, 0.9f), 0.9f, 0.0f, 0.05f));
    a.parts.push_back(
        Drum(Kick(), ParseDrums(a.name, "x.......o.......", a.bars), 0.45f, 0.0f, 0.05f));
    // Hits fall on beats two and four, with a ghost on the very last sixteenth to push into the
    // next bar.
    a.parts.push_back(
        Drum(WoodBlock(), ParseDrums(a.name, "....o.......o..-", a.bars, 84), 0.27f, 0.3f, 0.2f));
    a.parts.push_back(
        Drum(Shaker(), ParseDrums(a.name, "-o-o-o-o-o-o-o-o", a.bars), 0.22f, -0.25f, 0.15f));
    return a;
}

// Main menu 2: a bright steel-pan melody in G with off-beat piano chords.
Arrangement MainMenu2() {
    // The last two bars hold two chords each, which doubles the pace of the harmony just before
    // the loop restarts.
    const char* chart = "G | Em | C | D | G | Em | Am7 | D7 | C | D | Bm7 Em | Am7 D7";
    const char* tune =
        "B4:.5 D5:.5 G5:1 F#5:.5 G5:.5 D5:1 | E5:1.5 D5:.5 B4:1 G4:1 | C5:.5 E5:.5 G5:1 A5:.5 "
        "G5:.5 E5:1 |"
        "F#5:1.5 E5:.5 D5:2 | B4:.5 D5:.5 G5:1 A5:.5 B5:.5 A5:1 | G5:1 E5:1 B4:1 E5:1 |"
        "C5:.5 E5:.5 A5:1 G5:1 E5:1 | F#5:2 r:1 A4:1 | G5:1.5 E5:.5 C5:1 E5:1 | F#5:1.5 D5:.5 A4:1 "
        "D5:1 |"
        "D5:1 F#5:1 G5:1 B5:1 | A5:1 G5:.5 E5:.5 F#5:1 D5:1";
    Arrangement a = Start("main_menu_2", 124, 0.5, CountBars(chart), 102);
    // Half a beat at 124 bpm is about 0.24 s. With straight timing, repeats of the tune's notes
    // land on the eighth grid.
    a.echoBeats = 0.5;
    auto chords = ParseChords(a.name, chart, 4);
    auto melody = ParseMelody(a.name, tune, 4, 0.85f);
    a.parts.push_back(Line(Pan(), melody, 0.5f, 0.05f, 0.22f, 0.18f));
    a.parts.push_back(
        Line(ElectricPiano(), Comp(chords, CompStyle::Offbeats, 62, 0.55f), 0.155f, -0.3f, 0.25f));
    // On G the tones are 55, 59, 62 and 67, so index 3 reaches the upper root on the third beat.
    a.parts.push_back(Line(Pluck(0.55f, 0.8),
                           Arpeggio(chords, {0, 1, 2, 1, 3, 2, 1, 2}, 0.5, 55, 0.5f), 0.85f, 0.4f,
                           0.3f));
    a.parts.push_back(
        Line(SynthBass(), BassLine(chords, BassStyle::Bounce, 36, 0.85f), 0.5f, 0.0f, 0.0f));
    a.parts.push_back(
        Drum(Kick(), ParseDrums(a.name, "x...o...x...o...", a.bars), 0.36f, 0.0f, 0.0f));
    a.parts.push_back(
        Drum(Clap(), ParseDrums(a.name, "....o.......o...", a.bars), 0.66f, 0.1f, 0.3f));
    a.parts.push_back(
        Drum(ClosedHat(), ParseDrums(a.name, "..o...o...o...o-", a.bars), 0.25f, 0.3f, 0.1f));
    a.parts.push_back(
        Drum(Shaker(), ParseDrums(a.name, "-.-.-.-.-.-.-.-.", a.bars), 0.45f, -0.35f, 0.1f));
    return a;
}

// Level select 1: a lazy swung flute tune in D over piano and walking bass.
Arrangement SelectLevel1() {
    const char* chart = "Dmaj7 | Bm7 | Gmaj7 | A7 | F#m7 | Bm7 | Em7 | A7";
    const char* tune =
        "A4:1 F#4:.5 A4:.5 C#5:2 | D5:1 B4:.5 D5:.5 F#5:2 | E5:1 D5:.5 B4:.5 D5:2 | C#5:1.5 B4:.5 "
        "A4:2 |"
        "A4:1 C#5:.5 E5:.5 F#5:1.5 E5:.5 | D5:1 B4:1 F#5:1 D5:1 | G5:1.5 F#5:.5 E5:1 B4:1 |"
        "C#5:1 E5:1 G5:1 E5:.5 C#5:.5";
    // At 90 bpm a beat is 0.667 s, so swing 0.6 puts the off-beat eighth at 0.4 s instead of 0.333
    // s.
    Arrangement a = Start("select_level_1", 90, 0.6, CountBars(chart), 103);
    a.reverbSize = 0.7f;
    auto chords = ParseChords(a.name, chart, 4);
    a.parts.push_back(Line(Flute(), ParseMelody(a.name, tune, 4, 0.75f), 0.38f, 0.1f, 0.35f, 0.2f));
    a.parts.push_back(
        Line(ElectricPiano(), Comp(chords, CompStyle::Charleston, 59, 0.6f), 0.15f, -0.25f, 0.3f));
    // Every chord in this chart has four notes, so index 4 is the root an octave up and the line
    // climbs to it and back.
    a.parts.push_back(Line(Kalimba(), Arpeggio(chords, {0, 1, 2, 3, 4, 3, 2, 1}, 0.5, 62, 0.45f),
                           0.2f, 0.45f, 0.35f));
    // Over Dmaj7 this walks 38, 42, 45 and then 46, a semitone under the B of the next bar.
    a.parts.push_back(
        Line(Pluck(0.3f, 1.2), BassLine(chords, BassStyle::Walking, 36, 0.85f), 1.0f, 0.0f, 0.05f));
    a.parts.push_back(
        Drum(Kick(), ParseDrums(a.name, "o.....-.o.......", a.bars), 0.47f, 0.0f, 0.0f));
    a.parts.push_back(
        Drum(WoodBlock(), ParseDrums(a.name, "....o.......o...", a.bars, 79), 0.25f, -0.2f, 0.25f));
    // The quiet strokes sit on the off-beat eighths, so they are delayed by the swing along with
    // the tune.
    a.parts.push_back(
        Drum(Shaker(), ParseDrums(a.name, "o.-.o.-.o.-.o.-.", a.bars), 0.22f, 0.25f, 0.15f));
    return a;
}

// Level select 2: a twinkling glockenspiel tune in Bb over kalimba sixteenths.
Arrangement SelectLevel2() {
    const char* chart = "Bb | Gm | Eb | F | Bb | Dm | Eb Cm7 | F7";
    const char* tune =
        "F5:1 D5:1 Bb4:.5 C5:.5 D5:1 | G5:1 F5:.5 D5:.5 Bb4:2 | G5:1 Bb5:1 G5:.5 F5:.5 Eb5:1 | "
        "F5:1.5 C5:.5 A4:2 |"
        "D5:.5 F5:.5 Bb5:1 A5:.5 Bb5:.5 F5:1 | A5:1 F5:1 D5:1 F5:1 | G5:1 Eb5:1 G5:.5 Bb5:.5 G5:1 |"
        "A5:1 C6:1 A5:.5 F5:.5 Eb5:1";
    Arrangement a = Start("select_level_2", 100, 0.5, CountBars(chart), 104);
    auto chords = ParseChords(a.name, chart, 4);
    a.parts.push_back(
        Line(Glockenspiel(), ParseMelody(a.name, tune, 4, 0.7f), 0.45f, 0.15f, 0.3f, 0.2f));
    // The same tune an octave lower, at 0.7 * 0.8 = 0.56 velocity. Both lines are humanized
    // separately, so they do not strike at exactly the same moment.
    a.parts.push_back(Line(Marimba(), Transpose(ParseMelody(a.name, tune, 4, 0.7f), -12, 0.8f),
                           0.22f, -0.1f, 0.2f));
    // Eight steps of a quarter beat fill two beats, so the pattern runs twice in a full bar and
    // exactly once for each chord of the split Eb Cm7 bar.
    a.parts.push_back(Line(Kalimba(), Arpeggio(chords, {0, 1, 2, 3, 2, 1, 2, 3}, 0.25, 58, 0.5f),
                           0.125f, -0.4f, 0.3f, 0.1f));
    a.parts.push_back(Line(Pad(), Comp(chords, CompStyle::Held, 58, 0.5f), 0.13f, 0.2f, 0.4f));
    // The floor of 34 lets the home chord use the low Bb itself; with 36 that root would jump up
    // to 46.
    a.parts.push_back(
        Line(SynthBass(), BassLine(chords, BassStyle::Halves, 34, 0.8f), 0.55f, 0.0f, 0.0f));
    a.parts.push_back(
        Drum(Kick(), ParseDrums(a.name, "x.....o...o.....", a.bars), 0.4f, 0.0f, 0.0f));
    a.parts.push_back(
        Drum(Clap(), ParseDrums(a.name, "....o.......o...", a.bars), 0.66f, -0.1f, 0.35f));
    a.parts.push_back(
        Drum(ClosedHat(), ParseDrums(a.name, "o.-.o.-.o.-.o.-o", a.bars), 0.245f, 0.35f, 0.1f));
    return a;
}

// Play 1: a steady puzzle groove in C, marimba over a plucked ostinato.
Arrangement GamePlay1() {
    const char* chart = "C | Em | F | G | Am | Em | F | G | Dm7 | G7 | C | G7";
    const char* tune =
        "E5:.5 G5:.5 r:.5 G5:.5 A5:.5 G5:.5 E5:1 | D5:.5 E5:.5 G5:1 B4:2 | C5:.5 F5:.5 r:.5 F5:.5 "
        "G5:.5 F5:.5 A5:1 |"
        "G5:2 D5:1 B4:1 | C5:.5 E5:.5 A5:1 G5:.5 E5:.5 C5:1 | B4:1 E5:1 G5:1.5 E5:.5 |"
        "A5:.5 G5:.5 F5:.5 E5:.5 F5:1 C5:1 | D5:2 r:1 G4:1 | A4:.5 C5:.5 F5:1 E5:.5 D5:.5 C5:1 |"
        "B4:1 D5:1 F5:1 D5:1 | E5:1.5 D5:.5 C5:1 G4:1 | F5:1 E5:.5 D5:.5 B4:1 D5:1";
    Arrangement a = Start("gameplay_1", 108, 0.5, CountBars(chart), 105);
    a.loudnessDb = -18.0f;  // sits under effects during play
    auto chords = ParseChords(a.name, chart, 4);
    a.parts.push_back(
        Line(Marimba(), ParseMelody(a.name, tune, 4, 0.8f), 0.48f, 0.15f, 0.22f, 0.15f));
    // The root is struck on beats one and three and the fifth on the off-beats, which keeps the
    // figure steady while the chords change.
    a.parts.push_back(Line(Pluck(0.6f, 0.7),
                           Arpeggio(chords, {0, 2, 1, 2, 0, 2, 1, 2}, 0.5, 52, 0.55f), 1.0f, -0.35f,
                           0.2f));
    a.parts.push_back(
        Line(ElectricPiano(), Comp(chords, CompStyle::Offbeats, 64, 0.45f), 0.17f, 0.35f, 0.25f));
    // Each chord lasts a whole bar here, so the bass uses the full four-beat pattern throughout.
    a.parts.push_back(
        Line(SynthBass(), BassLine(chords, BassStyle::Bounce, 36, 0.85f), 0.53f, 0.0f, 0.0f));
    // Kicks at beats 0, 1.5 and 2 of the bar, counted from zero; the middle one is softer and
    // leads into the next.
    a.parts.push_back(
        Drum(Kick(), ParseDrums(a.name, "x.....o.x.......", a.bars), 0.42f, 0.0f, 0.0f));
    a.parts.push_back(
        Drum(Snare(), ParseDrums(a.name, "....o.......o..-", a.bars), 0.5f, 0.05f, 0.25f));
    a.parts.push_back(
        Drum(ClosedHat(), ParseDrums(a.name, "o-o-o-o-o-o-o-o-", a.bars), 0.22f, 0.3f, 0.05f));
    return a;
}

// Play 2: a swung shuffle in A, a bright plucked lead over marimba chords.
Arrangement GamePlay2() {
    const char* chart = "A | F#m | Bm7 | E7 | A | F#m | D | E7 | C#m7 | F#m7 | Bm7 | E7";
    const char* tune =
        "E5:.5 C#5:.5 E5:.5 A5:.5 G#5:.5 A5:.5 E5:1 | F#5:1 C#5:1 A4:1.5 C#5:.5 | D5:.5 F#5:.5 "
        "A5:1 F#5:.5 D5:.5 B4:1 |"
        "G#4:1 B4:1 D5:1.5 B4:.5 | C#5:.5 E5:.5 A5:1 B5:.5 A5:.5 E5:1 | F#5:1.5 E5:.5 C#5:2 |"
        "D5:.5 E5:.5 F#5:.5 A5:.5 F#5:1 D5:1 | E5:2 r:1.5 E5:.5 | G#5:1 E5:1 C#5:1 E5:1 | A5:1 "
        "F#5:.5 E5:.5 C#5:2 |"
        "D5:1 F#5:1 B5:1 A5:1 | G#5:1 F#5:.5 E5:.5 D5:1 B4:1";
    Arrangement a = Start("gameplay_2", 116, 0.62, CountBars(chart), 106);
    a.loudnessDb = -18.0f;
    // The echo delay is a fixed time and is not swung. A whole beat, about 0.52 s here, makes a
    // repeat fall at the same point of the next beat and so keeps the shuffle.
    a.echoBeats = 1.0;
    auto chords = ParseChords(a.name, chart, 4);
    // Gains matter relative to the other parts, since RenderLoop scales the finished mix to its
    // loudness target. That is why a value above one is acceptable.
    a.parts.push_back(
        Line(Pluck(0.75f, 1.6), ParseMelody(a.name, tune, 4, 0.8f), 2.25f, 0.1f, 0.25f, 0.18f));
    a.parts.push_back(
        Line(Marimba(), Comp(chords, CompStyle::Offbeats, 62, 0.55f), 0.12f, -0.3f, 0.25f));
    a.parts.push_back(Line(Pad(), Comp(chords, CompStyle::Held, 57, 0.4f), 0.12f, 0.0f, 0.4f));
    // The floor of 33 is the low A. In the last bar E7 plays 40, 44, 47 and then 32, a semitone
    // below the A that opens the loop.
    a.parts.push_back(
        Line(Pluck(0.3f, 1.1), BassLine(chords, BassStyle::Walking, 33, 0.85f), 1.0f, 0.0f, 0.05f));
    a.parts.push_back(
        Drum(Kick(), ParseDrums(a.name, "x.......o.......", a.bars), 0.4f, 0.0f, 0.0f));
    a.parts.push_back(
        Drum(Snare(), ParseDrums(a.name, "....o.......o...", a.bars), 0.5f, -0.05f, 0.3f));
    a.parts.push_back(
        Drum(ClosedHat(), ParseDrums(a.name, "o.-.o.-.o.-.o.-.", a.bars), 0.27f, 0.3f, 0.05f));
    // One soft stroke a bar, on the swung off-beat of beat four, together with the closed hat's
    // ghost note.
    a.parts.push_back(
        Drum(OpenHat(), ParseDrums(a.name, "..............-.", a.bars), 0.34f, 0.35f, 0.1f));
    return a;
}

}  // namespace

// Built on the first call and kept for the life of the program, so references to it stay valid. It
// holds the builder functions themselves; a song is parsed when its make is called.
const std::vector<Track>& Tracks() {
    static const std::vector<Track> tracks = {
        {"Audio/Music/main_menu_1", MainMenu1},       {"Audio/Music/main_menu_2", MainMenu2},
        {"Audio/Music/select_level_1", SelectLevel1}, {"Audio/Music/select_level_2", SelectLevel2},
        {"Audio/Music/gameplay_1", GamePlay1},        {"Audio/Music/gameplay_2", GamePlay2},
    };
    return tracks;
}

}  // namespace synth
