// audio_synth: renders every clip the game plays (music loops as Ogg
// Vorbis, effects and level stings as WAV) under <out>/Audio, checks each signal (peak,
// loudness, DC, clicks at the edges, continuity at loop seams) and writes
// <out>/Audio/manifest.txt, one "<file> <seconds>" line per clip.
// Exits non-zero, naming the clip and the measure, when a check fails.
#include <CLI/CLI.hpp>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <stdexcept>
#include <string>
#include <vector>

#include "tools/audio_synth/audio_file.h"
#include "tools/audio_synth/effects.h"
#include "tools/audio_synth/level_clips.h"
#include "tools/audio_synth/songs.h"

namespace {

namespace fs = std::filesystem;
using synth::Buffer;
using synth::Stats;

// One clip to produce. `music` picks the file format and the length limits, while `loop` picks
// between the seam check and the edge check, so a looping effect is a WAV that is still tested at
// its seam.
struct Job {
    std::string path;  // resource path without extension
    bool music = false;
    bool loop = false;
    std::function<Buffer()> render;
};

// What a render task hands back to main: an empty `error` means `clip` holds the returned signal,
// otherwise `error` has the exception's text.
struct Result {
    Buffer clip;
    std::string error;
};

// Amplitude to decibels, so 0.5 gives about -6.02. Zero has no finite logarithm, hence the -200
// floor for silence.
float ToDb(float v) { return v > 0 ? 20.0f * std::log10(v) : -200.0f; }

// What a clip must satisfy; "" when it does.
std::string Check(const Job& job, const Buffer& clip, const Stats& s) {
    const double seconds = static_cast<double>(clip.size()) / synth::kRate;
    char why[160] = "";
    const auto finite = [](const std::vector<float>& x) {
        return std::all_of(x.begin(), x.end(), [](float v) { return std::isfinite(v); });
    };
    // The first failing test names the problem, so order matters. Comparisons with NaN are false,
    // so non-finite samples must be ruled out before the threshold tests. The seam limit scales
    // with the signal: neighbouring steps averaging 0.01 allow a jump of 0.0401, and the 1e-4
    // keeps near-silent seams from failing.
    if (clip.size() == 0)
        std::snprintf(why, sizeof why, "it is empty");
    else if (!finite(clip.left) || !finite(clip.right))
        std::snprintf(why, sizeof why, "it holds samples that are not numbers");
    else if (s.peak > synth::Db(-0.9f))
        std::snprintf(why, sizeof why, "peak %.2f dBFS is above the -1 dBFS ceiling", ToDb(s.peak));
    else if (s.rms < synth::Db(-45.0f))
        std::snprintf(why, sizeof why, "RMS %.1f dBFS is too quiet to hear", ToDb(s.rms));
    else if (s.dc > 0.002f)
        std::snprintf(why, sizeof why, "DC offset %.4f", s.dc);
    else if (job.music && (seconds < 15.0 || seconds > 33.0))
        std::snprintf(why, sizeof why, "a music loop of %.2f s (expected 15 to 33 s)", seconds);
    else if (!job.music && seconds > 6.0)
        std::snprintf(why, sizeof why, "an effect of %.2f s (expected at most 6 s)", seconds);
    else if (job.loop && s.seamJump > 4.0f * s.seamStep + 1e-4f)
        std::snprintf(why, sizeof why,
                      "loop seam jumps by %.4f where neighbouring steps average %.4f", s.seamJump,
                      s.seamStep);
    else if (!job.loop && s.edgeLevel > 0.01f)
        std::snprintf(why, sizeof why, "edges reach %.4f (a click at the start or end)",
                      s.edgeLevel);
    return why;
}

}  // namespace

// Works in three stages: collect the jobs, render them concurrently, then check and write them one
// by one on the main thread. A bad clip is counted and skipped, so one run reports every failure.
int main(int argc, char** argv) {
    CLI::App app{"Renders Inkway's music and sound effects into a resources folder."};
    std::string out;
    std::string only;
    bool stats = false;
    app.add_option("--out", out, "resources folder to write Audio/... into")->required();
    app.add_option("--only", only, "render only clips whose path contains this text (no manifest)");
    app.add_flag("--stats", stats, "print peak, loudness and seam figures of every clip");
    CLI11_PARSE(app, argc, argv);

    std::vector<Job> jobs;
    // The lambda copies the function pointer and calls it inside the task, so errors thrown while
    // building the arrangement are caught there like rendering errors.
    for (const auto& track : synth::Tracks())
        jobs.push_back(
            {track.path, true, true, [make = track.make] { return synth::RenderLoop(make()); }});
    for (const auto& effect : synth::Effects())
        jobs.push_back({effect.path, false, effect.loop, effect.make});
    for (const auto& sting : synth::LevelClips())
        jobs.push_back({sting.path, false, sting.loop, sting.make});
    // Filtering has to happen before the launch, because the tasks keep references into `jobs`.
    if (!only.empty())
        std::erase_if(jobs, [&](const Job& j) { return j.path.find(only) == std::string::npos; });

    // Clips are independent and each has its own seed: render them side by side.
    std::vector<std::future<Result>> pending;
    // `job` refers to the vector's element, so `jobs` must not grow or be reordered while tasks
    // run. `pending` is declared later and so destroyed first, and its futures wait for their
    // tasks.
    for (const Job& job : jobs)
        pending.push_back(std::async(std::launch::async, [&job] {
            Result r;
            // An exception left to escape would be rethrown by get() in main and end the run
            // without the clip's name.
            try {
                r.clip = job.render();
            } catch (const std::exception& e) {
                r.error = e.what();
            }
            return r;
        }));

    int failures = 0;
    std::string manifest;
    for (size_t i = 0; i < jobs.size(); ++i) {
        const Job& job = jobs[i];
        // Waits for this clip even if later ones are done, which keeps messages and manifest lines
        // in job order.
        Result r = pending[i].get();
        const std::string file = job.path + (job.music ? ".ogg" : ".wav");
        if (!r.error.empty()) {
            std::fprintf(stderr, "audio_synth: %s: %s\n", file.c_str(), r.error.c_str());
            ++failures;
            continue;
        }
        const Stats s = synth::Measure(r.clip);
        if (std::string why = Check(job, r.clip, s); !why.empty()) {
            std::fprintf(stderr, "audio_synth: %s fails its check: %s\n", file.c_str(),
                         why.c_str());
            ++failures;
            continue;
        }
        const fs::path target = fs::path(out) / file;
        // The error_code overload does not throw; the writer's result below decides whether the
        // clip failed.
        std::error_code ec;
        fs::create_directories(target.parent_path(), ec);
        std::string error;
        const bool written = job.music ? synth::WriteOgg(target, r.clip, 0.5f, error)
                                       : synth::WriteWav(target, r.clip, error);
        if (!written) {
            std::fprintf(stderr, "audio_synth: %s\n", error.c_str());
            ++failures;
            continue;
        }
        const double seconds = static_cast<double>(r.clip.size()) / synth::kRate;
        char line[256];
        std::snprintf(line, sizeof line, "%s %.6f\n", file.c_str(), seconds);
        manifest += line;
        if (stats)
            std::printf(
                "%-34s %7.3f s  peak %6.2f dB  rms %6.2f dB  dc %.5f  seam %.4f/%.4f  edge %.4f\n",
                file.c_str(), seconds, ToDb(s.peak), ToDb(s.rms), s.dc, s.seamJump, s.seamStep,
                s.edgeLevel);
    }
    // Clips that passed are already on disk by now, but the manifest is left untouched.
    if (failures > 0) return 1;
    // A filtered run would list only some of the clips, so it keeps the existing manifest.
    if (only.empty()) {
        std::ofstream list(fs::path(out) / "Audio" / "manifest.txt", std::ios::trunc);
        list << manifest;
        // A failed open also leaves the stream in a failed state, so this one test covers opening
        // and inserting.
        if (!list) {
            std::fprintf(stderr, "audio_synth: cannot write the manifest under %s\n", out.c_str());
            return 1;
        }
    }
    return 0;
}
