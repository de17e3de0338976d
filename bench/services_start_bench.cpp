// The first frame of a start, with every outside service configured against
// a local server (collector, remote configuration with a cross-promotion
// list, push messages) and with none: from building the game to the end of
// its first frame, on a fresh data folder and a fresh engine context each
// time. The services start in that frame but wait on worker threads, so the
// configured start must not be later than the offline one: compare the
// counters offline_ms and configured_ms (medians).
#include <benchmark/benchmark.h>
#include <httplib.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/app_options.h"
#include "app/game_app.h"
#include "engine/core/context.h"
#include "engine/core/log.h"
#include "engine/resources/resource_paths.h"

namespace {

namespace fs = std::filesystem;

/// Answers like the real services, on 127.0.0.1; stops with the process.
class LocalServices {
public:
    LocalServices() {
        server_.Get("/config", [this](const httplib::Request&, httplib::Response& res) {
            res.set_content(
                R"({"ad_inhouse": "1-)" + Url("/video/1") + R"(-https://games.example/one-First"})",
                "application/json");
        });
        server_.Get("/video/1", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(std::string(64 * 1024, 'v'), "video/mp4");
        });
        server_.Post("/collect",
                     [](const httplib::Request&, httplib::Response& res) { res.status = 200; });
        server_.Post("/push/subscribe",
                     [](const httplib::Request&, httplib::Response& res) { res.status = 200; });
        server_.Get("/push/poll", [](const httplib::Request&, httplib::Response& res) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            res.status = 204;
        });
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        for (int i = 0; i < 200 && !server_.is_running(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~LocalServices() {
        server_.stop();
        thread_.join();
    }
    std::string Url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(port_) + path;
    }

private:
    httplib::Server server_;
    int port_ = 0;
    std::thread thread_;
};

fs::path Scratch(const std::string& name) {
    return fs::temp_directory_path() / ("inkway_bench_start_" + name + std::to_string(::getpid()));
}

/// Seconds from building the game on a fresh data folder (and a fresh
/// engine context) to the end of its first frame; the teardown is not
/// counted. Negative when the game did not start.
double FirstFrameSeconds(const fs::path& settingsRoot) {
    const fs::path data = Scratch("data");
    fs::remove_all(data);
    engine::Context context;
    if (!settingsRoot.empty()) engine::ResourcePaths::PrependRoot(settingsRoot.string());
    AppOptions options;
    options.headless = true;
    options.dataDir = data;
    options.logLevel = engine::log::Level::Off;
    const auto begin = std::chrono::steady_clock::now();
    auto app = std::make_unique<GameApp>(options);
    if (!app->StartHeadless()) return -1.0;
    app->Frame();
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    app.reset();
    fs::remove_all(data);
    return seconds;
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0.0 : values[values.size() / 2];
}

/// Starts offline and with every service configured, one after the other,
/// so that a machine busy with other work slows both alike; the iteration
/// time is the configured start, and the counters give both medians.
void BM_FirstFrameWithAndWithoutServices(benchmark::State& state) {
    engine::log::SetLevel(engine::log::Level::Off);
    LocalServices services;
    const fs::path root = Scratch("settings");
    fs::create_directories(root / "Settings");
    std::ofstream(root / "Settings" / "services.json")
        << R"({"storePageUrl": "", "privacyPolicyUrl": "", "collectorUrl": ")"
        << services.Url("/collect") << R"(", "remoteConfigUrl": ")" << services.Url("/config")
        << R"(", "pushUrl": ")" << services.Url("/push") << R"("})";
    std::vector<double> offline, configured;
    for (auto _ : state) {
        const double none = FirstFrameSeconds({});
        const double all = FirstFrameSeconds(root);
        if (none < 0.0 || all < 0.0) {
            state.SkipWithError("the game did not start");
            break;
        }
        offline.push_back(none);
        configured.push_back(all);
        state.SetIterationTime(all);
    }
    fs::remove_all(root);
    state.counters["offline_ms"] = Median(offline) * 1000.0;
    state.counters["configured_ms"] = Median(configured) * 1000.0;
}
BENCHMARK(BM_FirstFrameWithAndWithoutServices)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(30);

}  // namespace
