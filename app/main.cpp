// inkway: the game executable. Parses options, opens the preference store,
// builds the engine and runs the frame loop.
#include <csignal>
#include <cstdio>

#include "app/app_options.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/prefs/preference_store.h"

namespace {

volatile std::sig_atomic_t g_stop = 0;
void OnSignal(int) { g_stop = 1; }

}  // namespace

int main(int argc, char** argv) {
    AppOptions options;
    if (auto code = ParseAppOptions(argc, argv, options)) return *code;
    engine::log::SetLevel(options.logLevel);

    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);

    auto prefs = engine::PreferenceStore::Open(options.dataDir);
    engine::prefs::Install(prefs.get());

    int exitCode = 0;
    {
        engine::Engine engine;
        if (options.headless) {
            for (long long frame = 0; !g_stop && !engine.quitRequested(); ++frame) {
                if (options.frames > 0 && frame >= options.frames) break;
                engine.Frame();
            }
        } else {
            std::fprintf(stderr, "inkway: the window front end is not built yet; use --headless\n");
            exitCode = 2;
        }
    }

    prefs->Save();
    engine::prefs::Install(nullptr);
    return exitCode;
}
