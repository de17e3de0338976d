/*
 * Turns notes, noise and sine sweeps into mono signals, mixes them into a stereo Buffer, and adds
 * the wet sends and final shaping. Dry layers go in first, because AddRoom and AddEcho feed on
 * whatever the buffer holds when they run. Finish comes last: it cuts the spare tail the sends
 * appended and sets the level.
 */
#include "tools/audio_synth/effect_kit.h"

#include <cmath>

namespace synth {

void Play(Buffer& out, const Instrument& instrument, const std::vector<Hit>& hits, float gain,
          Rng& rng) {
    for (const Hit& h : hits)
        out.AddMono(instrument(NoteSpec{h.pitch, h.length, h.velocity}, rng), Samples(h.time), gain,
                    h.pan);
}

std::vector<Hit> Chord(double time, std::initializer_list<double> pitches, double length,
                       float velocity) {
    std::vector<Hit> hits;
    const size_t n = pitches.size();
    size_t i = 0;
    for (double p : pitches) {
        // Notes run evenly from -0.3 to 0.3: three land at -0.3, 0 and 0.3. A lone note stays
        // centred, which also avoids dividing by zero.
        const float pan =
            n > 1 ? -0.3f + 0.6f * static_cast<float>(i) / static_cast<float>(n - 1) : 0.0f;
        hits.push_back({time, p, length, velocity, pan});
        ++i;
    }
    return hits;
}

std::vector<float> Whoosh(double f0, double f1, double seconds, double rise, double q, Rng& rng) {
    std::vector<float> out(Samples(seconds));
    Svf band;
    for (size_t i = 0; i < out.size(); ++i) {
        const double t = i * kDt, x = t / seconds;
        // The glide is geometric, passing about 1549 Hz halfway from 800 to 3000, so both
        // frequencies must be positive.
        if (i % 32 == 0) band.Set(f0 * std::pow(f1 / f0, x), q);
        band.Tick(rng.Noise());
        const double env =
            t < rise ? SmoothStep(t / rise) : SmoothStep((seconds - t) / (seconds - rise));
        out[i] = band.bandpass() * static_cast<float>(env);
    }
    return out;
}

std::vector<float> Glide(double f0, double f1, double seconds, double decay, double wobbleHz,
                         double wobbleDepth) {
    std::vector<float> out(Samples(seconds));
    double phase = 0;
    for (size_t i = 0; i < out.size(); ++i) {
        const double t = i * kDt, x = t / seconds;
        const double f =
            f0 * std::pow(f1 / f0, x) * (1.0 + wobbleDepth * std::sin(kTau * wobbleHz * t));
        // Summing the phase keeps the wave continuous while the frequency changes.
        phase += kTau * f * kDt;
        const double env =
            SmoothStep(t / 0.003) * std::exp(-t / decay) * SmoothStep((seconds - t) / 0.03);
        out[i] = static_cast<float>((std::sin(phase) + 0.12 * std::sin(2 * phase)) * env);
    }
    return out;
}

void AddRoom(Buffer& b, float send, float size, float damping) {
    b.Resize(b.size() + Samples(2.5));
    // Copied after growing, so the tail has room; `b` keeps the dry signal.
    Buffer wet = b;
    Reverb(wet, size, damping, 0.012, false);
    b.Add(wet, 0, send);
}

void AddEcho(Buffer& b, float send, double seconds, float feedback) {
    b.Resize(b.size() + Samples(seconds * 8));
    Buffer wet = b;
    Echo(wet, seconds, feedback, 2500.0, false);
    b.Add(wet, 0, send);
}

Buffer Finish(Buffer b, float peak) {
    HighpassInPlace(b, 30.0, false);
    TrimTail(b, -50.0f, 0.01);
    // Fading after the trim puts the fade on the new end.
    FadeEdges(b, 0.0005, 0.01);
    const Stats s = Measure(b);
    if (s.peak > 0) b.Scale(peak / s.peak);
    return b;
}

}  // namespace synth
