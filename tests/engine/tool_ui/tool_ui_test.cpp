// The tool panels over a real window on SDL's dummy video driver: keys
// and pointer come from the window's events, taps shorter than a frame
// count, and the pointer reaches the game only when the tools let it.
#include "engine/tool_ui/tool_ui.h"

#include <SDL.h>
#include <gtest/gtest.h>
#include <imgui.h>

#include "engine/platform/input.h"
#include "engine/platform/window.h"
#include "engine/render/render_system.h"
#include "tests/support/test_support.h"

namespace engine {
namespace {

class ToolUiTest : public testing::EngineTest {
protected:
    void SetUp() override {
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
        WindowOptions options;
        options.width = 320;
        options.height = 240;
        options.softwareRenderer = true;
        std::string error;
        window = Window::Open(options, error);
        if (!window) GTEST_SKIP() << "no dummy window: " << error;
        RenderSystem& render = RenderSystem::Of(engine);
        render.SetRenderer(window->TakeRenderer());
        ui = ToolUi::Attach(window.get(), render, {}, 13.0f, error);
        ASSERT_TRUE(ui) << error;
    }
    void TearDown() override {
        ui.reset();
        RenderSystem::Of(engine).SetRenderer(nullptr);
        window.reset();
        EngineTest::TearDown();
    }
    /// Pumps the queued events, then one frame of panels (`panels`) and of the engine.
    template <typename Panels>
    void Frame(Panels panels) {
        window->PumpEvents(Input::Of(engine));
        ui->NewFrame();
        panels();
        engine.Frame();
    }
    void Frame() {
        Frame([] {});
    }
    static void Push(SDL_Event e) { SDL_PushEvent(&e); }
    static SDL_Event Key(Uint32 type, SDL_Scancode code, Uint16 mod) {
        SDL_Event e{};
        e.type = type;
        e.key.keysym.scancode = code;
        e.key.keysym.mod = mod;
        return e;
    }
    static SDL_Event Button(Uint32 type, int x, int y) {
        SDL_Event e{};
        e.type = type;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.x = x;
        e.button.y = y;
        return e;
    }
    std::unique_ptr<Window> window;
    std::unique_ptr<ToolUi> ui;
};

TEST_F(ToolUiTest, AKeyTappedWithinOneFrameCountsForThatFrameOnly) {
    // Ctrl+S down and up between two frames, as a quick tap arrives.
    Push(Key(SDL_KEYDOWN, SDL_SCANCODE_S, KMOD_LCTRL));
    Push(Key(SDL_KEYUP, SDL_SCANCODE_S, KMOD_NONE));
    Push(Key(SDL_KEYDOWN, SDL_SCANCODE_F5, KMOD_NONE));
    Frame();
    EXPECT_TRUE(ToolUi::KeyPressed('S'));
    EXPECT_TRUE(ToolUi::KeyPressed('s'));
    EXPECT_TRUE(ToolUi::CtrlHeld());
    EXPECT_TRUE(ToolUi::KeyPressed(ToolKey::F5));
    EXPECT_FALSE(ToolUi::KeyPressed('Z'));
    Frame();
    EXPECT_FALSE(ToolUi::KeyPressed('S')) << "a press counts once";
    EXPECT_FALSE(ToolUi::CtrlHeld());
}

TEST_F(ToolUiTest, ThePointerReachesTheGameOnlyOutsideThePanelsAndOnlyWhenAllowed) {
    auto panel = [] {
        ImGui::SetNextWindowPos(ImVec2(0, 0));
        ImGui::SetNextWindowSize(ImVec2(100, 100));
        ImGui::Begin("Panel");
        ImGui::End();
    };
    Input& input = Input::Of(engine);
    struct Case {
        const char* what;
        bool toGame;
        int x, y;
        bool gameSeesIt;
    };
    const Case cases[] = {
        {"editing: the tools keep every press", false, 200, 200, false},
        {"playing: a press on the stage draws", true, 200, 200, true},
        {"playing: a press on a panel stays with it", true, 50, 50, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ui->SetPointerToGame(c.toGame);
        SDL_Event move{};
        move.type = SDL_MOUSEMOTION;
        move.motion.x = c.x;
        move.motion.y = c.y;
        Push(move);
        Frame(panel);  // the panels learn where the pointer is
        EXPECT_EQ(ImGui::GetIO().MousePos.x, static_cast<float>(c.x));
        Push(Button(SDL_MOUSEBUTTONDOWN, c.x, c.y));
        Frame(panel);
        EXPECT_EQ(input.pointerDown(), c.gameSeesIt);
        Push(Button(SDL_MOUSEBUTTONUP, c.x, c.y));
        Frame(panel);
        Frame(panel);
    }
}

}  // namespace
}  // namespace engine
