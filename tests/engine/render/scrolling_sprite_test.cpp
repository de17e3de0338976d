// ScrollingSpriteRenderer: the picture shifts left by its offset and wraps.
#include <gtest/gtest.h>

#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/render/camera.h"
#include "engine/render/image.h"
#include "engine/render/offscreen_renderer.h"
#include "engine/render/render_system.h"
#include "engine/render/scrolling_sprite_renderer.h"
#include "engine/render/sprite.h"
#include "engine/render/texture.h"
#include "tests/engine/render/render_test_support.h"

namespace rendertest {
namespace {

// Draws a four-column picture through the scrolling renderer into an offscreen target and reads
// back one pixel from each quarter of the frame. Each case pairs an offset with the four colours
// expected from left to right, and one parameterised body builds the camera, texture and strip,
// draws a single frame and compares. The render system takes ownership of the offscreen renderer,
// so the test keeps a plain pointer to it for reading the picture afterwards.
constexpr Color32 kGreen{0, 128, 0, 255};
constexpr Color32 kRed{255, 0, 0, 255};
constexpr Color32 kBlue{0, 0, 255, 255};
constexpr Color32 kWhite{255, 255, 255, 255};

struct ScrollCase {
    std::string name;
    float offset;
    Color32 quarters[4];  // colour at the middle of each quarter, left to right
};

class ScrollingSpriteTest : public RenderTest, public ::testing::WithParamInterface<ScrollCase> {};

// A 2 x 2 unit picture filling the 64 x 64 view: four columns red, blue,
// white, green from left to right.
TEST_P(ScrollingSpriteTest, TheOffsetShiftsThePictureLeftAndWrapsIt) {
    engine::Screen::SetSize(64, 64);
    std::string error;
    auto offscreen = engine::OffscreenRenderer::Create(64, 64, error);
    ASSERT_TRUE(offscreen) << error;
    // Taken before the move below, which leaves the unique owner empty; the render system then
    // keeps the object alive for ReadImage.
    engine::OffscreenRenderer* out = offscreen.get();
    engine::RenderSystem::Of(engine).SetRenderer(std::move(offscreen));
    auto* camera = Make("Main Camera")->AddComponent<engine::Camera>();
    camera->gameObject()->SetTag("MainCamera");
    camera->SetOrthographicSize(1.0f);
    camera->SetBackgroundColor(Color32{0, 0, 0, 255}.ToColor());

    engine::Image columns = engine::Image::Filled(4, 1, kRed);
    columns.SetPixel(1, 0, kBlue);
    columns.SetPixel(2, 0, kWhite);
    columns.SetPixel(3, 0, kGreen);
    // Point filtering keeps each texel one flat colour when four of them stretch over 64 pixels,
    // 16 pixels each.
    auto texture =
        engine::Texture::Create(std::move(columns), engine::TextureFilter::Point, "columns");
    auto* strip = Make("Strip")->AddComponent<engine::ScrollingSpriteRenderer>();
    strip->SetSprite(engine::Sprite::FromTexture(texture, 2.0f));  // 2 x 0.5 units
    strip->transform().SetLocalScale({1, 4, 1});                   // 2 x 2: the whole view
    strip->SetTextureOffset(GetParam().offset);

    engine::RenderSystem::Of(engine).DrawFrame();
    const engine::Image image = out->ReadImage();
    // Samples x = 8, 24, 40 and 56, the middles of the 16-pixel columns, so rounding at a column
    // edge cannot change the result.
    for (int q = 0; q < 4; ++q)
        EXPECT_THAT(image.PixelAt(8 + 16 * q, 32), NearColor(GetParam().quarters[q], 8))
            << "quarter " << q;
}

// An offset of 1 is one full picture width, so 0.25 moves by one of the four columns. Whole turns
// drop out: 2.25 looks like 0.25, and -0.25 looks like 0.75.
INSTANTIATE_TEST_SUITE_P(
    Offsets, ScrollingSpriteTest,
    ::testing::Values(ScrollCase{"None", 0.0f, {kRed, kBlue, kWhite, kGreen}},
                      ScrollCase{"Quarter", 0.25f, {kBlue, kWhite, kGreen, kRed}},
                      ScrollCase{"ThreeQuarters", 0.75f, {kGreen, kRed, kBlue, kWhite}},
                      ScrollCase{"WholeTurnsAndMore", 2.25f, {kBlue, kWhite, kGreen, kRed}},
                      ScrollCase{"Negative", -0.25f, {kGreen, kRed, kBlue, kWhite}}),
    [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace rendertest
