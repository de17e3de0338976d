// Main-thread cost of sending one analytics event: handing it to the outbox
// (the worker writes it to SQLite meanwhile), and the whole Bridge path of a
// level load (queue, per-frame drain, hand-over) with the log switched off.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "game/services/bridge.h"
#include "game/services/event_outbox.h"

namespace {

namespace fs = std::filesystem;

fs::path TempDir(const char* name) {
    fs::path dir = fs::temp_directory_path() / (std::string(name) + std::to_string(::getpid()));
    fs::remove_all(dir);
    return dir;
}

void BM_OutboxHandEvent(benchmark::State& state) {
    const fs::path dir = TempDir("inkway_bench_outbox_");
    {
        EventOutbox outbox;
        std::string error;
        if (!outbox.Open(dir, {}, error)) {
            state.SkipWithError(error.c_str());
            return;
        }
        for (auto _ : state) outbox.LogEvent("LevelLoaded_07");
        outbox.Flush();
        state.counters["stored"] = static_cast<double>(outbox.queue().Count());
    }
    fs::remove_all(dir);
}
BENCHMARK(BM_OutboxHandEvent);

void BM_BridgeSendEventLoadLevel(benchmark::State& state) {
    const fs::path dir = TempDir("inkway_bench_bridge_");
    engine::log::SetLevel(engine::log::Level::Off);
    {
        engine::Engine engine;
        EventOutbox outbox;
        std::string error;
        if (!outbox.Open(dir, {}, error)) {
            state.SkipWithError(error.c_str());
            return;
        }
        Bridge* bridge = Bridge::Instance();
        bridge->analytics = &outbox;
        bridge->attribution = &outbox;
        for (auto _ : state) {
            bridge->SendEventLoadLevel(10);  // an analytics and an attribution event
            bridge->RunMainThreadQueue();
        }
        outbox.Flush();
        bridge->analytics = nullptr;
        bridge->attribution = nullptr;
        engine.scene().DestroyAll();
    }
    engine::log::SetLevel(engine::log::Level::Info);
    fs::remove_all(dir);
}
BENCHMARK(BM_BridgeSendEventLoadLevel);

}  // namespace
