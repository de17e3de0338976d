// Rewarded videos: the decode cost of one house-video frame at the size of
// the full-screen overlay and at the size of the cross-promotion panel, and
// what the ad queues cost the main thread per frame when nothing happens.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/video/video_decoder.h"
#include "engine/video/video_player.h"
#include "game/services/main_thread_queue.h"

namespace {

const std::filesystem::path kHouseVideo =
    std::filesystem::path(INKWAY_BUILD_RESOURCES) / "Videos" / "house_bounce.mp4";

// One picture decoded and converted to RGBA at range(0) x range(1); the
// video starts over at its end, as a looping player does.
void BM_DecodeFrame(benchmark::State& state) {
    engine::VideoDecoder decoder;
    std::string error;
    if (!decoder.Open(kHouseVideo, error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    decoder.SetOutputSize(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    engine::VideoFrame frame;
    for (auto _ : state) {
        if (!decoder.Next(frame, error)) {
            decoder.Rewind(error);
            decoder.Next(frame, error);
        }
        benchmark::DoNotOptimize(frame.image.rgba.data());
    }
    state.SetLabel(std::to_string(state.range(0)) + "x" + std::to_string(state.range(1)));
}
// The overlay shows the video at its own 540x960; the panel at a quarter of that.
BENCHMARK(BM_DecodeFrame)->Args({540, 960})->Args({270, 480})->Unit(benchmark::kMicrosecond);

// The main thread's share of playing: one game frame of a scene holding a
// looping player at the overlay size, with a decoded picture ready (the
// wait for it is not timed). Decoding itself runs on the player's thread.
void BM_PlayerFrameOnMainThread(benchmark::State& state) {
    engine::Engine engine;
    auto* player = engine.scene().CreateObject("Video")->AddComponent<engine::VideoPlayer>();
    player->isLooping = true;
    if (!player->OpenFile(kHouseVideo)) {
        state.SkipWithError("cannot open the house video");
        return;
    }
    player->Play();
    for (auto _ : state) {
        state.PauseTiming();
        player->WaitForFrame(1.0);
        state.ResumeTiming();
        engine.Frame();
    }
}
BENCHMARK(BM_PlayerFrameOnMainThread)->Unit(benchmark::kMicrosecond);

// The per-frame step of AdsManager and of the ad SDK's executor with
// nothing queued: two drains of an empty queue.
void BM_IdleAdQueuesPerFrame(benchmark::State& state) {
    MainThreadQueue executeOnMainThread;
    MainThreadQueue sdkExecutor;
    for (auto _ : state) {
        benchmark::DoNotOptimize(sdkExecutor.Drain());
        benchmark::DoNotOptimize(executeOnMainThread.Drain());
    }
}
BENCHMARK(BM_IdleAdQueuesPerFrame);

}  // namespace
