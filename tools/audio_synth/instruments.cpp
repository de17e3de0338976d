/*
 * Builds synthetic instruments as callable objects: each factory fixes a voice's constants, and
 * calling the result renders one note to a mono vector of samples. Struck bars share one routine
 * that sums decaying sines, the two hats share a filtered-noise routine, and the remaining voices
 * run their own sample loop. Phases, filters and delay lines are created anew inside each call, so
 * notes influence one another only through the caller's random generator. Voices that draw from it
 * advance it, so the order in which notes are rendered affects their noise. Velocity scales the
 * level of every voice and, in many, the brightness too.
 */
#include "tools/audio_synth/instruments.h"

#include <algorithm>
#include <cmath>

namespace synth {
namespace {

// Seconds per sample; loops multiply it by the sample index, so time does not pick up the rounding
// error of repeated addition.
constexpr double kDt = 1.0 / kRate;

// --- Modal synthesis: a struck bar is a sum of decaying sine partials ---

struct Partial {
    double ratio;  ///< Frequency relative to the fundamental.
    float amplitude;
    // With a base decay of 0.55 s, a value of 0.30 gives this partial a time constant of 0.165 s
    // at middle C.
    double decay;  ///< Relative to the fundamental's decay time.
};

// Describes one struck voice for RenderModal; the factories fill it by position, so the field
// order matters.
struct ModalSpec {
    // The fundamental must come first: index 0 starts at phase zero and is exempt from the
    // velocity-dependent brightness.
    std::vector<Partial> partials;
    double baseDecay;   ///< Seconds (time constant) at middle C; shorter higher up.
    float malletNoise;  ///< Level of the strike's noise burst.
    double malletHz;    ///< Centre of that burst.
    // Length of the onset ramp in seconds; specs that omit it get 1.5 ms. RenderModal divides by
    // it, so it must stay above zero.
    double attack = 0.0015;
};

// Adds up the partials, then the strike noise, and finally shapes the sum with onset ramp, damping
// and velocity. The shaping comes last so that it covers the noise burst as well.
std::vector<float> RenderModal(const ModalSpec& modal, const NoteSpec& note, Rng& rng) {
    const double f = MidiHz(note.pitch);
    // Higher notes ring for less time: one octave above middle C the factor is 0.5 to the power
    // 0.45, about 0.73, so 0.55 s becomes about 0.40 s.
    const double tau = modal.baseDecay * std::pow(261.63 / f, 0.45);
    // After seven time constants the fundamental is down to about 0.0009, roughly -61 dB. The 4 s
    // cap bounds the work for long-ringing low notes.
    const double length = std::min(4.0, modal.attack + tau * 7.0);
    std::vector<float> out(Samples(length));
    // Overtones are scaled by this and again by velocity at the end, so soft notes are duller as
    // well as quieter: at velocity 0.5 overtones end up at 0.35 of full level, the fundamental at
    // 0.5.
    const float brightness = 0.4f + 0.6f * note.velocity;
    for (size_t k = 0; k < modal.partials.size(); ++k) {
        const Partial& p = modal.partials[k];
        const double fk = f * p.ratio;
        // Very high partials are dropped to keep them from aliasing. The skip comes before the
        // phase draw, so pitch affects how many random numbers a note consumes.
        if (fk > 16000.0) continue;
        const float amp = p.amplitude * (k == 0 ? 1.0f : brightness);
        // A constant factor per sample gives the exponential decay without calling exp in the
        // inner loop.
        const double decayPerSample = std::exp(-kDt / (tau * p.decay));
        const double step = kTau * fk * kDt;
        // Random overtone phases vary the attack from note to note. The draw is made for the
        // fundamental too, then multiplied by zero so that it starts at a zero crossing.
        const double phase0 = rng.Range(0, kTau) * (k == 0 ? 0.0 : 1.0);
        double level = amp;
        for (size_t i = 0; i < out.size(); ++i) {
            out[i] += static_cast<float>(level * std::sin(phase0 + step * i));
            level *= decayPerSample;
        }
    }
    if (modal.malletNoise > 0) {
        Svf band;
        // The burst's centre follows low notes down: at middle C the limit is about 1570 Hz, which
        // overrides a mallet setting of 2500 Hz.
        band.Set(std::min(modal.malletHz, f * 6.0), 1.2);
        // 30 ms is 7.5 of the burst's 4 ms time constants, so the noise has faded to about 0.0006
        // when the loop ends. The min keeps the loop inside a short buffer.
        const size_t burst = std::min(out.size(), Samples(0.03));
        for (size_t i = 0; i < burst; ++i) {
            band.Tick(rng.Noise());
            out[i] += band.bandpass() * modal.malletNoise *
                      static_cast<float>(std::exp(-(i * kDt) / 0.004));
        }
    }
    // The player's hand stops the bar a while after the note's length, so
    // fast lines do not smear into each other.
    const double stopAt = std::min(length - 0.02, note.length + 0.35);
    // Usually shortens the buffer: a 0.5 s note is damped from 0.85 s and ends at 1.10 s. When the
    // natural decay sets stopAt instead, the buffer grows slightly and the added samples are zero.
    out.resize(Samples(stopAt + 0.25));
    for (size_t i = 0; i < out.size(); ++i) {
        const double t = i * kDt;
        // Relies on SmoothStep staying at 0 for negative input, so damping has no effect before
        // stopAt, then reaches silence 0.25 s later.
        const float damp = 1.0f - SmoothStep((t - stopAt) / 0.25);
        out[i] *= SmoothStep(t / modal.attack) * damp * note.velocity;
    }
    return out;
}

}  // namespace

Instrument Marimba() {
    ModalSpec modal{
        {{1.0, 1.0f, 1.0}, {3.99, 0.30f, 0.30}, {10.1, 0.07f, 0.11}}, 0.55, 0.10f, 2500.0};
    // The spec is captured by value because the returned function outlives this local variable.
    return [modal](const NoteSpec& n, Rng& rng) { return RenderModal(modal, n, rng); };
}

Instrument Glockenspiel() {
    ModalSpec modal{
        {{1.0, 1.0f, 1.0}, {2.756, 0.42f, 0.5}, {5.404, 0.2f, 0.25}, {8.933, 0.09f, 0.14}},
        1.1,
        0.04f,
        6000.0};
    return [modal](const NoteSpec& n, Rng& rng) { return RenderModal(modal, n, rng); };
}

Instrument Kalimba() {
    ModalSpec modal{
        {{1.0, 1.0f, 1.0}, {5.65, 0.16f, 0.18}, {13.4, 0.04f, 0.08}}, 0.85, 0.06f, 1800.0, 0.002};
    return [modal](const NoteSpec& n, Rng& rng) { return RenderModal(modal, n, rng); };
}

Instrument Pan() {
    ModalSpec modal{{{1.0, 1.0f, 1.0},
                     {2.0, 0.55f, 0.7},
                     {3.01, 0.22f, 0.45},
                     {4.03, 0.12f, 0.3},
                     {5.1, 0.05f, 0.2}},
                    0.42,
                    0.05f,
                    3000.0,
                    0.003};
    return [modal](const NoteSpec& n, Rng& rng) { return RenderModal(modal, n, rng); };
}

// Circulates a burst of noise through a delay line one period long; filtering and a small loss on
// every pass turn the noise into a decaying pitched tone.
Instrument Pluck(float brightness, double sustain) {
    return [brightness, sustain](const NoteSpec& note, Rng& rng) {
        const double f = MidiHz(note.pitch);
        // Loop delay: integer part plus a first-order allpass for the fraction;
        // the averaging filter adds half a sample.
        const double period = kRate / f - 0.5;
        // Subtracting 0.1 before rounding keeps the fraction between 0.1 and 1.1. A period of
        // 100.05 gives 99 whole samples and 1.05, not 100 and 0.05, which would push the allpass
        // coefficient close to 1 and make it ring.
        const size_t whole = static_cast<size_t>(std::floor(period - 0.1));
        const double frac = period - whole;
        // The allpass coefficient for a delay of frac samples at low frequencies; a fraction of
        // 0.3 gives about 0.54, and 1 gives 0, a plain one-sample delay.
        const double c = (1.0 - frac) / (1.0 + frac);
        // The signal passes the loop f times a second, so f * sustain passes multiply up to 0.001,
        // or -60 dB. At 200 Hz and 2 s that is 400 passes with a gain of about 0.983 each.
        const double loopGain = std::pow(0.001, 1.0 / (f * sustain));
        // Rendering stops shortly after the release, or at the -60 dB point if the string dies out
        // before the note ends.
        const double length = std::min(note.length + 0.15, sustain) + 0.02;
        std::vector<float> out(Samples(length));

        // Excitation: one period of lowpassed noise, darker for soft notes.
        std::vector<float> line(whole, 0.0f);
        OnePole tone;
        tone.Set(800.0 + 7000.0 * brightness * note.velocity);
        for (float& s : line) s = tone.Lowpass(rng.Noise());
        // The loop's filters pass a constant offset unchanged, so an offset in the noise would
        // linger through the note and must be removed before circulation starts.
        double mean = 0;
        for (float s : line) mean += s;
        mean /= static_cast<double>(line.size());
        float peak = 0;
        for (float& s : line) {
            s -= static_cast<float>(mean);  // no DC in the loop
            peak = std::max(peak, std::fabs(s));
        }
        // Normalising gives each pluck the same starting peak whatever noise was drawn; an
        // all-zero line is left alone to avoid dividing by zero.
        if (peak > 0)
            for (float& s : line) s /= peak;

        const float stretch =
            0.5f * (0.35f + 0.65f * brightness);  // share of the newer sample in the average
        size_t index = 0;
        float previous = 0.0f;
        double apIn = 0, apOut = 0;
        // The hold is at least 20 ms, so that even a zero-length note is heard.
        Envelope damper{0.0005, 1e9, 1.0, std::max(0.02, note.length), 0.08};
        for (size_t i = 0; i < out.size(); ++i) {
            // The slot is read before it is overwritten below, which is what makes the delay
            // exactly line.size() samples.
            const float current = line[index];
            const float averaged = (1.0f - stretch) * current + stretch * previous;
            previous = current;
            // Fractional delay allpass.
            const double y = c * averaged + apIn - c * apOut;
            apIn = averaged;
            apOut = y;
            line[index] = static_cast<float>(y * loopGain);
            index = (index + 1) % line.size();
            out[i] = current * damper.At(i * kDt) * note.velocity;
        }
        // The excitation starts at full level; a 1 ms ramp keeps it click-free.
        for (size_t i = 0; i < std::min(out.size(), Samples(0.001)); ++i)
            out[i] *= SmoothStep(static_cast<double>(i) / Samples(0.001));
        // Fades the last 20 ms, counting back from the final sample. This matters when sustain is
        // shorter than the note: with 0.5 s against 2 s the buffer ends while the damper is still
        // open.
        for (size_t i = 0; i < std::min(out.size(), Samples(0.02)); ++i)
            out[out.size() - 1 - i] *= SmoothStep(static_cast<double>(i) / Samples(0.02));
        return out;
    };
}

// Modulator and carrier share one frequency, so the overtones stay harmonic. The generator is
// unused, which makes equal notes render identically.
Instrument ElectricPiano() {
    return [](const NoteSpec& note, Rng&) {
        const double f = MidiHz(note.pitch);
        // The sustain level is zero, so a held key still fades out; the decay is 1.5 s at middle C
        // and about 1.06 s an octave higher.
        Envelope env{0.002, 1.5 * std::pow(261.63 / f, 0.5), 0.0, note.length, 0.15};
        std::vector<float> out(Samples(env.Length() + 0.01));
        for (size_t i = 0; i < out.size(); ++i) {
            const double t = i * kDt;
            // Modulation depth sets the brightness: at velocity 0.8 it starts at 1.53 and settles
            // towards 0.25, leaving nearly a sine.
            const double index = (0.25 + 1.6 * note.velocity * std::exp(-t / 0.3));
            const double body = std::sin(kTau * f * t + index * std::sin(kTau * f * t));
            // The short bright "bark" of a struck tine.
            const double bark =
                0.12 * note.velocity * std::exp(-t / 0.04) * std::sin(kTau * 4.0 * f * t);
            out[i] = static_cast<float>((body + bark) * env.At(t) * note.velocity);
        }
        return out;
    };
}

Instrument Pad() {
    return [](const NoteSpec& note, Rng& rng) {
        const double f = MidiHz(note.pitch);
        Envelope env{0.35, 1.0, 1.0, note.length, 0.7};
        std::vector<float> out(Samples(env.Length() + 0.01));
        BlepOscillator saws[3];
        // Small offsets make the saws beat slowly: at 440 Hz the outer two run at about 437.97 and
        // 441.78 Hz.
        const double detune[3] = {-0.08, 0.0, 0.07};  // semitones
        Svf filter;
        // A random starting point keeps the filter sweeps of stacked notes from moving in step.
        const double lfoPhase = rng.Range(0, kTau);
        double subPhase = 0;
        for (size_t i = 0; i < out.size(); ++i) {
            const double t = i * kDt;
            // The sweep is slow enough to refresh the filter every 32 samples; index 0 qualifies,
            // so the filter is set before its first Tick. At velocity 0.8 the cutoff moves between
            // 1210 and 1710 Hz.
            if (i % 32 == 0)
                filter.Set(
                    900.0 + 700.0 * note.velocity + 250.0 * std::sin(kTau * 0.25 * t + lfoPhase),
                    0.7);
            float x = 0;
            for (int v = 0; v < 3; ++v) x += saws[v].Saw(f * std::pow(2.0, detune[v] / 12.0));
            // A sine one octave below the note, added after the filter so that the cutoff does not
            // touch it.
            subPhase += kTau * f * 0.5 * kDt;
            filter.Tick(x * 0.33f);
            out[i] = (filter.lowpass() + 0.25f * static_cast<float>(std::sin(subPhase))) *
                     env.At(t) * note.velocity;
        }
        return out;
    };
}

Instrument SynthBass() {
    return [](const NoteSpec& note, Rng&) {
        const double f = MidiHz(note.pitch);
        Envelope env{0.004, 0.35, 0.55, note.length, 0.06};
        std::vector<float> out(Samples(env.Length() + 0.01));
        BlepOscillator saw;
        Svf filter;
        double phase = 0;
        for (size_t i = 0; i < out.size(); ++i) {
            const double t = i * kDt;
            // The cutoff falls quickly, from 1500 Hz towards 220 Hz at velocity 0.8, so it is
            // refreshed twice as often as the pad's.
            if (i % 16 == 0) filter.Set(220.0 + 1600.0 * note.velocity * std::exp(-t / 0.09), 0.9);
            filter.Tick(saw.Saw(f));
            // The sine doubles the saw's pitch but bypasses the filter, keeping the fundamental
            // firm once the cutoff has closed.
            phase += kTau * f * kDt;
            out[i] = (0.55f * filter.lowpass() + 0.75f * static_cast<float>(std::sin(phase))) *
                     env.At(t) * note.velocity;
        }
        return out;
    };
}

Instrument Flute() {
    return [](const NoteSpec& note, Rng& rng) {
        const double f = MidiHz(note.pitch);
        Envelope env{0.04, 0.3, 0.85, note.length, 0.1};
        std::vector<float> out(Samples(env.Length() + 0.01));
        Svf breath;
        // Breath noise is centred an octave above the note, so it takes on some of its pitch; the
        // cap limits the centre for very high notes.
        breath.Set(std::min(2.0 * f, 9000.0), 2.0);
        double phase = 0;
        for (size_t i = 0; i < out.size(); ++i) {
            const double t = i * kDt;
            // Vibrato starts after 0.18 s and is full at 0.43 s, so short notes stay straight. Its
            // depth of 0.4 percent is about 1.8 Hz either way at 440 Hz.
            const double vibratoDepth = 0.004 * SmoothStep((t - 0.18) / 0.25);
            // Phase is accumulated because the frequency varies; multiplying a changing frequency
            // by t would produce growing pitch errors. The overtones reuse this phase and stay
            // locked to it.
            phase += kTau * f * (1.0 + vibratoDepth * std::sin(kTau * 5.2 * t)) * kDt;
            const double tone =
                std::sin(phase) + 0.18 * std::sin(2 * phase) + 0.05 * std::sin(3 * phase);
            breath.Tick(rng.Noise());
            const double chiff = 0.05 + 0.25 * std::exp(-t / 0.03);
            out[i] =
                static_cast<float>((tone + chiff * breath.bandpass()) * env.At(t) * note.velocity);
        }
        return out;
    };
}

Instrument Brass() {
    return [](const NoteSpec& note, Rng&) {
        const double f = MidiHz(note.pitch);
        Envelope env{0.03, 0.4, 0.75, note.length, 0.14};
        std::vector<float> out(Samples(env.Length() + 0.01));
        OnePole soften;
        soften.Set(3200.0);
        double phase = 0;
        for (size_t i = 0; i < out.size(); ++i) {
            const double t = i * kDt;
            // Starts about 2 percent flat and is within 0.02 semitones of pitch after 75 ms.
            const double scoop = -0.35 * std::exp(-t / 0.025);  // semitones
            const double vibrato = 0.003 * SmoothStep((t - 0.2) / 0.2) * std::sin(kTau * 5.0 * t);
            phase += kTau * f * std::pow(2.0, scoop / 12.0) * (1.0 + vibrato) * kDt;
            const float level = env.At(t);
            // Brightness follows loudness: at velocity 0.8 the index is 2.1 at full level, and it
            // falls to 0.5 as the note dies away.
            const double index = 0.5 + 2.0 * level * note.velocity;
            const double y = std::sin(phase + index * std::sin(phase));
            out[i] = soften.Lowpass(static_cast<float>(y)) * level * note.velocity;
        }
        return out;
    };
}

// --- Drums ---

Instrument Kick() {
    // Pitch and length are ignored; the drum lasts a fixed 0.55 s.
    return [](const NoteSpec& note, Rng& rng) {
        std::vector<float> out(Samples(0.55));
        OnePole clickTone;
        clickTone.Set(3000.0);
        double phase = 0;
        for (size_t i = 0; i < out.size(); ++i) {
            const double t = i * kDt;
            // The frequency drops from 136 Hz towards 46 Hz with a 30 ms time constant, which
            // gives the thump.
            phase += kTau * (46.0 + 90.0 * std::exp(-t / 0.03)) * kDt;
            const double body = std::sin(phase) * std::exp(-t / 0.2);
            const double click = 0.15 * clickTone.Lowpass(rng.Noise()) * std::exp(-t / 0.002);
            // The closing fade is needed because the body is still at about 7 percent when its
            // last 30 ms begin.
            out[i] = static_cast<float>((body + click) * SmoothStep(t / 0.001) *
                                        SmoothStep((0.55 - t) / 0.03)) *
                     note.velocity;
        }
        return out;
    };
}

Instrument Snare() {
    return [](const NoteSpec& note, Rng& rng) {
        std::vector<float> out(Samples(0.4));
        Svf band;
        band.Set(2200.0, 0.6);
        for (size_t i = 0; i < out.size(); ++i) {
            const double t = i * kDt;
            band.Tick(rng.Noise());
            const double tone = 0.45 * std::sin(kTau * 185.0 * t) * std::exp(-t / 0.05);
            // The noise outlasts the 185 Hz tone, with a time constant of 100 ms against 50 ms, so
            // the hit ends as rattle.
            const double rattle =
                0.7 * (band.bandpass() + 0.3 * band.highpass()) * std::exp(-t / 0.1);
            out[i] = static_cast<float>((tone + rattle) * SmoothStep(t / 0.0008) *
                                        SmoothStep((0.4 - t) / 0.03)) *
                     note.velocity;
        }
        return out;
    };
}

Instrument Clap() {
    return [](const NoteSpec& note, Rng& rng) {
        std::vector<float> out(Samples(0.4));
        Svf band;
        band.Set(1300.0, 1.2);
        for (size_t i = 0; i < out.size(); ++i) {
            const double t = i * kDt;
            band.Tick(rng.Noise());
            double env = 0;
            // Three quick bursts 9 ms apart imitate hands landing not quite together; a longer
            // tail follows from 26 ms. All of them shape the same noise stream.
            for (double at : {0.0, 0.009, 0.018})
                if (t >= at) env += std::exp(-(t - at) / 0.006) * SmoothStep((t - at) / 0.0008);
            if (t >= 0.026) env += 0.8 * std::exp(-(t - 0.026) / 0.08);
            out[i] = static_cast<float>(band.bandpass() * env * SmoothStep((0.4 - t) / 0.03)) *
                     note.velocity;
        }
        return out;
    };
}

namespace {

// Common body of both hats. One noise sample feeds both filters, the band sitting at 1.4 times hz
// to add a peak above the highpass corner. length sets the buffer size and the end of the fade, so
// the two must stay equal.
std::vector<float> HighNoise(const NoteSpec& note, Rng& rng, double length, double decay,
                             double hz) {
    std::vector<float> out(Samples(length));
    Svf high, band;
    high.Set(hz, 0.7);
    band.Set(hz * 1.4, 1.5);
    for (size_t i = 0; i < out.size(); ++i) {
        const double t = i * kDt;
        const float n = rng.Noise();
        high.Tick(n);
        band.Tick(n);
        out[i] = static_cast<float>((0.6 * high.highpass() + 0.5 * band.bandpass()) *
                                    std::exp(-t / decay) * SmoothStep(t / 0.0005) *
                                    SmoothStep((length - t) / 0.02)) *
                 note.velocity;
    }
    return out;
}

}  // namespace

Instrument ClosedHat() {
    return [](const NoteSpec& n, Rng& rng) { return HighNoise(n, rng, 0.15, 0.022, 7000.0); };
}

Instrument OpenHat() {
    // Compared with the closed hat, the decay is about six times longer and the corner slightly
    // lower.
    return [](const NoteSpec& n, Rng& rng) { return HighNoise(n, rng, 0.6, 0.13, 6500.0); };
}

Instrument Shaker() {
    return [](const NoteSpec& note, Rng& rng) {
        std::vector<float> out(Samples(0.22));
        Svf band;
        band.Set(6000.0, 1.0);
        for (size_t i = 0; i < out.size(); ++i) {
            const double t = i * kDt;
            band.Tick(rng.Noise());
            // The max holds the decay at full level until the 12 ms rise is over; this slower
            // onset sounds like a swish instead of a strike.
            const double env = SmoothStep(t / 0.012) * std::exp(-std::max(0.0, t - 0.012) / 0.04);
            out[i] = static_cast<float>(band.bandpass() * env * SmoothStep((0.22 - t) / 0.02)) *
                     note.velocity;
        }
        return out;
    };
}

Instrument WoodBlock() {
    return [](const NoteSpec& note, Rng& rng) {
        const double f = MidiHz(note.pitch);
        std::vector<float> out(Samples(0.14));
        for (size_t i = 0; i < out.size(); ++i) {
            const double t = i * kDt;
            // The second partial sits at the inharmonic ratio 1.58 and fades twice as fast, so a
            // pitch of 1000 Hz adds a brief 1580 Hz knock.
            const double y = std::sin(kTau * f * t) * std::exp(-t / 0.02) +
                             0.45 * std::sin(kTau * f * 1.58 * t) * std::exp(-t / 0.01) +
                             0.1 * rng.Noise() * std::exp(-t / 0.0015);
            out[i] =
                static_cast<float>(y * SmoothStep(t / 0.0005) * SmoothStep((0.14 - t) / 0.02)) *
                note.velocity;
        }
        return out;
    };
}

}  // namespace synth
