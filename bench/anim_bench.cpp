// Skeletal animation cost per frame: 50 skeletons of 20 bones, each with
// two tracks (track 0 cross-fading between two animations most of the
// time, track 1 layered over it at half weight). Reported per frame of all
// 50, with heap allocations per frame (operator new counted process-wide).
#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bench/support/alloc_counter.h"
#include "engine/anim/animation_state.h"
#include "engine/anim/skeleton.h"
#include "engine/anim/skeleton_component.h"
#include "engine/core/engine.h"
#include "engine/render/render_system.h"
#include "engine/resources/asset_cache.h"
#include "engine/resources/resource_paths.h"

namespace {

using namespace engine;

constexpr float kFrame = 1.0f / 60.0f;
/// Track 0 switches animation this often, with a longer fade than half of it.
constexpr float kSwitchEvery = 0.4f;
// 0.3 s of every 0.4 s is spent fading, about 18 of 24 frames, and each fade ends before the next
// switch begins.
constexpr float kMix = 0.3f;

/// A rig of 20 bones (root, 4 limbs of 4 bones, head, 2 extras), 10 slots,
/// and three animations keying every bone and slot: walk, run, wave.
std::string RigJson() {
    std::string bones = R"({"name": "root"})";
    // Bone names in the order they are written: root is 0, the limbs fill 1 to 16, head, hat and
    // tail are 17 to 19. The slots and timelines below index into this list.
    std::vector<std::string> names{"root"};
    for (int limb = 0; limb < 4; ++limb)
        for (int j = 0; j < 4; ++j) {
            std::string name = fmt::format("limb{}_{}", limb, j);
            // The first bone of a limb hangs from the root and the others from the bone before, so
            // a parent is always listed ahead of its children.
            std::string parent = j == 0 ? "root" : fmt::format("limb{}_{}", limb, j - 1);
            bones += fmt::format(R"(, {{"name": "{}", "parent": "{}", "x": 0.3, "rotation": {}}})",
                                 name, parent, limb * 90);
            names.push_back(name);
        }
    for (const char* extra : {"head", "hat", "tail"}) {
        bones += fmt::format(R"(, {{"name": "{}", "parent": "root", "y": 0.5}})", extra);
        names.push_back(extra);
    }
    std::string slots;
    // Slot i sits on every second bone: slot 0 on root, slot 1 on limb0_1, slot 9 on names[18],
    // the hat. More than 10 slots would run past the 20 names.
    for (int i = 0; i < 10; ++i)
        slots += fmt::format(
            R"({}{{"name": "s{}", "bone": "{}", "attachment": "a", "attachments": {{"a": {{"sprite": "Sprites/none", "width": 0.2, "height": 0.2}}}}}})",
            i ? ", " : "", i, names[i * 2]);
    // Despite its name, speed is the length of the animation in seconds, so a larger value plays
    // slower. For walk (1.2, 20) the rotation keys fall at 0, 0.3, 0.6, 0.9 and 1.2 s with values
    // 0, 20, -20, -5 and 0. First and last keys are equal, so the loop closes without a jump.
    auto animation = [&](float speed, float swing) {
        std::string timelines;
        for (size_t i = 0; i < names.size(); ++i) {
            timelines += fmt::format(
                R"({}"{}": {{"rotate": [{{"time": 0, "value": 0, "curve": "InOutSine"}}, {{"time": {}, "value": {}, "curve": "InOutSine"}}, {{"time": {}, "value": {}, "curve": [0.3, 0, 0.7, 1]}}, {{"time": {}, "value": -5}}, {{"time": {}, "value": 0}}],)"
                R"( "translate": [{{"time": 0, "x": 0, "y": 0}}, {{"time": {}, "x": 0.05, "y": 0.02}}, {{"time": {}, "x": 0, "y": 0}}])",
                i ? ", " : "", names[i], 0.25f * speed, swing, 0.5f * speed, -swing, 0.75f * speed,
                speed, 0.5f * speed, speed);
            // Only bones with an even index get a scale timeline, 10 of the 20.
            if (i % 2 == 0)
                timelines += fmt::format(
                    R"(, "scale": [{{"time": 0, "x": 1, "y": 1}}, {{"time": {}, "x": 1.1, "y": 0.9}}, {{"time": {}, "x": 1, "y": 1}}])",
                    0.5f * speed, speed);
            timelines += "}";
        }
        std::string slotTimelines;
        for (int i = 0; i < 10; ++i)
            slotTimelines += fmt::format(
                R"({}"s{}": {{"alpha": [{{"time": 0, "value": 1}}, {{"time": {}, "value": 0.6}}, {{"time": {}, "value": 1}}]}})",
                i ? ", " : "", i, 0.5f * speed, speed);
        // The event fires halfway through and uses the name "step", which the rig declares in its
        // own "events" object below.
        return fmt::format(
            R"({{"bones": {{{}}}, "slots": {{{}}}, "events": [{{"time": {}, "name": "step"}}]}})",
            timelines, slotTimelines, 0.5f * speed);
    };
    return fmt::format(R"({{"bones": [{}], "slots": [{}], "events": {{"step": {{}}}},
      "animations": {{"walk": {}, "run": {}, "wave": {}}}}})",
                       bones, slots, animation(1.2f, 20.0f), animation(0.6f, 35.0f),
                       animation(2.0f, 10.0f));
}

// One animated skeleton with its own playback state. The ParseSkeletonText result is shared by all
// rigs; running is true while the second of the two animations is the current one on track 0.
struct Rig {
    std::unique_ptr<Skeleton> skeleton;
    std::unique_ptr<AnimationState> state;
    float untilSwitch = 0.0f;
    bool running = false;
};

/// Switches track 0 between its two animations every kSwitchEvery seconds, cross-faded.
void SwitchWhenDue(AnimationState& state, float& untilSwitch, bool& running, const char* a,
                   const char* b) {
    untilSwitch -= kFrame;
    if (untilSwitch > 0.0f) return;
    // Adding the interval instead of assigning it carries the overshoot over: a timer at -0.01
    // restarts at 0.39, so switches keep an average spacing of 0.4 s.
    untilSwitch += kSwitchEvery;
    running = !running;
    state.SetAnimation(0, running ? b : a, true)->SetMixDuration(kMix);
}

// Runs the animation steps by hand, without an engine or scene, so the timing covers only state
// update, posing and world transforms.
void BM_AnimStateAndPose(benchmark::State& bench) {
    std::string error;
    std::shared_ptr<const SkeletonData> data =
        ParseSkeletonText(RigJson(), "bench_rig.json", error);
    if (!data) {
        bench.SkipWithError(error.c_str());
        return;
    }
    std::vector<Rig> rigs(static_cast<size_t>(bench.range(0)));
    const bool switching = bench.range(1) != 0;
    for (size_t i = 0; i < rigs.size(); ++i) {
        Rig& r = rigs[i];
        r.skeleton = std::make_unique<Skeleton>(data);
        r.state = std::make_unique<AnimationState>(data);
        r.state->SetAnimation(0, "walk", true);
        if (!switching)
            r.state->SetAnimation(0, "run", true)->SetMixDuration(1e6f);  // one endless cross-fade
        r.state->SetAnimation(1, "wave", true)->SetAlpha(0.5f);
        // Rig 25 of 50 starts with 0.2 s left, so about two rigs switch in each frame instead of
        // all 50 in the same one.
        r.untilSwitch = kSwitchEvery * static_cast<float>(i) /
                        static_cast<float>(rigs.size());  // spread the switches
    }
    auto frame = [&] {
        for (Rig& r : rigs) {
            if (switching) SwitchWhenDue(*r.state, r.untilSwitch, r.running, "walk", "run");
            r.state->Update(kFrame);
            // The pose goes back to setup before Apply, so nothing from the last frame is left
            // under the new one. World transforms come last because they are derived from the
            // bones Apply has just posed.
            r.skeleton->SetToSetupPose();
            r.state->Apply(*r.skeleton);
            r.skeleton->UpdateWorldTransform();
        }
    };
    // One second of warm-up: with switching on, every rig has changed animation at least twice
    // before anything is measured.
    for (int i = 0; i < 60; ++i) frame();
    // Created after the warm-up, so that building the rigs and their first frames stay out of the
    // count.
    const bench::AllocationMeter allocations;
    for (auto _ : bench) frame();
    allocations.Report(bench);
    bench.counters["skeletons"] = static_cast<double>(rigs.size());
    bench.counters["bones"] = static_cast<double>(data->bones.size());
    // Uses a result of the last pose so the compiler cannot discard the work as unused.
    benchmark::DoNotOptimize(rigs.front().skeleton->bones().back().world);
}
// Second argument: 1 switches track 0 every 0.4 s (new entries), 0 keeps one
// endless cross-fade (the steady state).
BENCHMARK(BM_AnimStateAndPose)->Args({50, 1})->Args({50, 0})->Unit(benchmark::kMicrosecond);

/// The same load through the components and the engine's frame, with the
/// character's head (20 bones, 19 slots) from the source tree's resources.
void BM_SkeletonComponentsFrame(benchmark::State& bench) {
    // The first parent_path gives the bench folder and the second the source root, so this file
    // has to stay one level below it.
    ResourcePaths::AddRoot(std::filesystem::path(__FILE__).parent_path().parent_path() /
                           "resources");
    std::string error;
    std::shared_ptr<SkeletonData> head =
        AssetCache::Load<SkeletonData>("Skeletons/character_head", error);
    if (!head) {
        bench.SkipWithError(error.c_str());
        return;
    }
    Engine engine;
    // The returned system is not needed here; the call sets it up on the engine before the first
    // frame.
    RenderSystem::Of(engine);
    // Counterpart of Rig for components: the scene's object holds the skeleton, and its state is
    // fetched through the component each frame.
    struct Driven {
        Ref<SkeletonAnimation> skeleton;
        float untilSwitch;
        bool running = false;
    };
    std::vector<Driven> rigs;
    for (int64_t i = 0; i < bench.range(0); ++i) {
        auto* skeleton = engine.scene().CreateObject("Head")->AddComponent<SkeletonAnimation>();
        skeleton->SetSkeletonData(head);
        skeleton->state().SetAnimation(0, "idle", true);
        skeleton->state().SetAnimation(1, "lose_shock", true)->SetAlpha(0.5f);
        // The divisor matches Arg(50) below, giving first delays from 0 to 0.392 s; change both
        // together to keep the switches spread over one interval.
        rigs.push_back(
            {Ref<SkeletonAnimation>(skeleton), kSwitchEvery * static_cast<float>(i) / 50.0f});
    }
    auto frame = [&] {
        // Switches are made before the engine's frame, so a new entry is already in place when
        // that frame runs.
        for (Driven& d : rigs)
            SwitchWhenDue(d.skeleton->state(), d.untilSwitch, d.running, "idle", "win");
        engine.Frame();
    };
    for (int i = 0; i < 60; ++i) frame();
    const bench::AllocationMeter allocations;
    for (auto _ : bench) frame();
    allocations.Report(bench);
    bench.counters["skeletons"] = static_cast<double>(rigs.size());
    // Objects using the skeleton data go before the cache is emptied, and clearing it keeps these
    // assets from lingering into another benchmark in the same process.
    engine.scene().DestroyAll();
    AssetCache::Clear();
}
BENCHMARK(BM_SkeletonComponentsFrame)->Arg(50)->Unit(benchmark::kMicrosecond);

}  // namespace
