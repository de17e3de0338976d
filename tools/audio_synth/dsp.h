// Signal building blocks of the clip synthesizer: stereo buffers, a seeded
// noise source, envelopes, filters, the echo and reverb, and the master
// stage (DC removal, limiter, loudness). Everything works at 44.1 kHz on
// floats in -1..1.
//
// Processors that keep state offer a `cyclic` mode for seamless loops: the
// loop is processed as if it had already been playing, so tails that run
// past its end come back in at its start and the seam is continuous.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace synth {

inline constexpr int kRate = 44100;
inline constexpr double kTau = 6.28318530717958647692;

/// Seconds to whole samples.
inline size_t Samples(double seconds) {
    return seconds <= 0 ? 0 : static_cast<size_t>(std::lround(seconds * kRate));
}
/// Frequency of a MIDI note number (69 = A4 = 440 Hz).
inline double MidiHz(double note) { return 440.0 * std::pow(2.0, (note - 69.0) / 12.0); }
/// Decibels to a linear gain.
inline float Db(float db) { return std::pow(10.0f, db / 20.0f); }

/// A stereo signal.
struct Buffer {
    std::vector<float> left, right;

    Buffer() = default;
    explicit Buffer(size_t frames) : left(frames, 0.0f), right(frames, 0.0f) {}
    size_t size() const { return left.size(); }
    void Resize(size_t frames) {
        left.resize(frames, 0.0f);
        right.resize(frames, 0.0f);
    }
    /// Adds `mono` from frame `at` on, panned (-1 left .. 1 right, equal power).
    void AddMono(const std::vector<float>& mono, size_t at, float gain, float pan);
    /// Adds `other` from frame `at` on, growing as needed.
    void Add(const Buffer& other, size_t at, float gain);
    void Scale(float gain);
};

/// Deterministic noise and random numbers (xorshift64*), seeded per clip.
class Rng {
public:
    explicit Rng(uint64_t seed) : state_(seed * 0x9E3779B97F4A7C15ull + 1) {}
    /// Uniform in [0, 1).
    double Uniform() {
        state_ ^= state_ >> 12;
        state_ ^= state_ << 25;
        state_ ^= state_ >> 27;
        return static_cast<double>((state_ * 0x2545F4914F6CDD1Dull) >> 11) *
               (1.0 / 9007199254740992.0);
    }
    /// Uniform in [lo, hi).
    double Range(double lo, double hi) { return lo + (hi - lo) * Uniform(); }
    /// White noise sample in [-1, 1).
    float Noise() { return static_cast<float>(Uniform() * 2.0 - 1.0); }

private:
    uint64_t state_;
};

/// Smooth 0 -> 1 ramp (raised cosine) for `x` in [0, 1]; clamps outside.
inline float SmoothStep(double x) {
    if (x <= 0) return 0.0f;
    if (x >= 1) return 1.0f;
    return static_cast<float>(0.5 - 0.5 * std::cos(x * kTau * 0.5));
}

/// A percussive envelope: raised-cosine attack, exponential decay with time
/// constant `decay`, and a raised-cosine release after `gate` seconds.
struct Envelope {
    double attack = 0.002;
    double decay = 0.5;
    double sustain = 0.0;  ///< Level the decay falls to (0 for percussive sounds).
    double gate = 1e9;     ///< Seconds until release starts.
    double release = 0.05;
    /// Level at `t` seconds after the start.
    float At(double t) const;
    /// Seconds after which the envelope is silent (below -80 dB).
    double Length() const;
};

/// Topology-preserving state-variable filter (stable under fast modulation).
class Svf {
public:
    void Set(double cutoffHz, double q);
    /// Processes one sample; lowpass(), bandpass() and highpass() read the outputs.
    void Tick(float x);
    float lowpass() const { return lp_; }
    float bandpass() const { return bp_; }
    float highpass() const { return hp_; }

private:
    double g_ = 0.1, k_ = 1.4, a1_ = 0, a2_ = 0, a3_ = 0;
    double ic1_ = 0, ic2_ = 0;
    float lp_ = 0, bp_ = 0, hp_ = 0;
};

/// One-pole lowpass; `Highpass` is its complement.
class OnePole {
public:
    void Set(double cutoffHz) { a_ = std::exp(-kTau * cutoffHz / kRate); }
    float Lowpass(float x) { return z_ = static_cast<float>(x * (1 - a_) + z_ * a_); }
    float Highpass(float x) { return x - Lowpass(x); }

private:
    double a_ = 0;
    float z_ = 0;
};

/// Band-limited sawtooth and square by PolyBLEP.
class BlepOscillator {
public:
    float Saw(double hz);
    float Square(double hz);

private:
    double phase_ = 0;
};

/// Stereo ping-pong echo with a darkening feedback path; replaces `in`
/// with the wet signal only.
void Echo(Buffer& in, double seconds, float feedback, double toneHz, bool cyclic);
/// Stereo plate-like reverb (parallel combs into series allpasses, the
/// well-known Schroeder-Moorer layout); replaces `in` with the wet signal.
/// `size` 0..1 sets the decay, `damping` 0..1 darkens the tail.
void Reverb(Buffer& in, float size, float damping, double predelaySeconds, bool cyclic);
/// Removes DC and sub-audio rumble (second-order highpass at `hz`).
void HighpassInPlace(Buffer& b, double hz, bool cyclic);
/// Lowers peaks above `ceiling` with a look-ahead limiter (5 ms look-ahead,
/// 120 ms release) that never lets a sample through above it.
void Limit(Buffer& b, float ceiling, bool cyclic);
/// Fades the first and last `seconds` with raised cosines.
void FadeEdges(Buffer& b, double inSeconds, double outSeconds);
/// Cuts the tail after the last frame within `belowPeakDb` of the clip's
/// peak (e.g. -60), keeping `padSeconds` after it.
void TrimTail(Buffer& b, float belowPeakDb, double padSeconds);
/// Folds everything past `loopFrames` back onto the start, as a loop would sound.
void FoldLoop(Buffer& b, size_t loopFrames);

/// Peak, loudness and seam measures of a clip.
struct Stats {
    float peak = 0;      ///< Largest |sample|.
    float rms = 0;       ///< Over both channels.
    float dc = 0;        ///< Largest |mean| of a channel.
    float seamJump = 0;  ///< |last - first| of the channel where it is largest.
    float maxStep = 0;   ///< Largest |x[i] - x[i-1]| inside the clip.
    float seamStep = 0;  ///< Mean |x[i] - x[i-1]| over the 256 frames each side of the seam.
    float edgeLevel =
        0;  ///< Largest |sample| among the first and last two frames (a click if high).
};
Stats Measure(const Buffer& b);

}  // namespace synth
