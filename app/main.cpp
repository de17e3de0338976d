// inkway: the game executable.
#include <csignal>

#include "app/app_options.h"
#include "app/game_app.h"

namespace {
void OnSignal(int) { RequestStopFromSignal(); }
}  // namespace

int main(int argc, char** argv) {
    AppOptions options;
    if (auto code = ParseAppOptions(argc, argv, options)) return *code;
    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);
    GameApp app(options);
    return app.Run();
}
