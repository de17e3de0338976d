// screen_demo: the game's screen and popup bases on their own. Two screens
// change under the fade with their own music, a popup opens and closes with
// the base animations, coins fly to the counter, and with autoTour the demo
// runs by itself. It takes the game's options (--headless, --screenshot...).
#include <filesystem>
#include <system_error>

#include "app/app_options.h"
#include "app/game_app.h"
#include "engine/core/context.h"
#include "engine/resources/resource_paths.h"
#include "samples/screen_demo/demo_components.h"

int main(int argc, char** argv) {
    AppOptions options;
    options.scene = "Scenes/Demo";
    if (auto code = ParseAppOptions(argc, argv, options)) return *code;
    engine::Context context;
    // The demo's own templates, beside the executable; the game's resources
    // are found as the game finds them (../resources in a build tree).
    std::error_code ec;
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (!ec) engine::ResourcePaths::AddRoot(exe.parent_path() / "screen_demo_resources");
    RegisterDemoTypes();
    GameApp app(options);
    return app.Run();
}
