#include "tools/audio_synth/level_clips.h"

#include "tools/audio_synth/effect_kit.h"
#include "tools/audio_synth/instruments.h"

namespace synth {
namespace {

// A goal reached high on the stage: a marimba run climbing two octaves over
// an upward glide, landing on a bright chord.
Buffer WinHighGoal() {
    Rng rng(301);
    Buffer b;
    b.AddMono(Glide(260, 1040, 0.42, 0.5), 0, 0.22f, 0.0f);
    std::vector<Hit> climb;
    const double steps[] = {60, 64, 67, 72, 76, 79, 84};
    for (int i = 0; i < 7; ++i)
        climb.push_back({0.055 * i, steps[i], 0.25, 0.7f + 0.04f * i, -0.45f + 0.15f * i});
    Play(b, Marimba(), climb, 0.5f, rng);
    Play(b, Glockenspiel(), Chord(0.42, {84, 88, 91, 96}, 0.9, 0.7f), 0.22f, rng);
    Play(b, Pluck(0.5f, 1.0), {{0.42, 48, 0.7, 0.8f, 0.0f}}, 0.3f, rng);
    AddRoom(b, 0.28f, 0.6f, 0.4f);
    return Finish(b, 0.75f);
}

// A long way down: a slide whistle falling for a second, then a soft,
// distant bump.
Buffer LoseLongFall() {
    Rng rng(302);
    Buffer b;
    b.AddMono(Glide(1500, 190, 1.05, 1.6, 5.5, 0.02), 0, 0.5f, 0.0f);
    b.AddMono(Whoosh(1800, 400, 1.0, 0.5, 1.4, rng), 0, 0.12f, 0.0f);
    Play(b, Kick(), {{1.02, 38, 0.3, 0.55f}}, 0.4f, rng);
    Play(b, WoodBlock(), {{1.05, 55, 0.1, 0.4f, 0.2f}}, 0.18f, rng);
    AddRoom(b, 0.22f, 0.55f, 0.5f);
    // The whistle holds its level for a second: a lower peak keeps it as
    // loud as the short stings.
    return Finish(b, 0.42f);
}

// At the goal with an item missing: a questioning two-note "hm?" and a
// hollow tick, like tapping an empty slot.
Buffer LoseMissingItem() {
    Rng rng(303);
    Buffer b;
    Play(b, Pan(), {{0.0, 74, 0.18, 0.75f, -0.15f}, {0.2, 78, 0.45, 0.7f, 0.15f}}, 0.5f, rng);
    Play(b, WoodBlock(), {{0.62, 67, 0.08, 0.5f}, {0.74, 62, 0.08, 0.4f}}, 0.3f, rng);
    AddRoom(b, 0.25f, 0.5f, 0.5f);
    return Finish(b, 0.6f);
}

}  // namespace

const std::vector<EffectClip>& LevelClips() {
    static const std::vector<EffectClip> clips = {
        {"Audio/Levels/win_high_goal", WinHighGoal},
        {"Audio/Levels/lose_long_fall", LoseLongFall},
        {"Audio/Levels/lose_missing_item", LoseMissingItem},
    };
    return clips;
}

}  // namespace synth
