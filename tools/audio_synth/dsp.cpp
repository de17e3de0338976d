/*
 * Does the sample-level arithmetic behind the clips: mixing with pan, envelopes, filters,
 * oscillators, delay effects, limiting, edits and measurements. Filters and oscillators advance
 * their state by one sample a call, so calls must follow sample order. Echo, reverb and highpass
 * run over a buffer through one shared two-pass helper and write to a separate output, since a
 * second pass must still read the unprocessed input. The limiter looks ahead, so it extends the
 * index range instead.
 */
#include "tools/audio_synth/dsp.h"

#include <algorithm>
#include <deque>

namespace synth {

// --- Buffer ---

void Buffer::AddMono(const std::vector<float>& mono, size_t at, float gain, float pan) {
    if (at + mono.size() > size()) Resize(at + mono.size());
    // Maps pan -1..1 to an angle of 0..90 degrees. Centre gives 45 degrees and 0.707 on both
    // sides, so the summed power stays the same wherever the sound sits.
    const double angle = (std::clamp(pan, -1.0f, 1.0f) + 1.0) * kTau / 8.0;
    const float gl = static_cast<float>(std::cos(angle)) * gain;
    const float gr = static_cast<float>(std::sin(angle)) * gain;
    for (size_t i = 0; i < mono.size(); ++i) {
        left[at + i] += mono[i] * gl;
        right[at + i] += mono[i] * gr;
    }
}

void Buffer::Add(const Buffer& other, size_t at, float gain) {
    if (at + other.size() > size()) Resize(at + other.size());
    for (size_t i = 0; i < other.size(); ++i) {
        left[at + i] += other.left[i] * gain;
        right[at + i] += other.right[i] * gain;
    }
}

void Buffer::Scale(float gain) {
    for (float& s : left) s *= gain;
    for (float& s : right) s *= gain;
}

// --- Envelope ---

float Envelope::At(double t) const {
    if (t < 0) return 0.0f;
    double level = attack > 0 ? SmoothStep(t / attack) : 1.0;
    if (t > attack) level *= sustain + (1.0 - sustain) * std::exp(-(t - attack) / decay);
    // Release scales whatever level was reached, so a gate that falls inside the attack or decay
    // causes no jump.
    if (t > gate) level *= 1.0 - SmoothStep((t - gate) / release);
    return static_cast<float>(level);
}

// A held sustain ends only through the release. Without one, the earlier of release end and decay
// to -80 dB counts: the defaults give 0.002 + 0.5 * 9.21, about 4.6 seconds.
double Envelope::Length() const {
    const double released = gate + release;
    if (sustain > 0) return released;
    return std::min(released, attack + decay * 9.21);  // exp(-9.21) is -80 dB
}

// --- Filters and oscillators ---

void Svf::Set(double cutoffHz, double q) {
    // The tangent below runs to infinity at half the sample rate; the upper limit of 19845 Hz
    // keeps clear of it.
    cutoffHz = std::clamp(cutoffHz, 10.0, kRate * 0.45);
    g_ = std::tan(kTau * 0.5 * cutoffHz / kRate);
    k_ = 1.0 / std::max(q, 0.05);
    a1_ = 1.0 / (1.0 + g_ * (g_ + k_));
    a2_ = g_ * a1_;
    a3_ = g_ * a2_;
}

// Solves both integrators together for the current sample, so the feedback carries no extra delay.
// Highpass is what remains of the input after the band and low parts. Set must run first: with the
// initial zero coefficients the low and band outputs stay 0 and the input passes straight to
// highpass.
void Svf::Tick(float x) {
    const double v3 = x - ic2_;
    const double v1 = a1_ * ic1_ + a2_ * v3;
    const double v2 = ic2_ + a2_ * ic1_ + a3_ * v3;
    ic1_ = 2 * v1 - ic1_;
    ic2_ = 2 * v2 - ic2_;
    lp_ = static_cast<float>(v2);
    bp_ = static_cast<float>(v1);
    hp_ = static_cast<float>(x - k_ * v1 - v2);
}

namespace {

// Correction for a step at the phase wrap, nonzero only within one sample of it. It rises from 0
// to 1 just before the wrap, jumps to -1 and returns to 0; subtracting it from the saw leads the
// drop from 1 to -1 through 0.
double Blep(double t, double dt) {
    if (t < dt) {
        t /= dt;
        return t + t - t * t - 1.0;
    }
    if (t > 1.0 - dt) {
        t = (t - 1.0) / dt;
        return t * t + t + t + 1.0;
    }
    return 0.0;
}

}  // namespace

float BlepOscillator::Saw(double hz) {
    const double dt = hz / kRate;
    phase_ += dt;
    if (phase_ >= 1.0) phase_ -= 1.0;
    return static_cast<float>(2.0 * phase_ - 1.0 - Blep(phase_, dt));
}

float BlepOscillator::Square(double hz) {
    const double dt = hz / kRate;
    phase_ += dt;
    if (phase_ >= 1.0) phase_ -= 1.0;
    double v = phase_ < 0.5 ? 1.0 : -1.0;
    v += Blep(phase_, dt);
    // The falling edge sits at half a cycle; shifting the phase by 0.5 puts it at the wrap, and
    // the minus sign turns the upward correction downward.
    v -= Blep(std::fmod(phase_ + 0.5, 1.0), dt);
    return static_cast<float>(v);
}

// --- Time-based effects ---

namespace {

// Runs `tick(i)` over the buffer once, or (cyclic) twice so the second pass
// starts with the state the end of the first left behind; `write` tells
// the tick whether its output counts.
template <typename Tick>
void Passes(size_t frames, bool cyclic, Tick tick) {
    if (cyclic)
        for (size_t i = 0; i < frames; ++i) tick(i, false);
    for (size_t i = 0; i < frames; ++i) tick(i, true);
}

class DelayLine {
public:
    // At least one slot, so that the modulo in Write has a nonzero divisor; a length of 0
    // therefore still delays by one sample.
    explicit DelayLine(size_t length) : data_(std::max<size_t>(length, 1), 0.0f) {}
    // Call before Write in each tick: the slot then holds the sample from a full line length ago.
    float Read() const { return data_[index_]; }
    void Write(float x) {
        data_[index_] = x;
        index_ = (index_ + 1) % data_.size();
    }

private:
    std::vector<float> data_;
    size_t index_ = 0;
};

class Comb {
public:
    Comb(size_t length, float feedback, float damping)
        : line_(length), feedback_(feedback), damping_(damping) {}
    float Tick(float x) {
        const float y = line_.Read();
        store_ = y * (1.0f - damping_) + store_ * damping_;
        line_.Write(x + store_ * feedback_);
        return y;
    }

private:
    DelayLine line_;
    float feedback_, damping_;
    float store_ = 0.0f;
};

class Allpass {
public:
    explicit Allpass(size_t length) : line_(length) {}
    // An impulse of 1 comes out as -1 at once, then 1, 0.5, 0.25 at multiples of the line length,
    // which thickens the comb echoes.
    float Tick(float x) {
        const float delayed = line_.Read();
        line_.Write(x + delayed * 0.5f);
        return delayed - x;
    }

private:
    DelayLine line_;
};

}  // namespace

void Echo(Buffer& in, double seconds, float feedback, double toneHz, bool cyclic) {
    const size_t n = in.size();
    DelayLine lineLeft(Samples(seconds)), lineRight(Samples(seconds));
    OnePole toneLeft, toneRight;
    toneLeft.Set(toneHz);
    toneRight.Set(toneHz);
    Buffer out(n);
    // Only the left line takes input, so with a delay of 0.12 s an impulse appears left at 0.12,
    // right at 0.24 scaled by feedback, and left again at 0.36 scaled by its square, before
    // darkening. Both lines are read before either is written.
    Passes(n, cyclic, [&](size_t i, bool write) {
        const float dl = lineLeft.Read(), dr = lineRight.Read();
        const float mono = 0.5f * (in.left[i] + in.right[i]);
        // Ping-pong: each side feeds the other, so repeats alternate sides.
        lineLeft.Write(mono + toneRight.Lowpass(dr) * feedback);
        lineRight.Write(toneLeft.Lowpass(dl) * feedback);
        if (write) {
            out.left[i] = dl;
            out.right[i] = dr;
        }
    });
    in = std::move(out);
}

void Reverb(Buffer& in, float size, float damping, double predelaySeconds, bool cyclic) {
    static constexpr size_t kCombs[] = {1116, 1188, 1277, 1356, 1422, 1491, 1557, 1617};
    static constexpr size_t kAllpasses[] = {556, 441, 341, 225};
    constexpr size_t kSpread = 23;  // right channel tunings, for width
    // Stays within 0.7..0.98; at 1 or more the combs would not die away. A size of 0.5 gives 0.84.
    const float feedback = 0.7f + 0.28f * std::clamp(size, 0.0f, 1.0f);
    const float damp = 0.4f * std::clamp(damping, 0.0f, 1.0f);

    std::vector<Comb> combsL, combsR;
    for (size_t c : kCombs) {
        combsL.emplace_back(c, feedback, damp);
        combsR.emplace_back(c + kSpread, feedback, damp);
    }
    std::vector<Allpass> allL, allR;
    for (size_t a : kAllpasses) {
        allL.emplace_back(a);
        allR.emplace_back(a + kSpread);
    }
    DelayLine predelay(Samples(predelaySeconds));
    OnePole lowCut;  // keeps the bass out of the tail, which would only muddy it
    lowCut.Set(180.0);

    const size_t n = in.size();
    Buffer out(n);
    Passes(n, cyclic, [&](size_t i, bool write) {
        const float x = predelay.Read();
        // The small input gain makes room for the combs: one can amplify a steady signal by 1 / (1
        // - 0.98) = 50, and eight are summed.
        predelay.Write(lowCut.Highpass(0.5f * (in.left[i] + in.right[i])) * 0.03f);
        float l = 0, r = 0;
        for (auto& c : combsL) l += c.Tick(x);
        for (auto& c : combsR) r += c.Tick(x);
        for (auto& a : allL) l = a.Tick(l);
        for (auto& a : allR) r = a.Tick(r);
        if (write) {
            out.left[i] = l * 1.5f;
            out.right[i] = r * 1.5f;
        }
    });
    in = std::move(out);
}

void HighpassInPlace(Buffer& b, double hz, bool cyclic) {
    for (auto* channel : {&b.left, &b.right}) {
        // Each channel gets a new filter, or the right one would start with the left one's state.
        Svf filter;
        filter.Set(hz, 0.7071);
        std::vector<float> out(channel->size());
        Passes(channel->size(), cyclic, [&](size_t i, bool write) {
            filter.Tick((*channel)[i]);
            if (write) out[i] = filter.highpass();
        });
        *channel = std::move(out);
    }
}

void Limit(Buffer& b, float ceiling, bool cyclic) {
    const size_t n = b.size();
    if (n == 0) return;
    const size_t look = Samples(0.005);
    const double release = std::exp(-1.0 / (0.120 * kRate));
    // Extended index space: one warm-up pass for cyclic loops, plus look-ahead.
    const size_t warm = cyclic ? n : 0;
    const size_t total = warm + n + look;
    // Gain that frame e needs. Cyclic indices wrap, so the look-ahead at the loop's end sees the
    // peaks at its start.
    auto required = [&](size_t e) -> double {
        if (!cyclic && e >= n) return 1.0;
        const size_t i = e % n;
        const float peak = std::max(std::fabs(b.left[i]), std::fabs(b.right[i]));
        return peak > ceiling ? ceiling / peak : 1.0;
    };
    // Sliding minimum over the next `look` samples.
    std::vector<double> minAhead(total);
    std::deque<size_t> window;
    std::vector<double> req(total + look + 1);
    for (size_t e = 0; e < req.size(); ++e) req[e] = required(e);
    // Walks backwards with a queue of indices whose needs grow from front to back, so the front is
    // the window's minimum. An entry whose need is no lower than the new one can be dropped, as
    // the new, earlier frame outlasts it in the window.
    for (size_t e = req.size(); e-- > 0;) {
        while (!window.empty() && req[window.back()] >= req[e]) window.pop_back();
        window.push_back(e);
        while (window.front() > e + look) window.pop_front();
        if (e < total) minAhead[e] = req[window.front()];
    }
    // Instant drop, slow release, then a moving average over the look-ahead
    // to round the attack; every average stays below the sample's need.
    std::vector<double> gain(total);
    double g = 1.0;
    for (size_t e = 0; e < total; ++e) {
        g = std::min(minAhead[e], g + (1.0 - g) * (1.0 - release));
        gain[e] = g;
    }
    double sum = 0;
    std::vector<double> smooth(total);
    for (size_t e = 0; e < total; ++e) {
        sum += gain[e];
        // The average spans look + 1 gains, from e - look to e. The look-ahead of each of them
        // includes e, so none exceeds what e needs.
        if (e > look) sum -= gain[e - look - 1];
        smooth[e] = sum / static_cast<double>(std::min(e + 1, look + 1));
    }
    // Averages over fewer than look+1 samples (the very start of a one-shot)
    // may exceed the need of a peak; the clamp below settles that.
    for (size_t i = 0; i < n; ++i) {
        // In cyclic mode this skips the warm-up pass. One gain for both channels keeps the stereo
        // balance.
        const float k = static_cast<float>(smooth[warm + i]);
        b.left[i] = std::clamp(b.left[i] * k, -ceiling, ceiling);
        b.right[i] = std::clamp(b.right[i] * k, -ceiling, ceiling);
    }
}

// --- Editing ---

void FadeEdges(Buffer& b, double inSeconds, double outSeconds) {
    const size_t n = b.size();
    const size_t fadeIn = std::min(n, Samples(inSeconds)),
                 fadeOut = std::min(n, Samples(outSeconds));
    for (size_t i = 0; i < fadeIn; ++i) {
        const float k = SmoothStep(static_cast<double>(i) / fadeIn);
        b.left[i] *= k;
        b.right[i] *= k;
    }
    for (size_t i = 0; i < fadeOut; ++i) {
        const float k = SmoothStep(static_cast<double>(i) / fadeOut);
        b.left[n - 1 - i] *= k;
        b.right[n - 1 - i] *= k;
    }
}

void TrimTail(Buffer& b, float belowPeakDb, double padSeconds) {
    const float threshold = Measure(b).peak * Db(belowPeakDb);
    size_t last = 0;
    for (size_t i = 0; i < b.size(); ++i)
        if (std::fabs(b.left[i]) > threshold || std::fabs(b.right[i]) > threshold) last = i;
    // A silent clip leaves last at 0, so just the padding remains; the minimum stops the padding
    // from extending the clip.
    b.Resize(std::min(b.size(), last + Samples(padSeconds)));
    b.left.shrink_to_fit();
    b.right.shrink_to_fit();
}

// Modulo lets a tail longer than one loop wrap repeatedly: with 1000 frames, frame 2300 lands on
// 300. loopFrames must be above 0 if the clip holds any frames, and a shorter clip is padded with
// silence.
void FoldLoop(Buffer& b, size_t loopFrames) {
    for (size_t i = loopFrames; i < b.size(); ++i) {
        b.left[i % loopFrames] += b.left[i];
        b.right[i % loopFrames] += b.right[i];
    }
    b.left.resize(loopFrames);
    b.right.resize(loopFrames);
}

Stats Measure(const Buffer& b) {
    Stats s;
    const size_t n = b.size();
    if (n == 0) return s;
    double sumSquares = 0;
    const size_t edge = std::min<size_t>(n, 2);
    for (const auto* channel : {&b.left, &b.right}) {
        const std::vector<float>& x = *channel;
        double sum = 0;
        for (size_t i = 0; i < n; ++i) {
            sum += x[i];
            sumSquares += static_cast<double>(x[i]) * x[i];
            s.peak = std::max(s.peak, std::fabs(x[i]));
            if (i > 0) s.maxStep = std::max(s.maxStep, std::fabs(x[i] - x[i - 1]));
            if (i < edge || i >= n - edge) s.edgeLevel = std::max(s.edgeLevel, std::fabs(x[i]));
        }
        s.dc = std::max(s.dc, static_cast<float>(std::fabs(sum / n)));
        s.seamJump = std::max(s.seamJump, std::fabs(x[n - 1] - x[0]));
        // Short clips use at most half their length a side. Both ends contribute near - 1 steps,
        // which is where the divisor 2 * (near - 1) comes from.
        const size_t near = std::min<size_t>(256, n / 2);
        double steps = 0;
        for (size_t i = 1; i < near; ++i)
            steps += std::fabs(x[i] - x[i - 1]) + std::fabs(x[n - i] - x[n - i - 1]);
        if (near > 1)
            s.seamStep = std::max(s.seamStep, static_cast<float>(steps / (2.0 * (near - 1))));
    }
    s.rms = static_cast<float>(std::sqrt(sumSquares / (2.0 * n)));
    return s;
}

}  // namespace synth
