// inkway: the game executable.
#include <csignal>

#include "app/app_options.h"
#include "app/game_app.h"
#include "engine/core/context.h"

namespace {
void OnSignal(int) { RequestStopFromSignal(); }
}  // namespace

int main(int argc, char** argv) {
    AppOptions options;
    if (auto code = ParseAppOptions(argc, argv, options)) return *code;
    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);
    // Owns the registries, caches and settings for the whole run; built
    // before the game and gone after it.
    engine::Context context;
    GameApp app(options);
    return app.Run();
}
