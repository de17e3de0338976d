// inkway: the game executable.
#include <csignal>
#include <iostream>

#include "app/app_options.h"
#include "app/game_app.h"
#include "engine/core/context.h"
#include "game/services/event_outbox.h"

namespace {
void OnSignal(int) { RequestStopFromSignal(); }
}  // namespace

int main(int argc, char** argv) {
    AppOptions options;
    if (auto code = ParseAppOptions(argc, argv, options)) return *code;
    if (options.listEvents) {
        std::string error;
        if (EventOutbox::List(options.dataDir, std::cout, error)) return 0;
        std::cerr << "cannot list the events: " << error << "\n";
        return 1;
    }
    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);
    // Owns the registries, caches and settings for the whole run; built
    // before the game and gone after it.
    engine::Context context;
    GameApp app(options);
    return app.Run();
}
