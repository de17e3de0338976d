/*
 * Builds the sound effects in code and lists the builders with their output paths in Effects(). A
 * builder seeds its own Rng with a fixed number, layers notes, noise and glides into a dry Buffer,
 * then adds the room and ends in Finish; Draw alone skips those last two steps, to stay a loop.
 * The layers of a clip draw from one Rng in turn, so adding or reordering noisy layers changes the
 * noise of those after them, but not of other clips. Hit pitches are MIDI note numbers, while
 * Glide and Whoosh take hertz.
 */
#include "tools/audio_synth/effects.h"

#include <algorithm>
#include <cmath>

#include "tools/audio_synth/effect_kit.h"
#include "tools/audio_synth/instruments.h"

namespace synth {
namespace {

// --- Interface ---

Buffer Button() {
    Rng rng(201);
    std::vector<float> pop(Samples(0.14));
    Svf click;
    click.Set(3200.0, 1.0);
    double phase = 0;
    for (size_t i = 0; i < pop.size(); ++i) {
        const double t = i * kDt;
        // The pitch drops from 1320 Hz towards 620 with a 12 ms time constant, so it is near 878
        // Hz after 12 ms. That fast fall is what makes the tone a pop.
        phase += kTau * (620.0 + 700.0 * std::exp(-t / 0.012)) * kDt;
        click.Tick(rng.Noise());
        // The partial at 2.4 times the phase is inharmonic and dies sooner than the body, so only
        // the start sounds struck.
        const double body = (std::sin(phase) + 0.25 * std::sin(2.4 * phase) * std::exp(-t / 0.01)) *
                            std::exp(-t / 0.028);
        // The noise click is gone within a few milliseconds; the 0.8 ms ramp makes the clip start
        // from zero.
        pop[i] = static_cast<float>((body + 0.15 * click.bandpass() * std::exp(-t / 0.0015)) *
                                    SmoothStep(t / 0.0008));
    }
    Buffer b;
    b.AddMono(pop, 0, 1.0f, 0.0f);
    AddRoom(b, 0.12f, 0.25f, 0.6f);
    return Finish(b, 0.5f);
}

Buffer PlayButton() {
    Rng rng(202);
    Buffer b;
    Play(b, Marimba(), {{0.0, 79, 0.3, 0.9f, -0.1f}, {0.07, 84, 0.5, 1.0f, 0.1f}}, 0.8f, rng);
    // Enters with the second marimba note, an octave above it (96 over 84), to brighten the
    // arrival.
    Play(b, Glockenspiel(), {{0.07, 96, 0.5, 0.6f, 0.2f}}, 0.25f, rng);
    b.AddMono(Whoosh(800, 3000, 0.16, 0.1, 1.0, rng), 0, 0.15f, 0.0f);
    AddRoom(b, 0.25f, 0.5f, 0.5f);
    return Finish(b, 0.7f);
}

Buffer Hint() {
    Rng rng(203);
    Buffer b;
    const double notes[] = {84, 86, 88, 91, 93, 96};  // C major pentatonic, upwards
    std::vector<Hit> hits;
    // Starts are 45 ms apart, the last at 0.225 s, while velocity climbs from 0.6 to 0.9 and the
    // notes alternate left and right.
    for (int i = 0; i < 6; ++i)
        hits.push_back({i * 0.045, notes[i], 0.5, 0.6f + 0.06f * i, i % 2 ? 0.45f : -0.45f});
    Play(b, Glockenspiel(), hits, 0.5f, rng);
    // A shimmer of high noise rising under the notes.
    std::vector<float> shimmer = Whoosh(6000, 9000, 0.6, 0.25, 2.0, rng);
    b.AddMono(shimmer, 0, 0.12f, 0.0f);
    // The echo runs before the room so that its repeats are reverberated too.
    AddEcho(b, 0.25f, 0.12, 0.35f);
    AddRoom(b, 0.35f, 0.7f, 0.4f);
    return Finish(b, 0.6f);
}

Buffer ChoiceLevel() {
    Rng rng(204);
    Buffer b;
    Play(b, WoodBlock(), {{0.0, 88, 0.1, 0.8f, 0.0f}}, 0.35f, rng);
    Play(b, Marimba(), {{0.0, 76, 0.3, 0.9f, -0.1f}, {0.05, 83, 0.3, 0.6f, 0.15f}}, 0.7f, rng);
    AddRoom(b, 0.18f, 0.4f, 0.5f);
    return Finish(b, 0.6f);
}

// Closing mirrors opening: the air sweeps down instead of up, and the same two notes come in
// reverse order with their sides swapped.
Buffer Setting(bool opening) {
    Rng rng(opening ? 205 : 206);
    Buffer b;
    b.AddMono(
        opening ? Whoosh(500, 3500, 0.22, 0.14, 1.2, rng) : Whoosh(3500, 500, 0.22, 0.08, 1.2, rng),
        0, 0.45f, 0.0f);
    const std::vector<Hit> blips =
        opening ? std::vector<Hit>{{0.12, 72, 0.2, 0.7f, -0.2f}, {0.18, 79, 0.3, 0.8f, 0.2f}}
                : std::vector<Hit>{{0.10, 79, 0.2, 0.7f, 0.2f}, {0.16, 72, 0.3, 0.8f, -0.2f}};
    Play(b, Kalimba(), blips, 0.6f, rng);
    AddRoom(b, 0.2f, 0.45f, 0.5f);
    return Finish(b, 0.55f);
}
// EffectClip::make is a plain function pointer without parameters, so the two variants need
// wrappers that fix the flag.
Buffer OpenSetting() { return Setting(true); }
Buffer CloseSetting() { return Setting(false); }

Buffer ScrollPage() {
    Rng rng(207);
    Buffer b;
    std::vector<float> air = Whoosh(900, 2600, 0.24, 0.07, 0.9, rng);
    OnePole soft;
    soft.Set(5000.0);
    // The filter carries state from sample to sample, so the signal has to pass through it in time
    // order.
    for (float& s : air) s = soft.Lowpass(s);
    b.AddMono(air, 0, 1.0f, 0.0f);
    AddRoom(b, 0.1f, 0.3f, 0.6f);
    return Finish(b, 0.4f);
}

// --- Gameplay cues ---

Buffer Detect() {
    Rng rng(208);
    Buffer b;
    // Rises to three times its starting frequency in 0.1 s, ending just as the two notes below
    // strike.
    b.AddMono(Glide(520, 1560, 0.1, 0.2), 0, 0.5f, 0.0f);
    Play(b, Glockenspiel(), {{0.1, 88, 0.6, 0.9f, 0.1f}}, 0.45f, rng);
    Play(b, Pan(), {{0.1, 83, 0.4, 0.8f, -0.1f}}, 0.4f, rng);
    AddRoom(b, 0.2f, 0.5f, 0.5f);
    return Finish(b, 0.7f);
}

Buffer EarnItem() {
    Rng rng(209);
    Buffer b;
    Play(b, Pan(), {{0.0, 83, 0.08, 0.85f, -0.1f}, {0.08, 88, 0.4, 1.0f, 0.1f}}, 0.6f, rng);
    Play(b, Glockenspiel(), {{0.08, 100, 0.4, 0.5f, 0.3f}}, 0.2f, rng);
    // The air starts 20 ms ahead of the higher note at 0.08 s and so leads into it.
    b.AddMono(Whoosh(7000, 10000, 0.35, 0.1, 2.0, rng), Samples(0.06), 0.08f, 0.0f);
    AddRoom(b, 0.22f, 0.55f, 0.45f);
    return Finish(b, 0.65f);
}

Buffer Fly() {
    Rng rng(210);
    const double seconds = 0.6;
    std::vector<float> air = Whoosh(250, 2200, seconds, 0.22, 1.1, rng);
    // Rendered with the same duration as `air`, so both vectors have equal length and one index
    // serves both.
    std::vector<float> zip = Glide(330, 880, seconds, 0.4);
    Buffer b(air.size());
    for (size_t i = 0; i < air.size(); ++i) {
        // The air moves across the stereo field as the character sets off.
        const double pan = -0.6 + 1.2 * (static_cast<double>(i) / air.size());
        // Equal-power panning: the angle stays within 0 to a quarter turn and the squared gains
        // sum to one. At the start, pan -0.6 gives 0.314 rad, so left is 0.95 and right 0.31; at
        // the centre both are 0.71.
        const double angle = (pan + 1.0) * kTau / 8.0;
        const float x = air[i] + 0.12f * zip[i];
        b.left[i] = x * static_cast<float>(std::cos(angle));
        b.right[i] = x * static_cast<float>(std::sin(angle));
    }
    AddRoom(b, 0.15f, 0.4f, 0.5f);
    return Finish(b, 0.6f);
}

// Pencil on paper: two strokes of gritty band-passed noise per loop, with
// silence at the seam so the clip both loops and ends without a click.
Buffer Draw() {
    const double seconds = 0.5;
    const size_t n = Samples(seconds);
    Rng rng(211);
    std::vector<float> noise(n), grit(n);
    // Both noises are stored up front because the two passes must hear identical input; fresh
    // noise in the second pass would break the match between the filters' end and start states.
    for (size_t i = 0; i < n; ++i) noise[i] = rng.Noise();
    for (size_t i = 0; i < n; ++i) grit[i] = rng.Noise();
    Buffer b(n);
    // Filters run over the loop twice, so their state at the start is the
    // state the end leaves.
    Svf high, low;
    high.Set(3400.0, 0.8);
    low.Set(1100.0, 1.5);
    OnePole gritSmooth, soften;
    gritSmooth.Set(60.0);
    soften.Set(7000.0);                                        // graphite on paper, not hiss
    // The strokes cover 0.035 to 0.225 s and 0.285 to 0.455 s. Keep them inside 0 to 0.5 s, or the
    // seam is no longer silent.
    const double strokes[][2] = {{0.13, 0.19}, {0.37, 0.17}};  // centre, width (seconds)
    for (int pass = 0; pass < 2; ++pass) {
        for (size_t i = 0; i < n; ++i) {
            high.Tick(noise[i]);
            low.Tick(noise[i]);
            // Noise smoothed at 60 Hz gives a slow random roughness; the level never drops below
            // 0.55, so a stroke has no holes.
            const float texture = 0.55f + 0.45f * std::fabs(gritSmooth.Lowpass(grit[i]) * 6.0f);
            const float tone = soften.Lowpass(high.bandpass() + 0.4f * low.bandpass());
            // The first pass only warms up the filters. This must stay below every filter call,
            // otherwise their state would not advance.
            if (pass == 0) continue;
            const double t = i * kDt;
            double env = 0;
            for (const auto& s : strokes) {
                // `x` runs from 0 to 1 across a stroke, and the squared sine peaks at its centre:
                // at t = 0.13 the first stroke has x = 0.5 and env = 1.
                const double x = (t - (s[0] - s[1] / 2)) / s[1];
                if (x > 0 && x < 1) env += std::pow(std::sin(x * kTau / 2), 2.0);
            }
            const float y = tone * texture * static_cast<float>(env);
            b.left[i] = y;
            b.right[i] = y * 0.9f;
        }
    }
    // The peak is set here instead of in Finish, whose tail trim would cut the silent end and
    // change the loop's length.
    const Stats s = Measure(b);
    if (s.peak > 0) b.Scale(0.35f / s.peak);
    return b;
}

// --- Stings ---

Buffer Win1() {
    Rng rng(212);
    Buffer b;
    Play(b, Marimba(),
         {{0.0, 72, 0.3, 0.8f, -0.3f},
          {0.07, 76, 0.3, 0.85f, -0.1f},
          {0.14, 79, 0.3, 0.9f, 0.1f},
          {0.21, 84, 0.6, 1.0f, 0.3f}},
         0.6f, rng);
    // The chord lands at 0.3 s, after the four rising notes, on the same C major harmony, together
    // with a low C.
    Play(b, Glockenspiel(), Chord(0.3, {84, 88, 91}, 0.8, 0.6f), 0.22f, rng);
    Play(b, Pluck(0.4f, 1.2), {{0.3, 48, 0.6, 0.8f, 0.0f}}, 0.35f, rng);
    AddRoom(b, 0.3f, 0.6f, 0.4f);
    return Finish(b, 0.75f);
}

Buffer Win2() {
    Rng rng(213);
    Buffer b;
    Play(b, Pluck(0.8f, 1.2),
         {{0.0, 77, 0.3, 0.8f, -0.3f},
          {0.05, 81, 0.3, 0.85f, -0.1f},
          {0.1, 84, 0.3, 0.9f, 0.1f},
          {0.15, 89, 0.6, 1.0f, 0.3f}},
         0.5f, rng);
    // Continues the climb of the plucked F major notes, with A and then C above their top F.
    Play(b, Glockenspiel(), {{0.25, 93, 0.6, 0.6f, 0.2f}, {0.3, 96, 0.8, 0.7f, -0.2f}}, 0.3f, rng);
    AddEcho(b, 0.2f, 0.15, 0.3f);
    AddRoom(b, 0.3f, 0.6f, 0.4f);
    return Finish(b, 0.7f);
}

Buffer Win3() {
    Rng rng(214);
    Buffer b;
    // The glide lasts 0.16 s and the chord enters at 0.15, so the two join without a gap.
    b.AddMono(Glide(400, 1200, 0.16, 0.3), 0, 0.35f, 0.0f);
    Play(b, ElectricPiano(), Chord(0.15, {55, 59, 62, 67}, 0.5, 0.8f), 0.3f, rng);
    Play(b, Glockenspiel(), {{0.15, 86, 0.5, 0.6f, -0.2f}, {0.22, 91, 0.7, 0.7f, 0.2f}}, 0.3f, rng);
    AddRoom(b, 0.3f, 0.55f, 0.45f);
    return Finish(b, 0.7f);
}

Buffer Lose1() {
    Rng rng(215);
    Buffer b;
    // Four notes fall by a semitone each, 0.3 s apart. Lasting 0.24 s, the first three leave short
    // gaps, while the last is held.
    Play(b, Brass(),
         {{0.0, 67, 0.24, 0.7f},
          {0.3, 66, 0.24, 0.68f},
          {0.6, 65, 0.24, 0.66f},
          {0.9, 64, 0.8, 0.7f}},
         0.55f, rng);
    AddRoom(b, 0.25f, 0.5f, 0.5f);
    return Finish(b, 0.65f);
}

Buffer Lose2() {
    Rng rng(216);
    Buffer b;
    // The wobble sways the falling pitch by 3 percent, seven times a second; the wood block knocks
    // at 0.62 s, just before the glide ends.
    b.AddMono(Glide(700, 160, 0.65, 0.5, 7.0, 0.03), 0, 0.6f, 0.0f);
    Play(b, WoodBlock(), {{0.62, 60, 0.1, 0.5f}}, 0.25f, rng);
    AddRoom(b, 0.2f, 0.45f, 0.5f);
    return Finish(b, 0.6f);
}

Buffer Lose3() {
    Rng rng(217);
    Buffer b;
    Play(b, Marimba(), {{0.0, 76, 0.3, 0.85f, 0.15f}, {0.18, 72, 0.4, 0.8f, -0.15f}}, 0.6f, rng);
    // A bare fifth (A and E), struck together with the kick, closes the two falling notes.
    Play(b, Marimba(), Chord(0.38, {57, 64}, 0.6, 0.6f), 0.45f, rng);
    Play(b, Kick(), {{0.38, 36, 0.3, 0.5f}}, 0.35f, rng);
    AddRoom(b, 0.25f, 0.5f, 0.5f);
    return Finish(b, 0.65f);
}

// --- Popup fanfares ---

Buffer WinPopup1() {
    Rng rng(218);
    Buffer b;
    Instrument brass = Brass();
    Play(b, brass, {{0.0, 67, 0.08, 0.6f}, {0.11, 67, 0.08, 0.65f}, {0.22, 67, 0.08, 0.7f}}, 0.35f,
         rng);
    // From here the brass plays C, F, G and C major at 0.33, 0.7, 0.92 and 1.15 s. The bass uses
    // the same start times and roots, so move them together.
    Play(b, brass, Chord(0.33, {60, 64, 67, 72}, 0.3, 0.8f), 0.22f, rng);
    Play(b, brass, Chord(0.7, {65, 69, 72}, 0.18, 0.75f), 0.22f, rng);
    Play(b, brass, Chord(0.92, {67, 71, 74}, 0.18, 0.8f), 0.22f, rng);
    Play(b, brass, Chord(1.15, {60, 64, 67, 72, 76}, 1.2, 0.9f), 0.2f, rng);
    std::vector<Hit> run;
    const double scale[] = {72, 74, 76, 77, 79, 81, 83, 84};
    // Eight scale notes 25 ms apart run from 0.95 to 1.125 s, ending just before the final chord
    // at 1.15, and travel from left towards right as they get louder.
    for (int i = 0; i < 8; ++i)
        run.push_back({0.95 + i * 0.025, scale[i], 0.3, 0.55f + 0.05f * i, -0.4f + 0.1f * i});
    Play(b, Marimba(), run, 0.35f, rng);
    Play(b, Glockenspiel(),
         {{1.15, 84, 0.8, 0.6f, -0.3f},
          {1.21, 88, 0.8, 0.6f, 0.0f},
          {1.27, 91, 0.8, 0.65f, 0.3f},
          {1.33, 96, 1.0, 0.7f, 0.1f}},
         0.22f, rng);
    Play(b, SynthBass(),
         {{0.33, 36, 0.3, 0.8f},
          {0.7, 41, 0.18, 0.75f},
          {0.92, 43, 0.18, 0.8f},
          {1.15, 36, 1.0, 0.9f}},
         0.4f, rng);
    Play(b, Kick(), {{0.33, 36, 0.2, 0.8f}, {1.15, 36, 0.2, 1.0f}}, 0.4f, rng);
    std::vector<Hit> roll;
    // Sixteen strokes swell from velocity 0.25 to 0.85; the last falls at 1.12 s, so the roll
    // leads into the final chord instead of covering it.
    for (int i = 0; i < 16; ++i)
        roll.push_back({0.7 + i * 0.028, 60, 0.05, 0.25f + 0.04f * i, 0.1f});
    Play(b, Snare(), roll, 0.18f, rng);
    Play(b, OpenHat(), {{1.15, 60, 0.5, 0.9f, 0.2f}}, 0.2f, rng);
    AddRoom(b, 0.3f, 0.7f, 0.4f);
    return Finish(b, 0.85f);
}

Buffer WinPopup2() {
    Rng rng(219);
    Buffer b;
    Play(b, Pan(),
         {{0.0, 74, 0.12, 0.8f, -0.2f},
          {0.12, 79, 0.12, 0.85f, 0.0f},
          {0.24, 83, 0.12, 0.9f, 0.2f},
          {0.36, 86, 0.4, 1.0f, 0.0f},
          {0.9, 81, 0.15, 0.85f, -0.1f},
          {1.05, 83, 0.15, 0.9f, 0.1f},
          {1.2, 79, 0.8, 1.0f, 0.0f}},
         0.5f, rng);
    Instrument piano = ElectricPiano();
    // The harmony goes G, D, G at 0, 0.9 and 1.2 s, and the plucked bass and the kick share those
    // times.
    Play(b, piano, Chord(0.0, {55, 59, 62}, 0.8, 0.7f), 0.2f, rng);
    Play(b, piano, Chord(0.9, {57, 62, 66}, 0.28, 0.7f), 0.2f, rng);
    Play(b, piano, Chord(1.2, {55, 59, 62, 67}, 1.2, 0.8f), 0.2f, rng);
    Play(b, Pluck(0.35f, 1.5),
         {{0.0, 43, 0.8, 0.8f}, {0.9, 38, 0.28, 0.75f}, {1.2, 43, 1.2, 0.85f}}, 0.45f, rng);
    Play(b, Kick(), {{0.0, 36, 0.2, 0.7f}, {0.9, 36, 0.2, 0.6f}, {1.2, 36, 0.2, 0.9f}}, 0.35f, rng);
    Play(b, Clap(), {{0.36, 60, 0.2, 0.6f}, {1.2, 60, 0.2, 0.8f}}, 0.2f, rng);
    // Spells the closing G major chord upwards (G, B, D) from 1.3 s, once that chord has sounded.
    Play(b, Glockenspiel(),
         {{1.3, 91, 0.8, 0.6f, 0.3f}, {1.36, 95, 0.8, 0.6f, -0.3f}, {1.42, 98, 1.0, 0.65f, 0.0f}},
         0.2f, rng);
    AddEcho(b, 0.15f, 0.18, 0.3f);
    AddRoom(b, 0.3f, 0.65f, 0.4f);
    return Finish(b, 0.85f);
}

Buffer LosePopup1() {
    Rng rng(220);
    Buffer b;
    Instrument piano = ElectricPiano();
    Play(b, piano, Chord(0.0, {53, 57, 60}, 0.85, 0.6f), 0.22f, rng);
    Play(b, piano, Chord(0.9, {53, 56, 60}, 1.6, 0.6f), 0.22f, rng);  // the minor iv: a soft "aww"
    // The melody falls from A to A flat at 0.9 s, exactly when the chord's third does; shifting
    // one without the other would make them clash.
    Play(b, Kalimba(),
         {{0.0, 72, 0.4, 0.7f, 0.1f}, {0.45, 69, 0.4, 0.65f, 0.0f}, {0.9, 68, 1.2, 0.7f, -0.1f}},
         0.5f, rng);
    // F and C belong to both chords, so one pad can be held through the change.
    Play(b, Pad(), Chord(0.0, {41, 48}, 2.2, 0.5f), 0.12f, rng);
    AddRoom(b, 0.35f, 0.7f, 0.5f);
    return Finish(b, 0.7f);
}

Buffer LosePopup2() {
    Rng rng(221);
    Buffer b;
    Play(b, Flute(),
         {{0.0, 74, 0.32, 0.7f},
          {0.35, 72, 0.32, 0.68f},
          {0.7, 70, 0.32, 0.66f},
          {1.05, 69, 0.32, 0.66f},
          {1.4, 66, 1.1, 0.7f}},
         0.5f, rng);
    Instrument pad = Pad();
    // Pad and bass move together from G minor to E flat major to D major, at 0, 0.7 and 1.4 s; the
    // flute's last note, F sharp, is the third of that D chord.
    Play(b, pad, Chord(0.0, {55, 58, 62}, 0.7, 0.5f), 0.12f, rng);
    Play(b, pad, Chord(0.7, {51, 55, 58}, 0.7, 0.5f), 0.12f, rng);
    Play(b, pad, Chord(1.4, {50, 54, 57}, 1.2, 0.55f), 0.12f, rng);  // ends on D major: try again
    Play(b, Pluck(0.3f, 1.4), {{0.0, 43, 0.7, 0.7f}, {0.7, 39, 0.7, 0.7f}, {1.4, 38, 1.2, 0.75f}},
         0.35f, rng);
    AddRoom(b, 0.35f, 0.7f, 0.5f);
    return Finish(b, 0.7f);
}

// --- Hazards ---

// Noise through a lowpass that opens and closes with `env`, for fire and water.
std::vector<float> ShapedNoise(double seconds, double lowHz, double highHz,
                               double (*env)(double t, double seconds), Rng& rng) {
    std::vector<float> out(Samples(seconds));
    Svf filter;
    for (size_t i = 0; i < out.size(); ++i) {
        // One envelope value drives both cutoff and level, so louder is also brighter. With 300 to
        // 2600 Hz, a value of 0.5 gives 1450 Hz at half level.
        const double t = i * kDt, e = env(t, seconds);
        if (i % 32 == 0) filter.Set(lowHz + (highHz - lowHz) * e, 0.9);
        filter.Tick(rng.Noise());
        out[i] = filter.lowpass() * static_cast<float>(e);
    }
    return out;
}

// The product of two sines at unrelated rates keeps the flicker from sounding regular; it ranges
// between 0.7 and 1. The fade covers the last half second, whatever the length.
double RoarEnvelope(double t, double seconds) {
    // A quick ignition, a flickering body, a soft end.
    const double flicker = 0.85 + 0.15 * std::sin(kTau * 11.0 * t) * std::sin(kTau * 3.1 * t);
    return SmoothStep(t / 0.08) * SmoothStep((seconds - t) / 0.5) * flicker;
}

// The decay time scales with the clip: 1.8 s of noise gets a time constant of 0.63 s.
double BurstEnvelope(double t, double seconds) {
    return SmoothStep(t / 0.03) * std::exp(-t / (seconds * 0.35));
}

// A gas jet: an ignition pop and a roaring, flickering rush.
Buffer TrapFire() {
    Rng rng(301);
    Buffer b;
    b.AddMono(ShapedNoise(2.4, 300, 2600, RoarEnvelope, rng), 0, 0.9f, -0.1f);
    // A darker layer with its own noise but the same envelope, so both flicker in step and read as
    // one fire.
    b.AddMono(ShapedNoise(2.4, 120, 700, RoarEnvelope, rng), 0, 0.6f, 0.1f);
    b.AddMono(Glide(180, 90, 0.25, 0.08), 0, 0.5f, 0.0f);
    AddRoom(b, 0.15f, 0.4f, 0.6f);
    return Finish(b, 0.6f);
}

// A short whoomp of flame for the fire that bursts on contact.
Buffer TrapFireBurst() {
    Rng rng(302);
    Buffer b;
    b.AddMono(ShapedNoise(1.0, 200, 3200, BurstEnvelope, rng), 0, 1.0f, 0.0f);
    b.AddMono(Glide(140, 60, 0.35, 0.12), 0, 0.7f, 0.0f);
    AddRoom(b, 0.15f, 0.35f, 0.6f);
    return Finish(b, 0.65f);
}

// A dragon: a low growl that opens into a roar of fire.
Buffer TrapDragon() {
    Rng rng(303);
    Buffer b;
    // The two growls keep a ratio of 3 to 2 as they fall (90 and 135 Hz to 70 and 105), while
    // their differing wobble rates make the sound rough.
    b.AddMono(Glide(90, 70, 0.8, 0.6, 23.0, 0.08), 0, 0.8f, 0.0f);
    b.AddMono(Glide(135, 105, 0.8, 0.6, 17.0, 0.06), 0, 0.4f, 0.0f);
    // Starts 0.1 s before the growls end, so the roar grows out of them.
    b.AddMono(ShapedNoise(2.2, 250, 2400, RoarEnvelope, rng), Samples(0.7), 0.9f, 0.1f);
    AddRoom(b, 0.2f, 0.5f, 0.5f);
    return Finish(b, 0.65f);
}

// An electric arc: a crackling 100 Hz buzz with sparks.
Buffer TrapElectric() {
    Rng rng(304);
    const double seconds = 2.6;
    Buffer b(Samples(seconds));
    BlepOscillator buzz;
    Svf tone;
    tone.Set(2200.0, 1.2);
    for (size_t i = 0; i < b.size(); ++i) {
        const double t = i * kDt;
        const double env = SmoothStep(t / 0.02) * SmoothStep((seconds - t) / 0.3);
        // A chance of 0.002 per sample gives about 88 sparks a second on average. The second
        // random number is drawn only when a spark occurs.
        const float crackle = rng.Uniform() < 0.002 ? rng.Noise() * 3.0f : 0.0f;
        // The buzz wavers between 97 and 103 Hz. Sparks join it before the filter, which turns
        // single-sample spikes into short rings near 2200 Hz.
        tone.Tick(0.6f * buzz.Saw(100.0 + 3.0 * std::sin(kTau * 7.0 * t)) + crackle);
        const float y = tone.bandpass() * static_cast<float>(env);
        b.left[i] = y;
        b.right[i] = y * 0.85f;
    }
    AddRoom(b, 0.1f, 0.3f, 0.6f);
    return Finish(b, 0.5f);
}

// A burst of water: gurgling bubbles, then a gushing splash.
Buffer TrapWater() {
    Rng rng(305);
    Buffer b;
    // Bubbles of 70 ms start every 80 ms, each higher than the one before: the last rises from 750
    // to 1300 Hz and ends at 0.47 s, before the splash at 0.55.
    for (int i = 0; i < 6; ++i)
        b.AddMono(Glide(300 + 90 * i, 700 + 120 * i, 0.07, 0.03), Samples(0.08 * i), 0.35f,
                  i % 2 ? 0.3f : -0.3f);
    b.AddMono(ShapedNoise(1.8, 500, 5200, BurstEnvelope, rng), Samples(0.55), 1.0f, 0.0f);
    AddRoom(b, 0.25f, 0.5f, 0.4f);
    return Finish(b, 0.6f);
}

// --- Runner ---

// A springy upward boing: a quick rising glide with a plucked top note.
Buffer RunnerJump() {
    Rng rng(231);
    Buffer b;
    // The pitch triples in 0.16 s, and the slight 18 Hz wobble gives it the spring.
    b.AddMono(Glide(330, 990, 0.16, 0.12, 18.0, 0.02), 0, 0.6f, 0.0f);
    Play(b, Marimba(), {{0.05, 84, 0.2, 0.6f, 0.1f}}, 0.3f, rng);
    b.AddMono(Whoosh(1200, 4000, 0.14, 0.05, 1.2, rng), 0, 0.06f, 0.0f);
    AddRoom(b, 0.1f, 0.3f, 0.6f);
    return Finish(b, 0.55f);
}

// A bump and a falling wah: the runner hit something, the run is over.
Buffer RunnerGameOver() {
    Rng rng(232);
    Buffer b;
    b.AddMono(Glide(180, 60, 0.18, 0.06), 0, 0.8f, 0.0f);
    // Begins at 0.12 s, while the 0.18 s bump is still fading, so hit and fall are heard as one
    // event.
    b.AddMono(Glide(660, 220, 0.7, 0.5, 6.0, 0.04), Samples(0.12), 0.45f, 0.0f);
    Play(b, Pluck(0.3f, 1.0), {{0.12, 52, 0.4, 0.7f, -0.1f}, {0.42, 47, 0.6, 0.7f, 0.1f}}, 0.3f,
         rng);
    AddRoom(b, 0.25f, 0.5f, 0.5f);
    return Finish(b, 0.7f);
}

}  // namespace

const std::vector<EffectClip>& Effects() {
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid. The table holds only function pointers; no audio is rendered until a caller runs
    // `make`. Entries that omit the third value get `loop` = false, so a new looping clip must set
    // it.
    static const std::vector<EffectClip> effects = {
        {"Audio/Effects/button", Button},
        {"Audio/Effects/play", PlayButton},
        {"Audio/Effects/hint", Hint},
        {"Audio/Effects/choice_level", ChoiceLevel},
        {"Audio/Effects/open_setting", OpenSetting},
        {"Audio/Effects/close_setting", CloseSetting},
        {"Audio/Effects/scroll_page", ScrollPage},
        {"Audio/Effects/detect", Detect},
        {"Audio/Effects/earn_item", EarnItem},
        {"Audio/Effects/fly", Fly},
        {"Audio/Effects/draw", Draw, true},
        {"Audio/Effects/win_1", Win1},
        {"Audio/Effects/win_2", Win2},
        {"Audio/Effects/win_3", Win3},
        {"Audio/Effects/lose_1", Lose1},
        {"Audio/Effects/lose_2", Lose2},
        {"Audio/Effects/lose_3", Lose3},
        {"Audio/Effects/win_popup_1", WinPopup1},
        {"Audio/Effects/win_popup_2", WinPopup2},
        {"Audio/Effects/lose_popup_1", LosePopup1},
        {"Audio/Effects/lose_popup_2", LosePopup2},
        {"Audio/Effects/trap_fire", TrapFire},
        {"Audio/Effects/trap_fire_burst", TrapFireBurst},
        {"Audio/Effects/trap_dragon", TrapDragon},
        {"Audio/Effects/trap_electric", TrapElectric},
        {"Audio/Effects/trap_water", TrapWater},
        {"Audio/Effects/runner_jump", RunnerJump},
        {"Audio/Effects/runner_game_over", RunnerGameOver},
    };
    return effects;
}

}  // namespace synth
