// The canvas drawn offscreen: elements over the world in hierarchy order,
// group alpha, sprites, sliced and filled images, and text. The second test
// draws a small screen and writes it as a PNG (to $INKWAY_UI_SNAPSHOT when
// set) for a person to look at.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <string>

#include "engine/anim/skeleton_component.h"
#include "engine/render/offscreen_renderer.h"
#include "engine/render/render_system.h"
#include "engine/render/sprite.h"
#include "engine/render/sprite_renderer.h"
#include "engine/ui/button.h"
#include "engine/ui/rect_mask.h"
#include "engine/ui/text.h"
#include "tests/engine/ui/ui_test_support.h"

namespace uitest {
namespace {

using engine::UiImage;

int Distance(Color32 a, Color32 b) {
    return std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)});
}

MATCHER_P(Near, expected, "") {
    *result_listener << "rgb(" << int(arg.r) << ", " << int(arg.g) << ", " << int(arg.b) << ")";
    return Distance(arg, expected) <= 3;
}

class UiRenderTest : public UiTest {
protected:
    // Output of `w` x `h` pixels showing the 1080 x 1920 display.
    void UseOffscreen(int w, int h) {
        std::string error;
        auto offscreen = engine::OffscreenRenderer::Create(w, h, error);
        ASSERT_TRUE(offscreen) << error;
        offscreen_ = offscreen.get();
        scale_ = float(w) / 1080.0f;
        engine::RenderSystem::Of(engine).SetRenderer(std::move(offscreen));
        camera->SetBackgroundColor({0.5f, 0.5f, 0.5f, 1});
    }
    engine::Image Draw() {
        engine.Frame();
        return offscreen_->ReadImage();
    }
    // Output pixel at a canvas point (canvas units from the centre, y up).
    Color32 At(const engine::Image& image, Vec2 canvasPoint) const {
        Vec2 s = ScreenAt(canvasPoint);
        return image.PixelAt(int(s.x * scale_), int(s.y * scale_));
    }
    UiImage* Solid(const std::string& name, Color color, const Placement& p,
                   GameObject* parent = nullptr) {
        UiImage* image = ImageElement(name, p, parent);
        image->SetColor(color);
        return image;
    }
    // A square PNG with a `border`-pixel frame of `edge` around `fill`.
    void WriteFramedPng(const std::string& name, int side, int border, Color32 edge, Color32 fill) {
        engine::Image image = engine::Image::Filled(side, side, fill);
        for (int y = 0; y < side; ++y)
            for (int x = 0; x < side; ++x)
                if (x < border || y < border || x >= side - border || y >= side - border)
                    image.SetPixel(x, y, edge);
        std::string error;
        ASSERT_TRUE(engine::SavePng(image, Scratch() / "Sprites" / (name + ".png"), error))
            << error;
    }
    // A disc of `color` on transparent pixels.
    void WriteDiscPng(const std::string& name, int side, Color32 color) {
        engine::Image image = engine::Image::Filled(side, side, {0, 0, 0, 0});
        float r = side * 0.5f;
        for (int y = 0; y < side; ++y)
            for (int x = 0; x < side; ++x)
                if (std::hypot(x + 0.5f - r, y + 0.5f - r) <= r - 0.5f) image.SetPixel(x, y, color);
        std::string error;
        ASSERT_TRUE(engine::SavePng(image, Scratch() / "Sprites" / (name + ".png"), error))
            << error;
    }

    engine::OffscreenRenderer* offscreen_ = nullptr;
    float scale_ = 1.0f;
};

TEST_F(UiRenderTest, ElementsDrawOverTheWorldInHierarchyOrder) {
    UseOffscreen(270, 480);
    // A world sprite under the whole canvas.
    auto* world = Make("WorldSprite")->AddComponent<engine::SpriteRenderer>();
    world->SetSprite(engine::Sprite::WhiteSquare());
    world->SetColor({0, 0, 0, 1});
    world->transform().SetLocalScale({20, 20, 1});

    UiImage* panel = Solid("Panel", {1, 0, 0, 1}, {{0, 0}, {1, 1}, {-80, -80}});
    UiImage* blue =
        Solid("Blue", {0, 0, 1, 1}, {{0.5f, 0.5f}, {0.5f, 0.5f}, {400, 400}}, panel->gameObject());
    Solid("Green", {0, 1, 0, 1}, {{0.5f, 0.5f}, {0.5f, 0.5f}, {200, 200}}, blue->gameObject());
    GameObject* faded =
        Element("Faded", {{0.5f, 0}, {0.5f, 0}, {400, 200}, {0, 200}}, panel->gameObject())
            ->gameObject();
    faded->AddComponent<engine::CanvasGroup>()->SetAlpha(0.5f);
    Solid("White", {1, 1, 1, 1}, {{0, 0}, {1, 1}, {0, 0}}, faded);
    WriteSolidPng("yellow", 4, 4, {255, 255, 0, 255});
    UiImage* sprite =
        ImageElement("Sprite", {{0.5f, 1}, {0.5f, 1}, {200, 200}, {0, -200}}, panel->gameObject());
    sprite->SetSprite(engine::Sprite::Load("Sprites/yellow"));
    UiImage* hidden = Solid("Hidden", {0, 0, 0, 1}, {{0, 0}, {1, 1}, {0, 0}}, panel->gameObject());
    hidden->gameObject()->SetActive(false);

    engine::Image image = Draw();
    EXPECT_THAT(At(image, {0, 0}), Near(Color32{0, 255, 0, 255})) << "child over parent";
    EXPECT_THAT(At(image, {150, 0}), Near(Color32{0, 0, 255, 255}));
    EXPECT_THAT(At(image, {350, 0}), Near(Color32{255, 0, 0, 255})) << "UI over the world";
    EXPECT_THAT(At(image, {530, 0}), Near(Color32{0, 0, 0, 255}))
        << "the world in the 40-unit margin";
    EXPECT_THAT(At(image, {0, -660}), Near(Color32{255, 128, 128, 255}))
        << "half-transparent group over red";
    EXPECT_THAT(At(image, {0, 660}), Near(Color32{255, 255, 0, 255})) << "sprite";

    // A panel scaled to nothing takes its subtree with it.
    panel->transform().SetLocalScale({0, 0, 1});
    image = Draw();
    EXPECT_THAT(At(image, {0, 0}), Near(Color32{0, 0, 0, 255}));
}

TEST_F(UiRenderTest, SkeletonGraphicDrawsAtItsElementWithTheGroupAlpha) {
    UseOffscreen(270, 480);
    WriteSolidPng("yellow", 4, 4, {255, 255, 0, 255});
    std::string error;
    auto data = engine::ParseSkeletonText(R"({"version": 1, "bones": [{"name": "root"}],
        "slots": [{"name": "body", "bone": "root", "attachment": "square",
                   "attachments": {"square": {"sprite": "Sprites/yellow", "width": 1, "height": 1}}}]})",
                                          "Tests/square", error);
    ASSERT_TRUE(data) << error;
    Solid("Red", {1, 0, 0, 1}, {{0, 0}, {1, 1}, {0, 0}});
    GameObject* faded =
        Element("Faded", {{0.5f, 0.5f}, {0.5f, 0.5f}, {10, 10}, {200, 0}})->gameObject();
    faded->AddComponent<engine::CanvasGroup>()->SetAlpha(0.5f);
    auto* skeleton = faded->AddComponent<engine::SkeletonGraphic>();
    skeleton->SetSkeletonData(data);

    engine::Image image = Draw();
    // One skeleton unit is 100 canvas units: the square spans 150..250 across.
    EXPECT_THAT(At(image, {200, 0}), Near(Color32{255, 128, 0, 255}));
    EXPECT_THAT(At(image, {140, 0}), Near(Color32{255, 0, 0, 255}));
    EXPECT_EQ(skeleton->color(), Color::White())
        << "the group's alpha does not change the skeleton's colour";

    // Under a mask that ends at x = 200 the right half of the square is cut.
    faded->GetComponent<engine::CanvasGroup>()->SetAlpha(1.0f);
    GameObject* viewport =
        Element("Viewport", {{0, 0}, {0.5f, 1}, {200, 0}, {100, 0}})->gameObject();
    viewport->AddComponent<engine::RectMask>();
    faded->transform().SetParent(&viewport->transform(), /*worldPositionStays=*/true);
    image = Draw();
    EXPECT_THAT(At(image, {180, 0}), Near(Color32{255, 255, 0, 255}));
    EXPECT_THAT(At(image, {220, 0}), Near(Color32{255, 0, 0, 255}));
}

TEST_F(UiRenderTest, RectMaskShowsOnlyWhatIsInsideItsRect) {
    UseOffscreen(270, 480);
    // A 400 x 400 viewport at the centre; its content is a column of three
    // 400 x 400 blocks, scrolled so that the boundary of the first two sits
    // in the middle of the viewport.
    GameObject* viewport =
        Element("Viewport", {{0.5f, 0.5f}, {0.5f, 0.5f}, {400, 400}})->gameObject();
    viewport->AddComponent<engine::RectMask>();
    GameObject* content =
        Element("Content", {{0.5f, 1}, {0.5f, 1}, {400, 1200}, {0, 200}, {0.5f, 1}}, viewport)
            ->gameObject();
    const Color colours[] = {{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}};
    for (int i = 0; i < 3; ++i)
        Solid("Block" + std::to_string(i), colours[i],
              {{0, 1}, {1, 1}, {0, 400}, {0, -200.0f - 400 * i}}, content);
    // A sliced frame crossing the right edge, and a turned square half outside.
    WriteFramedPng("frame", 16, 4, {0, 0, 0, 255}, {255, 255, 255, 255});
    UiImage* sliced =
        ImageElement("Sliced", {{1, 0.5f}, {1, 0.5f}, {200, 100}, {0, -100}}, viewport);
    sliced->SetSprite(engine::Sprite::Load("Sprites/frame"));
    sliced->SetType(UiImage::Type::Sliced);
    sliced->SetSliceBorder({4, 4, 4, 4});
    UiImage* turned = Solid("Turned", {1, 1, 0, 1}, {{0, 0}, {0, 0}, {100, 100}}, viewport);
    turned->transform().SetLocalRotation(45);

    engine::Image image = Draw();
    EXPECT_THAT(At(image, {0, 100}), Near(Color32{255, 0, 0, 255})) << "first block, top half";
    EXPECT_THAT(At(image, {0, -100}), Near(Color32{0, 255, 0, 255})) << "second block, bottom half";
    EXPECT_THAT(At(image, {0, -260}), Near(Color32{128, 128, 128, 255}))
        << "second block below the viewport";
    EXPECT_THAT(At(image, {0, 260}), Near(Color32{128, 128, 128, 255}))
        << "first block above the viewport";
    EXPECT_THAT(At(image, {180, -100}), Near(Color32{255, 255, 255, 255})) << "sliced, inside";
    EXPECT_THAT(At(image, {260, -100}), Near(Color32{128, 128, 128, 255}))
        << "sliced, cut at the edge";
    EXPECT_THAT(At(image, {-210, -200}), Near(Color32{255, 255, 0, 255}))
        << "a turned element is drawn whole";

    // Scrolled on: the third block comes in.
    content->GetComponent<RectTransform>()->SetAnchoredPosition({0, 800});
    image = Draw();
    EXPECT_THAT(At(image, {0, 0}), Near(Color32{0, 0, 255, 255}));
    // Out of the viewport is out of reach for the pointer too.
    auto hits = engine::EventSystem::Of(engine).RaycastAll(ScreenAt({0, 300}));
    EXPECT_TRUE(hits.empty()) << hits.front().gameObject->name();
    // A mask inside the mask shows only what both show.
    GameObject* inner =
        Element("Inner", {{0.5f, 0.5f}, {0.5f, 0.5f}, {100, 800}}, viewport)->gameObject();
    inner->AddComponent<engine::RectMask>();
    Solid("Tall", {1, 0, 1, 1}, {{0, 0}, {1, 1}, {0, 0}}, inner);
    image = Draw();
    EXPECT_THAT(At(image, {0, 150}), Near(Color32{255, 0, 255, 255}));
    EXPECT_THAT(At(image, {0, 260}), Near(Color32{128, 128, 128, 255}));
}

TEST_F(UiRenderTest, SlicedAndFilledImages) {
    UseOffscreen(270, 480);
    // 25 pixels per unit: each sprite pixel is 4 canvas units (one output pixel here).
    WriteFramedPng("frame", 16, 4, {0, 0, 0, 255}, {255, 255, 255, 255});
    std::ofstream(Scratch() / "Sprites" / "frame.sprite.json") << R"({"pixelsPerUnit": 25})";
    auto frame = engine::Sprite::Load("Sprites/frame");
    UiImage* sliced = ImageElement("Sliced", {{0.5f, 0.5f}, {0.5f, 0.5f}, {800, 400}});
    sliced->SetSprite(frame);
    sliced->SetType(UiImage::Type::Sliced);
    sliced->SetSliceBorder({4, 4, 4, 4});  // 16 units wide whatever the rect's size
    EXPECT_EQ(sliced->nativeSize(), (Vec2{64, 64}));
    UiImage* bar = Solid("Bar", {0, 0, 1, 1}, {{0.5f, 0.5f}, {0.5f, 0.5f}, {800, 80}, {0, -500}});
    bar->SetType(UiImage::Type::Filled);
    bar->SetFillAmount(0.25f);

    engine::Image image = Draw();
    EXPECT_THAT(At(image, {0, 0}), Near(Color32{255, 255, 255, 255})) << "centre stretched";
    EXPECT_THAT(At(image, {-394, 0}), Near(Color32{0, 0, 0, 255})) << "left edge keeps its width";
    EXPECT_THAT(At(image, {-360, 0}), Near(Color32{255, 255, 255, 255})) << "inside the edge";
    EXPECT_THAT(At(image, {0, 196}), Near(Color32{0, 0, 0, 255})) << "top edge";
    EXPECT_THAT(At(image, {-300, -500}), Near(Color32{0, 0, 255, 255}))
        << "filled quarter from the left";
    EXPECT_THAT(At(image, {-100, -500}), Near(Color32{128, 128, 128, 255})) << "beyond the fill";
}

TEST_F(UiRenderTest, SlicedDiscButtonsShowNoSeamBetweenTheirCells) {
    // A round button face as the game's buttons are made: a 64-pixel disc
    // cut 31 pixels from each side, stretched to a wide button at 720x1280.
    UseOffscreen(720, 1280);
    WriteDiscPng("disc", 64, {255, 255, 255, 255});
    struct Case {
        const char* label;
        Vec2 size;
        Vec2 position;
    };
    const Case cases[] = {{"small square", {150, 150}, {-400, 700}},
                          {"wide", {600, 180}, {0, 0}},
                          {"odd offset", {277, 131}, {123.3f, -401.7f}}};
    for (const Case& c : cases) {
        UiImage* face =
            Solid(c.label, {0.2f, 0.4f, 0.7f, 1}, {{0.5f, 0.5f}, {0.5f, 0.5f}, c.size, c.position});
        face->SetSprite(engine::Sprite::Load("Sprites/disc"));
        face->SetType(UiImage::Type::Sliced);
        face->SetSliceBorder({31, 31, 31, 31});
    }
    engine::Image image = Draw();
    for (const Case& c : cases) {
        // Along the middle row, from well inside the left end to well inside the right.
        const float half = c.size.x * 0.5f - 20.0f;
        for (float x = -half; x <= half; x += 1.0f)
            ASSERT_THAT(At(image, {c.position.x + x, c.position.y}),
                        Near(Color32{51, 102, 179, 255}))
                << c.label << " at " << x;
    }
}

TEST_F(UiRenderTest, TextDrawsInsideItsRectInItsColour) {
    UseOffscreen(540, 960);
    auto* text = Element("Number", {{0.5f, 0.5f}, {0.5f, 0.5f}, {600, 300}})
                     ->gameObject()
                     ->AddComponent<engine::Text>();
    if (!text->HasFont()) GTEST_SKIP() << "no default font installed";
    text->SetText("88");
    text->SetFontSize(240);
    // One after another on the same text: each new colour shows in the next
    // frame, and still in the one after (when the text draws it baked in).
    struct Case {
        const char* what;
        Color color;
        Color32 shown;  // over the grey background
    };
    const Case cases[] = {
        {"yellow", {1, 1, 0, 1}, {255, 255, 0, 255}},
        {"cyan", {0, 1, 1, 1}, {0, 255, 255, 255}},
        {"half-transparent cyan", {0, 1, 1, 0.5f}, {64, 191, 191, 255}},
        {"yellow again", {1, 1, 0, 1}, {255, 255, 0, 255}},
    };
    for (const Case& c : cases) {
        text->SetColor(c.color);
        for (int frame = 1; frame <= 2; ++frame) {
            engine::Image image = Draw();
            int inside = 0, outside = 0;
            for (int y = 0; y < image.height; ++y)
                for (int x = 0; x < image.width; ++x) {
                    if (Distance(image.PixelAt(x, y), c.shown) > 12) continue;
                    // The rect spans display pixels 240..840 x 810..1110, halved here.
                    bool inRect = x >= 120 && x < 420 && y >= 405 && y < 555;
                    (inRect ? inside : outside)++;
                }
            EXPECT_GT(inside, 1000)
                << c.what << ", frame " << frame << ": glyph pixels in the rect";
            EXPECT_EQ(outside, 0) << c.what << ", frame " << frame;
        }
    }
}

TEST_F(UiRenderTest, TestScreenSnapshot) {
    UseOffscreen(540, 960);
    camera->SetBackgroundColor({0.35f, 0.62f, 0.86f, 1});
    WriteFramedPng("panel", 24, 6, {60, 40, 90, 255}, {250, 246, 236, 255});
    WriteFramedPng("button", 24, 5, {30, 110, 40, 255}, {90, 200, 90, 255});
    WriteDiscPng("coin", 64, {250, 200, 40, 255});
    auto panelSprite = engine::Sprite::Load("Sprites/panel");
    auto buttonSprite = engine::Sprite::Load("Sprites/button");

    // Coin counter at the top right.
    GameObject* counter =
        Element("CoinGroup", {{1, 1}, {1, 1}, {300, 100}, {-180, -80}})->gameObject();
    UiImage* coin = ImageElement("Coin", {{0, 0.5f}, {0, 0.5f}, {80, 80}, {40, 0}}, counter);
    coin->SetSprite(engine::Sprite::Load("Sprites/coin"));
    auto* coins = Element("CoinText", {{0, 0}, {1, 1}, {-100, 0}, {50, 0}}, counter)
                      ->gameObject()
                      ->AddComponent<engine::Text>();
    coins->SetText("1250");
    coins->SetFontSize(60);
    coins->SetFontStyle(engine::FontStyle::Bold);
    coins->SetHorizontalAlign(engine::HorizontalAlign::Left);
    coins->SetOutline({0.2f, 0.1f, 0, 1}, 4);

    // Title with a shadow.
    auto* title = Element("Title", {{0, 1}, {1, 1}, {0, 200}, {0, -320}})
                      ->gameObject()
                      ->AddComponent<engine::Text>();
    title->SetText("Inkway");
    title->SetFontSize(150);
    title->SetFontStyle(engine::FontStyle::Bold);
    title->SetShadow({0, 0, 0, 0.4f}, {6, -6});

    // A panel with three buttons and a progress bar.
    UiImage* panel = ImageElement("Panel", {{0.5f, 0.5f}, {0.5f, 0.5f}, {800, 900}, {0, -150}});
    panel->SetSprite(panelSprite);
    panel->SetType(UiImage::Type::Sliced);
    panel->SetSliceBorder({6, 6, 6, 6});
    const char* labels[] = {"Play", "Store", "Settings"};
    for (int i = 0; i < 3; ++i) {
        UiImage* b =
            ImageElement(labels[i], {{0.5f, 1}, {0.5f, 1}, {560, 150}, {0, -140.0f - i * 190.0f}},
                         panel->gameObject());
        b->SetSprite(buttonSprite);
        b->SetType(UiImage::Type::Sliced);
        b->SetSliceBorder({5, 5, 5, 5});
        b->gameObject()->AddComponent<engine::Button>();
        auto* label = Element("Label", {{0, 0}, {1, 1}, {0, 0}}, b->gameObject())
                          ->gameObject()
                          ->AddComponent<engine::Text>();
        label->SetText(labels[i]);
        label->SetFontSize(64);
        label->SetFontStyle(engine::FontStyle::Bold);
    }
    // The middle button shows its pressed tint.
    engine.Frame();
    input().QueuePress(ScreenAt({0, -150 + 450 - 330}));
    UiImage* track = Solid("Track", {0.3f, 0.3f, 0.3f, 1},
                           {{0.5f, 0}, {0.5f, 0}, {600, 50}, {0, 110}}, panel->gameObject());
    UiImage* fill =
        Solid("Fill", {0.95f, 0.55f, 0.1f, 1}, {{0, 0}, {1, 1}, {-10, -10}}, track->gameObject());
    fill->SetType(UiImage::Type::Filled);
    fill->SetFillAmount(0.6f);
    auto* caption = Element("Caption", {{0, 0}, {1, 1}, {0, 0}}, track->gameObject())
                        ->gameObject()
                        ->AddComponent<engine::Text>();
    caption->SetText("Level 12 of 150");
    caption->SetFontSize(34);

    engine::Image image = Draw();
    const char* target = std::getenv("INKWAY_UI_SNAPSHOT");
    std::filesystem::path file =
        target && *target ? std::filesystem::path(target)
                          : std::filesystem::path(::testing::TempDir()) / "ui_test_screen.png";
    std::string error;
    ASSERT_TRUE(engine::SavePng(image, file, error)) << error;
    // A button edge and its pressed neighbour.
    EXPECT_THAT(At(image, {-278, -150 + 450 - 140}), Near(Color32{30, 110, 40, 255}))
        << "Play's left edge";
    Color32 pressed = At(image, {-250, -150 + 450 - 330});
    EXPECT_THAT(pressed, Near(Color32{70, 156, 70, 255})) << "Store pressed: 0.78 of its green";
    // Play's top edge falls on a half pixel; its border is drawn on whole
    // pixels, with no row of the panel showing between border and fill.
    const Color32 border{30, 110, 40, 255};
    int y = 340;
    while (y < 380 && Distance(image.PixelAt(200, y), border) > 3) ++y;
    ASSERT_LT(y, 380) << "no border found";
    while (Distance(image.PixelAt(200, y), border) <= 3) ++y;
    EXPECT_THAT(image.PixelAt(200, y), Near(Color32{90, 200, 90, 255})) << "row " << y;
}

}  // namespace
}  // namespace uitest
