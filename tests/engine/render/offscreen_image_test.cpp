// Pictures from the offscreen back end: a known tiny scene checked pixel by
// pixel, sprite flips about the pivot, and lazy texture uploads.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/render/camera.h"
#include "engine/render/line_renderer.h"
#include "engine/render/offscreen_renderer.h"
#include "engine/render/particle_system.h"
#include "engine/render/render_system.h"
#include "engine/render/sprite_renderer.h"
#include "tests/engine/render/render_test_support.h"

namespace rendertest {
namespace {

using engine::Image;
using engine::LineRenderer;
using engine::OffscreenRenderer;
using engine::RenderSystem;
using engine::Sprite;
using engine::SpriteRenderer;

constexpr Color32 kGreen{0, 128, 0, 255};
constexpr Color32 kRed{255, 0, 0, 255};
constexpr Color32 kBlue{0, 0, 255, 255};
// Leaves room for rounding and blending in the rasteriser. Checks that nothing at all was drawn
// over the background pass 0 instead.
constexpr int kTolerance = 8;

/// A 64 x 64 offscreen frame looking at world -1..1 (32 pixels a unit) on green.
class OffscreenSceneTest : public RenderTest {
protected:
    // The display matches the frame, so the aspect is 1 and the view is square. World (x, y) lands
    // on pixel ((x + 1) * 32, (1 - y) * 32), which is how the pixel positions in these tests are
    // worked out. If the renderer cannot be created, the fatal assertion keeps the test body from
    // running.
    void SetUp() override {
        RenderTest::SetUp();
        engine::Screen::SetSize(64, 64);
        std::string error;
        auto offscreen = OffscreenRenderer::Create(64, 64, error);
        ASSERT_TRUE(offscreen) << error;
        // The plain pointer is taken before ownership moves to the render system, and lets the
        // tests read pixels and counters afterwards.
        offscreen_ = offscreen.get();
        RenderSystem::Of(engine).SetRenderer(std::move(offscreen));
        auto* camera = Make("Main Camera")->AddComponent<engine::Camera>();
        camera->gameObject()->SetTag("MainCamera");
        camera->SetOrthographicSize(1.0f);
        camera->SetBackgroundColor(kGreen.ToColor());
    }
    // Draws one whole frame and reads it back, so changes made to the scene between two calls show
    // up in the second picture.
    Image Render() {
        RenderSystem::Of(engine).DrawFrame();
        return offscreen_->ReadImage();
    }
    SpriteRenderer* AddSprite(std::shared_ptr<Sprite> sprite, Vec3 position) {
        auto* renderer = Make("Sprite")->AddComponent<SpriteRenderer>();
        renderer->transform().SetPosition(position);
        renderer->SetSprite(std::move(sprite));
        return renderer;
    }
    OffscreenRenderer* offscreen_ = nullptr;
};

// The component with the higher sorting order is drawn on top. `overlap` is the colour expected
// where sprite and line cross; the other probes do not depend on the order.
struct LayeringCase {
    std::string name;
    int spriteOrder;
    int lineOrder;
    Color32 overlap;
};

class TinySceneTest : public OffscreenSceneTest,
                      public ::testing::WithParamInterface<LayeringCase> {};

// A red one-unit sprite (from a PNG with a sidecar) in the top-left quarter,
// crossed by a blue line of width 0.25 along y = 0.5 from x = -0.75 to 0.75.
TEST_P(TinySceneTest, PixelsShowSpriteLineAndBackground) {
    // Eight pixels at 8 pixels a unit make a one-unit square. Both files must be in place before
    // Load, because the sidecar sets the scale. Centred on (-0.5, 0.5), the sprite fills pixel
    // columns and rows 0 to 31.
    WriteSolidPng("red_square", 8, 8, kRed);
    WriteFile("Sprites/red_square.sprite.json", R"({"pixelsPerUnit": 8})");
    SpriteRenderer* sprite = AddSprite(Sprite::Load("Sprites/red_square"), {-0.5f, 0.5f, 0});
    // Stops early if the file did not load, as the colour checks below would then fail for a
    // misleading reason.
    ASSERT_FALSE(sprite->sprite()->isPlaceholder());
    sprite->SetSortingOrder(GetParam().spriteOrder);

    auto* line = Make("Line")->AddComponent<LineRenderer>();
    const std::vector<Vec3> points = {{-0.75f, 0.5f, 0}, {0.75f, 0.5f, 0}};
    line->SetPositions(points);
    line->SetWidth(0.25f);
    line->SetColorGradient(engine::Gradient::Solid(kBlue.ToColor()));
    line->SetSortingOrder(GetParam().lineOrder);

    // The line is centred on the edge of row 16 and is 8 pixels thick, covering rows 12 to 19. Its
    // points lie at columns 8 and 56, and the round cap adds 4 pixels, ending at 60. So column 57
    // is inside the cap, column 62 is past it, row 22 is just below the line and row 4 is above
    // it.
    const Image image = Render();
    ASSERT_EQ(image.width, 64);
    EXPECT_THAT(image.PixelAt(16, 16), NearColor(GetParam().overlap, kTolerance))
        << "where both overlap";
    EXPECT_THAT(image.PixelAt(16, 4), NearColor(kRed, kTolerance)) << "sprite only";
    EXPECT_THAT(image.PixelAt(48, 16), NearColor(kBlue, kTolerance)) << "line only";
    EXPECT_THAT(image.PixelAt(57, 16), NearColor(kBlue, kTolerance))
        << "round cap past the last point";
    EXPECT_THAT(image.PixelAt(62, 16), NearColor(kGreen, kTolerance)) << "past the cap";
    EXPECT_THAT(image.PixelAt(48, 22), NearColor(kGreen, kTolerance)) << "beside the line";
    EXPECT_THAT(image.PixelAt(48, 48), NearColor(kGreen, kTolerance)) << "background";
    EXPECT_THAT(image.PixelAt(34, 4), NearColor(kGreen, kTolerance)) << "right of the sprite";
}

INSTANTIATE_TEST_SUITE_P(Layering, TinySceneTest,
                         ::testing::Values(LayeringCase{"LineOnTop", 0, 1, kBlue},
                                           LayeringCase{"SpriteOnTop", 1, 0, kRed}),
                         [](const auto& info) { return info.param.name; });

// `pivotX` runs from 0 at the picture's left edge to 1 at its right edge. Columns 16 and 48 are
// world x -0.5 and 0.5.
struct FlipCase {
    std::string name;
    bool flipX;
    float pivotX;
    int x;  // pixel column checked on the middle row
    Color32 expected;
};

class SpriteFlipTest : public OffscreenSceneTest, public ::testing::WithParamInterface<FlipCase> {};

// A 2 x 1 unit picture, left half red and right half blue, at the origin.
TEST_P(SpriteFlipTest, FlipMirrorsThePictureAboutItsPivot) {
    // Two pixels at one pixel a unit give the 2 x 1 size, and point filtering keeps the border
    // between the colours sharp. With pivot 0 the picture covers x 0 to 2, and the view shows its
    // red half up to x = 1. Flipped, it covers -2 to 0 with red next to the pivot, so column 16
    // turns red and column 48 is empty.
    Image halves = Image::Filled(2, 1, kRed);
    halves.SetPixel(1, 0, kBlue);
    auto texture =
        engine::Texture::Create(std::move(halves), engine::TextureFilter::Point, "halves");
    SpriteRenderer* sprite =
        AddSprite(Sprite::FromTexture(texture, 1.0f, {GetParam().pivotX, 0.5f}), {0, 0, 0});
    sprite->SetFlipX(GetParam().flipX);
    EXPECT_THAT(Render().PixelAt(GetParam().x, 32), NearColor(GetParam().expected, kTolerance));
}

INSTANTIATE_TEST_SUITE_P(
    Flips, SpriteFlipTest,
    ::testing::Values(FlipCase{"CentredLeft", false, 0.5f, 16, kRed},
                      FlipCase{"CentredFlippedLeft", true, 0.5f, 16, kBlue},
                      FlipCase{"LeftPivotRightSide", false, 0.0f, 48, kRed},
                      FlipCase{"LeftPivotLeftSideEmpty", false, 0.0f, 16, kGreen},
                      FlipCase{"LeftPivotFlippedGoesLeft", true, 0.0f, 16, kRed},
                      FlipCase{"LeftPivotFlippedRightEmpty", true, 0.0f, 48, kGreen}),
    [](const auto& info) { return info.param.name; });

// The blend is source times alpha plus background times one minus alpha: red 255 * 0.5 = 128 and
// green 128 * 0.5 = 64. With alpha 0 the background must come through exactly, hence the zero
// tolerance.
TEST_F(OffscreenSceneTest, TintAndAlphaBlendOverTheBackground) {
    SpriteRenderer* sprite = AddSprite(Sprite::WhiteSquare(), {0, 0, 0});
    sprite->SetColor({1, 0, 0, 0.5f});
    // Half red over (0, 128, 0).
    EXPECT_THAT(Render().PixelAt(32, 32), NearColor(Color32{128, 64, 0, 255}, kTolerance));
    sprite->SetColor({1, 1, 1, 0});
    EXPECT_THAT(Render().PixelAt(32, 32), NearColor(kGreen, 0));
}

TEST_F(OffscreenSceneTest, CurvedLinesAreSolidInside) {
    // Many short segments with small bends: every join is a seam between
    // triangles, where a rasteriser shows cracks if the edges do not match.
    std::vector<Vec3> points;
    std::vector<Vec2> path;
    // 81 points over 3 radians at radius 0.7 put neighbours about 0.026 units apart, less than one
    // pixel, so the joins are packed closely along the whole arc.
    for (int i = 0; i <= 80; ++i) {
        const float a = 3.0f * float(i) / 80.0f;
        points.push_back({0.7f * std::cos(a), 0.7f * std::sin(a) - 0.2f, 0});
        path.push_back(points.back().xy());
    }
    auto* line = Make("Arc")->AddComponent<LineRenderer>();
    line->SetPositions(points);
    line->SetWidth(0.25f);
    line->SetColorGradient(engine::Gradient::Solid(kBlue.ToColor()));
    const Image image = Render();
    int inside = 0;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            // Uses the pixel's centre, half a pixel in from its corner, and flips y because rows
            // count downwards. Pixel (0, 0) becomes (-0.984, 0.984).
            const Vec2 world{(x + 0.5f) / 32.0f - 1.0f, 1.0f - (y + 0.5f) / 32.0f};
            // The half width is 0.125. Stopping at 0.08 leaves out pixels on the soft rim, so a
            // wrong colour here means a gap and not an edge.
            if (DistanceToPolyline(path, world) > 0.08f) continue;
            ++inside;
            EXPECT_THAT(image.PixelAt(x, y), NearColor(kBlue, kTolerance))
                << "pixel " << x << ", " << y;
        }
    // Keeps the loop from passing without checking anything. The tested band is about 2.1 units
    // long and 0.16 wide, roughly 340 pixels.
    EXPECT_GT(inside, 200);
}

// The rotation is applied before the position: the end point (0.5, 0) turns to (0, -0.5) and then
// moves to (-0.5, 0). The line therefore runs down column 16 from row 16 to row 32.
TEST_F(OffscreenSceneTest, LocalSpaceLinesMoveAndTurnWithTheirObject) {
    auto* line = Make("Line")->AddComponent<LineRenderer>();
    line->SetUseWorldSpace(false);
    const std::vector<Vec3> points = {{0, 0, 0}, {0.5f, 0, 0}};
    line->SetPositions(points);
    line->SetWidth(0.2f);
    line->SetColorGradient(engine::Gradient::Solid(kBlue.ToColor()));
    line->transform().SetPosition({-0.5f, 0.5f, 0});
    line->transform().SetRotation(-90.0f);  // the local x axis now points down
    const Image image = Render();
    EXPECT_THAT(image.PixelAt(16, 24), NearColor(kBlue, kTolerance));   // world (-0.5, 0.25)
    EXPECT_THAT(image.PixelAt(24, 16), NearColor(kGreen, kTolerance));  // where it lay unturned
    EXPECT_THAT(image.PixelAt(48, 48), NearColor(kGreen, kTolerance));
}

TEST_F(OffscreenSceneTest, ParticlesDrawAsColouredQuadsThatFadeOverTheirLife) {
    // Configured while inactive and switched on afterwards, so the system starts with these
    // settings and not with its defaults.
    auto* object = Make("Fx", nullptr, false);
    auto* fx = object->AddComponent<engine::ParticleSystem>();
    engine::ParticleSettings& s = fx->settings();
    s.rateOverTime = 0.0f;
    // A single particle at time 0. With the continuous rate at zero and no speed, it stays the one
    // square at the centre of the view.
    s.bursts = {{0.0f, 1}};
    s.shape = engine::ParticleShape::Point;  // born exactly at the emitter
    s.startSpeed = 0.0f;
    s.startSize = 1.0f;
    s.startLifetime = 1.0f;
    s.startColor = kRed.ToColor();
    s.colorOverLifetime = engine::Gradient::TwoColor({1, 1, 1, 1}, {1, 1, 1, 0});
    object->SetActive(true);
    // A tiny step is enough to release the burst while leaving the particle almost at age zero,
    // where its alpha is still close to 1.
    fx->Simulate(1e-4f);
    EXPECT_THAT(Render().PixelAt(32, 32), NearColor(kRed, kTolerance));
    EXPECT_THAT(Render().PixelAt(2, 2), NearColor(kGreen, kTolerance));  // a one-unit square only
    fx->Simulate(0.5f);
    EXPECT_THAT(Render().PixelAt(32, 32),
                NearColor(Color32{128, 64, 0, 255}, kTolerance));  // half faded
    // The steps now add up to 1.1001, past the lifetime of 1, so the particle is gone and the
    // background must be exact.
    fx->Simulate(0.6f);
    EXPECT_THAT(Render().PixelAt(32, 32), NearColor(kGreen, 0));
}

// The checked block is 24 x 24 pixels, world -0.375 to 0.375 on both axes. Each of its pixels must
// be one of the two check colours, so a hole or a blended pixel lowers the count.
TEST_F(OffscreenSceneTest, MissingSpritesShowThePlaceholderChecks) {
    engine::log::Capture capture;
    AddSprite(Sprite::Load("Sprites/never_made"), {0, 0, 0});
    const Image image = Render();
    int checks = 0;
    for (int y = 20; y < 44; ++y)
        for (int x = 20; x < 44; ++x) {
            const Color32 c = image.PixelAt(x, y);
            if (ColorDistance(c, {255, 0, 255, 255}) <= kTolerance ||
                ColorDistance(c, {40, 40, 40, 255}) <= kTolerance)
                ++checks;
        }
    EXPECT_EQ(checks, 24 * 24);
    EXPECT_TRUE(capture.ContainsFragment(engine::log::Level::Error, "\"Sprites/never_made\""));
}

// The upload counter in the stats covers one frame, so the second frame reports 0, while the
// number of uploaded textures carries over from frame to frame.
TEST_F(OffscreenSceneTest, TexturesUploadOnFirstDrawAndGoWithTheirTexture) {
    auto texture = engine::Texture::Create(Image::Filled(4, 4, kRed), engine::TextureFilter::Point,
                                           "temporary");
    SpriteRenderer* sprite = AddSprite(Sprite::FromTexture(texture), {0, 0, 0});
    EXPECT_EQ(offscreen_->uploadedTextureCount(), 0u);
    Render();
    EXPECT_EQ(offscreen_->uploadedTextureCount(), 1u);
    EXPECT_EQ(offscreen_->stats().textureUploads, 1);
    Render();
    EXPECT_EQ(offscreen_->stats().textureUploads, 0);  // kept, not uploaded again

    // The sprite shares ownership of the texture, so it has to go as well as the local pointer.
    // With both gone the texture no longer exists, and the renderer can drop its uploaded copy.
    sprite->SetSprite(nullptr);
    texture.reset();
    EXPECT_EQ(offscreen_->ReleaseUnusedTextures(), 1u);
    EXPECT_EQ(offscreen_->uploadedTextureCount(), 0u);
}

// Covers zero, a negative side and one more than the largest allowed side. Each must yield no
// renderer and an error text that names the size.
TEST(OffscreenRendererTest, RefusesSizesOutsideTheLimits) {
    for (auto [w, h] :
         {std::pair{0, 10}, std::pair{10, -1}, std::pair{engine::kMaxImageSide + 1, 10}}) {
        std::string error;
        EXPECT_EQ(OffscreenRenderer::Create(w, h, error), nullptr);
        EXPECT_NE(error.find("offscreen size"), std::string::npos) << error;
    }
}

// A clip keeps an overlay's draws inside its rectangle until it is lifted,
// and the next frame starts unclipped.
TEST_F(OffscreenSceneTest, AClipKeepsDrawsInsideItsRectangle) {
    // The identity view makes the quad's coordinates count in pixels, so the quad fills the whole
    // frame unless a clip holds it back.
    auto red = [](engine::Renderer& r) {
        r.SetView(engine::Affine2D{});
        engine::QuadDraw quad;  // the whole 64 x 64 output in pixels
        quad.left = 0;
        quad.bottom = 0;
        quad.right = 64;
        quad.top = 64;
        quad.color = kRed.ToColor();
        r.DrawQuad(quad);
    };
    const int overlay = RenderSystem::Of(engine).AddOverlay([&](engine::Renderer& r) {
        // Left, top, width and height in pixels from the top-left corner: columns 8 to 27 and rows
        // 16 to 25. The four green probes below lie to the left, to the right, above and below it.
        const engine::PixelRect clip{8, 16, 20, 10};
        r.SetClip(&clip);
        red(r);
        r.SetClip(nullptr);
    });
    Image image = Render();
    EXPECT_THAT(image.PixelAt(10, 20), NearColor(kRed, kTolerance)) << "inside the clip";
    for (auto [x, y] : {std::pair{4, 20}, {30, 20}, {10, 12}, {10, 28}})
        EXPECT_THAT(image.PixelAt(x, y), NearColor(kGreen, kTolerance)) << x << ", " << y;

    // A clip left set at the end of a frame does not reach the next one.
    RenderSystem::Of(engine).RemoveOverlay(overlay);
    // Draws first and then leaves a one-pixel clip set, so within its own frame the clip has
    // nothing left to affect.
    RenderSystem::Of(engine).AddOverlay([&](engine::Renderer& r) {
        red(r);
        const engine::PixelRect clip{0, 0, 1, 1};
        r.SetClip(&clip);
    });
    // Two frames are needed: the first leaves the clip behind, and the second would paint no more
    // than one pixel red if that clip were still in force.
    Render();
    image = Render();
    EXPECT_THAT(image.PixelAt(40, 40), NearColor(kRed, kTolerance));
}

}  // namespace
}  // namespace rendertest
