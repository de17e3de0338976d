// The window back end on SDL's dummy video driver (no display needed): a
// frame drawn through a window's renderer lands in the window.
#include <SDL.h>
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "engine/render/sdl_backend.h"
#include "tests/engine/render/render_test_support.h"

namespace rendertest {
namespace {

// Runs the SDL renderer against a hidden 32 x 32 window, once wrapped around an SDL renderer the
// test made and once created by the engine from the window. The fixture starts the video subsystem
// and the window for each test and takes them down in reverse order. Pixels are read back through
// SDL itself, so the drawing is checked independently of the engine's own counters.
class SdlWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        // SDL picks its video driver during initialisation, so the hint has to be set first.
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
            GTEST_SKIP() << "no SDL video: " << SDL_GetError();
        // Skipping above leaves window_ null, and TearDown still runs after a skip, which is why
        // it tests the pointer.
        window_ = SDL_CreateWindow("render test", 0, 0, 32, 32, SDL_WINDOW_HIDDEN);
        ASSERT_NE(window_, nullptr) << SDL_GetError();
    }
    void TearDown() override {
        if (window_) SDL_DestroyWindow(window_);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
    SDL_Window* window_ = nullptr;
};

TEST_F(SdlWindowTest, DrawsIntoARendererThePlatformMade) {
    SDL_Renderer* sdl = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
    ASSERT_NE(sdl, nullptr) << SDL_GetError();
    {
        // The inner scope ends the wrapper before the SDL renderer it draws with is destroyed. The
        // test made that renderer and destroys it itself.
        auto renderer = engine::WrapSdlRenderer(sdl);
        ASSERT_NE(renderer, nullptr);
        EXPECT_EQ(renderer->backendName(), "sdl");
        EXPECT_EQ(renderer->width(), 32);
        renderer->BeginFrame({1, 0, 0, 1});
        engine::QuadDraw quad;  // pixel view: a 16-pixel blue square in the middle
        quad.left = 8, quad.right = 24, quad.bottom = 8, quad.top = 24;
        quad.color = {0, 0, 1, 1};
        renderer->DrawQuad(quad);
        renderer->EndFrame();
        // The software renderer presents into the window surface, which keeps the frame.
        std::array<uint8_t, 4> centre{}, corner{};
        // Pixel (16, 16) lies inside the square from 8 to 24, and (2, 2) lies outside it on the
        // red background. The square is centred, so the result does not depend on which way y
        // runs.
        const SDL_Rect c{16, 16, 1, 1}, k{2, 2, 1, 1};
        ASSERT_EQ(SDL_RenderReadPixels(sdl, &c, SDL_PIXELFORMAT_RGBA32, centre.data(), 4), 0)
            << SDL_GetError();
        ASSERT_EQ(SDL_RenderReadPixels(sdl, &k, SDL_PIXELFORMAT_RGBA32, corner.data(), 4), 0)
            << SDL_GetError();
        // Alpha is replaced by 255 so that just the three colour channels are compared, with no
        // tolerance.
        EXPECT_THAT((Color32{centre[0], centre[1], centre[2], 255}),
                    NearColor(Color32{0, 0, 255, 255}, 0));
        EXPECT_THAT((Color32{corner[0], corner[1], corner[2], 255}),
                    NearColor(Color32{255, 0, 0, 255}, 0));
        EXPECT_EQ(renderer->stats().drawCalls, 1);
        EXPECT_EQ(renderer->stats().triangles, 2);
    }
    SDL_DestroyRenderer(sdl);
}

TEST_F(SdlWindowTest, CreatesItsOwnRendererForAWindow) {
    std::string error;
    engine::SdlRendererOptions options;
    options.software = true;
    options.vsync = false;
    auto renderer = engine::CreateSdlRenderer(window_, options, error);
    ASSERT_NE(renderer, nullptr) << error;
    renderer->BeginFrame({0, 0, 0, 1});
    renderer->EndFrame();
    // The options are the ones that just worked, so the null window alone causes this failure.
    EXPECT_EQ(engine::CreateSdlRenderer(nullptr, options, error), nullptr);
    EXPECT_EQ(error, "no window");
}

}  // namespace
}  // namespace rendertest
