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

// A goal at the bottom of the water: bubbles bloop up past each other, then
// a kalimba ripple settles on a glassy chord.
Buffer WinSplash() {
    Rng rng(304);
    Buffer b;
    const double bubbles[][3] = {{0.0, 320, -0.4}, {0.07, 410, 0.3},  {0.13, 360, -0.1},
                                 {0.2, 520, 0.45}, {0.26, 470, -0.3}, {0.33, 640, 0.15}};
    for (const auto& bubble : bubbles)
        b.AddMono(Glide(bubble[1], bubble[1] * 2.6, 0.09, 0.12),
                  static_cast<size_t>(bubble[0] * kRate), 0.2f, static_cast<float>(bubble[2]));
    std::vector<Hit> ripple;
    const double steps[] = {67, 71, 74, 79, 83};
    for (int i = 0; i < 5; ++i)
        ripple.push_back({0.36 + 0.06 * i, steps[i], 0.4, 0.75f, 0.35f - 0.17f * i});
    Play(b, Kalimba(), ripple, 0.45f, rng);
    Play(b, Glockenspiel(), Chord(0.7, {79, 83, 86, 91}, 1.0, 0.6f), 0.2f, rng);
    AddRoom(b, 0.32f, 0.7f, 0.35f);
    return Finish(b, 0.75f);
}

// The end of the middle stretch: a brass call over a marimba run and a kick,
// answered by a rising chord.
Buffer WinFinale() {
    Rng rng(305);
    Buffer b;
    std::vector<Hit> run;
    const double steps[] = {60, 62, 64, 67, 69, 72, 74, 76};
    for (int i = 0; i < 8; ++i)
        run.push_back({0.04 * i, steps[i], 0.2, 0.65f + 0.03f * i, -0.5f + 0.14f * i});
    Play(b, Marimba(), run, 0.4f, rng);
    Play(b, Brass(), {{0.34, 67, 0.22, 0.8f, -0.1f}, {0.58, 72, 0.7, 0.85f, 0.1f}}, 0.32f, rng);
    Play(b, Kick(), {{0.34, 36, 0.3, 0.7f}, {0.58, 36, 0.3, 0.8f}}, 0.35f, rng);
    Play(b, Glockenspiel(), Chord(0.58, {84, 88, 91, 96}, 1.0, 0.7f), 0.2f, rng);
    AddRoom(b, 0.3f, 0.65f, 0.4f);
    return Finish(b, 0.8f);
}

}  // namespace

const std::vector<EffectClip>& LevelClips() {
    static const std::vector<EffectClip> clips = {
        {"Audio/Levels/win_high_goal", WinHighGoal},
        {"Audio/Levels/lose_long_fall", LoseLongFall},
        {"Audio/Levels/lose_missing_item", LoseMissingItem},
        {"Audio/Levels/win_splash", WinSplash},
        {"Audio/Levels/win_finale", WinFinale},
    };
    return clips;
}

}  // namespace synth
