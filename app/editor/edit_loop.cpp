// GameApp::RunEditor: `inkway --edit [N]`, the level editor in the game's
// window (or offscreen with --screenshot, for a picture of the panels).
#include <fmt/format.h>
#include <fmt/ranges.h>

#include <chrono>
#include <cstdio>

#include "app/editor/editor_panels.h"
#include "app/editor/level_editor.h"
#include "app/game_app.h"
#include "app/level_verifier.h"
#include "engine/audio/audio.h"
#include "engine/core/clock.h"
#include "engine/core/log.h"
#include "engine/platform/input.h"
#include "engine/platform/window.h"
#include "engine/render/offscreen_renderer.h"
#include "engine/render/render_system.h"
#include "engine/resources/resource_paths.h"
#include "engine/tool_ui/tool_ui.h"

namespace {

/// While editing with nothing happening, a frame every this many
/// milliseconds (it also looks for the level's file changing on disk).
constexpr int kEditIdleWaitMs = 500;
/// Frames drawn after an event without waiting: the panels need a couple
/// to show hover and release states.
constexpr int kFramesAfterEvent = 3;

std::filesystem::path PanelFont() {
    auto font = engine::ResourcePaths::Resolve("Fonts/DejaVuSans", ".ttf");
    return font ? *font : std::filesystem::path();
}

}  // namespace

// Returns the exit code: 0 after a normal end, 3 when no window opens, 1 for the other failures.
// With --screenshot there is no window: the frames are drawn offscreen, one picture is saved, and
// the event loop is not reached.
int GameApp::RunEditor() {
    std::string error;
    std::unique_ptr<engine::Window> window;
    engine::OffscreenRenderer* picture = nullptr;
    engine::RenderSystem& render = engine::RenderSystem::Of(*engine_);
    if (!options_.screenshot.empty()) {
        auto offscreen = engine::OffscreenRenderer::Create(options_.width, options_.height, error);
        if (!offscreen) {
            std::fprintf(stderr, "inkway: %s\n", error.c_str());
            return 1;
        }
        // The raw pointer is taken before the move hands the renderer over to the render system.
        // Being non-null, it also selects the picture branch further down.
        picture = offscreen.get();
        render.SetRenderer(std::move(offscreen));
        engine::Audio::Of(*engine_).UseBackend(engine::AudioBackendKind::Null);
    } else {
        engine::WindowOptions wo;
        wo.title = "Inkway level editor";
        wo.width = options_.width;
        wo.height = options_.height;
        wo.softwareRenderer = options_.softwareRenderer;
        window = OpenWindow(wo, "; --edit with --screenshot FILE.png draws the editor offscreen");
        if (!window) return 3;
    }
    if (!BuildFirstScene()) return 1;
    Step();  // the scene starts
    auto ui = engine::ToolUi::Attach(window.get(), render, PanelFont(), 16.0f, error);
    if (!ui) {
        std::fprintf(stderr, "inkway: %s\n", error.c_str());
        return 1;
    }
    LevelEditor editor(*engine_, *watch_, *strokes_);
    // Level numbers start at 1, so 0 asks for a new level: with 12 as the last one, 13 is opened.
    editor.Open(options_.editLevel > 0 ? options_.editLevel : LastLevelNumber() + 1);
    // A level that fails to load does not end the editor: the toolbar shows the error, and the
    // file is read again when it changes on disk.
    if (!editor.loadError().empty()) engine::log::Error("editor", "{}", editor.loadError());
    EditorPanels panels(editor, *ui);
    if (!options_.editSelect.empty() && !panels.SelectObject(options_.editSelect)) {
        LevelDocument* doc = editor.document();
        engine::log::Warning("editor",
                             "--select: level {} has no object named '{}' (its objects: {})",
                             editor.number(), options_.editSelect,
                             doc ? fmt::format("{}", fmt::join(doc->ObjectNames(), ", ")) : "none");
    }

    if (picture) {
        // A count of 0 means no limit in the window but two frames here, because this loop has to
        // end by itself before the PNG is written. A stop request ends it early and the picture is
        // still saved.
        const long long frames = options_.frames > 0 ? options_.frames : 2;
        for (long long frame = 0;
             frame < frames && !StopRequestedFromSignal() && !engine_->quitRequested(); ++frame) {
            ui->NewFrame();
            panels.Frame();
            Step();
        }
        if (!picture->SavePng(options_.screenshot, error)) {
            std::fprintf(stderr, "inkway: %s\n", error.c_str());
            return 1;
        }
        engine::log::Info("app", "Wrote {} ({}x{})", options_.screenshot.string(), options_.width,
                          options_.height);
        return 0;
    }

    engine::Input& input = engine::Input::Of(*engine_);
    engine::FrameClock clock(60.0f);
    FrameWorkStats stats;
    // Counted down once per pass in Edit mode. After an event sets it to 3, that pass draws, the
    // next two count 2 and 1 and draw at once, and the one after reaches 0 and waits. Test play
    // skips both the countdown and the wait.
    int eagerFrames = kFramesAfterEvent;
    for (long long frame = 0; !StopRequestedFromSignal() && !engine_->quitRequested(); ++frame) {
        if (options_.frames > 0 && frame >= options_.frames) break;
        if (!window->PumpEvents(input)) break;
        // While editing, time stands still: draw when something happens.
        if (editor.mode() == LevelEditor::Mode::Edit && --eagerFrames <= 0) {
            if (window->WaitForEvent(kEditIdleWaitMs)) {
                // The event that ended the wait is pumped now, so that this frame's panels can
                // react to it instead of the next one's.
                if (!window->PumpEvents(input)) break;
                eagerFrames = kFramesAfterEvent;
            }
        }
        const float delta = clock.WaitNextFrame();
        // The timing starts after both waits, so the statistics hold the work of a frame and not
        // its idle time.
        const auto started = std::chrono::steady_clock::now();
        ui->NewFrame();
        panels.Frame();
        Step(delta);
        stats.Add(std::chrono::steady_clock::now() - started);
    }
    stats.Log();
    // Leaving the loop saves nothing; unsaved changes get this warning and are dropped.
    if (editor.unsaved())
        engine::log::Warning("editor", "Level {} had changes that were not saved", editor.number());
    return 0;
}
