#include "app/app_options.h"

#include <CLI/CLI.hpp>

#include <iostream>

#include "engine/prefs/data_dir.h"

std::optional<int> ParseAppOptions(int argc, char** argv, AppOptions& out) {
    CLI::App cli{"Inkway: draw a path, swing the character to the goal."};
    cli.set_version_flag("--version", std::string("inkway ") + INKWAY_VERSION);

    std::string dataDir;
    std::string logLevel = "info";
    cli.add_option("--data-dir", dataDir, "Folder for saved progress (default: $XDG_DATA_HOME/inkway)");
    cli.add_flag("--headless", out.headless, "Run on the virtual clock without a window");
    cli.add_option("--frames", out.frames, "Stop after N frames (0: run until quit)")
        ->each([](const std::string& v) {
            if (!v.empty() && v[0] == '-') throw CLI::ValidationError("--frames", "must not be negative");
        });
    cli.add_option("--log-level", logLevel, "info, warning, error or off")
        ->check(CLI::IsMember({"info", "warning", "warn", "error", "off"}));

    try {
        cli.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        return cli.exit(e, std::cout, std::cerr);
    }
    engine::log::ParseLevel(logLevel, out.logLevel);
    out.dataDir = dataDir.empty() ? engine::DefaultDataDirectory() : std::filesystem::path(dataDir);
    return std::nullopt;
}
