// The canvas scaler's factor on the game's displays, the canvas filling the
// camera's view in world units, and refitting when the weight, the display
// or the camera changes.
#include <gtest/gtest.h>

#include "engine/resources/resources.h"
#include "tests/engine/ui/ui_test_support.h"

namespace uitest {
namespace {

using engine::CanvasScaler;

struct ScalerCase {
    int width, height;
    float match;
    float factor;     // display pixels per canvas unit
    Vec2 canvasSize;  // canvas units
};

TEST(CanvasScalerFactor, BlendsWidthAndHeightRatiosOnALogScale) {
    const ScalerCase cases[] = {
        {1080, 1920, 0, 1.0f, {1080, 1920}},
        {1080, 1920, 1, 1.0f, {1080, 1920}},
        {1080, 2160, 0, 1.0f, {1080, 2160}},   // narrow: matching width keeps the width
        {1080, 2160, 1, 1.125f, {960, 1920}},  // matching height keeps the height
        {1080, 2340, 0, 1.0f, {1080, 2340}},
        {1080, 2340, 1, 1.21875f, {886.15f, 1920}},
        {1536, 2048, 0, 1.4222222f, {1080, 1440}},  // tablet: wider than the reference
        {1536, 2048, 1, 1.0666667f, {1440, 1920}},
        {540, 960, 0, 0.5f, {1080, 1920}},  // the headless default display
    };
    for (const auto& c : cases) {
        float f = CanvasScaler::ScaleFactor({float(c.width), float(c.height)},
                                            CanvasScaler::kDefaultReference, c.match);
        EXPECT_NEAR(f, c.factor, 1e-5f) << c.width << "x" << c.height << " match " << c.match;
        EXPECT_NEAR(c.width / f, c.canvasSize.x, 0.01f)
            << c.width << "x" << c.height << " match " << c.match;
        EXPECT_NEAR(c.height / f, c.canvasSize.y, 0.01f)
            << c.width << "x" << c.height << " match " << c.match;
    }
    // Half way is the geometric mean of the two ratios.
    EXPECT_NEAR(CanvasScaler::ScaleFactor({1536, 2048}, CanvasScaler::kDefaultReference, 0.5f),
                std::sqrt(1.4222222f * 1.0666667f), 1e-5f);
}

class CanvasFitTest : public UiTest {};

TEST_F(CanvasFitTest, CanvasRectFillsTheCameraViewInWorldUnits) {
    struct Case {
        int width, height;
        float match;
    };
    const Case cases[] = {
        {1080, 1920, 0}, {1080, 2160, 0}, {1080, 2160, 1}, {1536, 2048, 1}, {1080, 2340, 1}};
    cameraObject->transform().SetPosition({3, -2, -10});
    for (const auto& c : cases) {
        engine::Screen::SetSize(c.width, c.height);
        scaler->SetMatchWidthOrHeight(c.match);
        canvas->Refresh();
        std::string what = std::to_string(c.width) + "x" + std::to_string(c.height);
        float halfH = kOrthoSize, halfW = kOrthoSize * float(c.width) / float(c.height);
        auto corners = RectTransform::Of(*canvasObject).GetWorldCorners();
        ExpectNear(corners[0], Vec3{3 - halfW, -2 - halfH, 0}, 1e-3f, what + " bottom-left");
        ExpectNear(corners[2], Vec3{3 + halfW, -2 + halfH, 0}, 1e-3f, what + " top-right");
        // The display's corners come back from the camera as the canvas's corners.
        ExpectNear(canvas->ScreenToWorldPoint({0, 0}), corners[1], 1e-3f, what + " top-left pixel");
        ExpectNear(canvas->WorldToScreenPoint(corners[3]), Vec2{float(c.width), float(c.height)},
                   0.05f, what + " bottom-right pixel");
    }
}

TEST_F(CanvasFitTest, ChangingTheWeightAtRunTimeLaysOutAtOnce) {
    engine::Screen::SetSize(1080, 2160);
    scaler->SetMatchWidthOrHeight(0);
    canvas->Refresh();
    RectTransform* bar =
        Element("Bar", {{0, 1}, {1, 1}, {0, 100}, {0, -50}});  // full-width strip at the top
    EXPECT_FLOAT_EQ(bar->rect().width, 1080);

    scaler->SetMatchWidthOrHeight(1);  // no frame in between
    EXPECT_NEAR(bar->rect().width, 960, 1e-3f);
    EXPECT_NEAR(canvas->scaleFactor(), 1.125f, 1e-5f);
    // Still a strip at the top of the view: its top edge is the view's top edge.
    EXPECT_NEAR(bar->GetWorldCorners()[1].y, kOrthoSize, 1e-4f);
}

TEST_F(CanvasFitTest, DisplayAndCameraChangesArePickedUpByTheNextFrame) {
    RectTransform* corner = Element("Corner", {{1, 1}, {1, 1}, {50, 50}, {-25, -25}});
    engine.Frame();
    unsigned version = corner->rectVersion();
    engine.RunFrames(3);
    EXPECT_EQ(corner->rectVersion(), version) << "no layout while nothing changes";

    engine::Screen::SetSize(1536, 2048);
    scaler->SetMatchWidthOrHeight(1);
    engine.Frame();
    // Top-right corner of the view, whatever the display.
    float halfW = kOrthoSize * 1536.0f / 2048.0f;
    ExpectNear(corner->GetWorldCorners()[2], Vec3{halfW, kOrthoSize, 0}, 1e-3f,
               "after a display change");

    cameraObject->transform().SetPosition({10, 0, -10});
    camera->SetOrthographicSize(4.8f);
    engine.Frame();
    ExpectNear(corner->GetWorldCorners()[2], Vec3{10 + halfW / 2, 4.8f, 0}, 1e-3f,
               "after the camera moved and zoomed");
    // A zoom changes world units per canvas unit, not the layout in canvas units.
    EXPECT_FLOAT_EQ(corner->rect().width, 50);
}

TEST_F(CanvasFitTest, CanvasWithoutCameraUsesAHundredPixelsPerUnitAtTheOrigin) {
    engine::log::Capture capture;
    cameraObject->SetActive(false);
    engine.Frame();
    EXPECT_TRUE(capture.ContainsFragment(engine::log::Level::Warning, "has no camera"));
    auto corners = RectTransform::Of(*canvasObject).GetWorldCorners();
    ExpectNear(corners[2], Vec3{5.4f, 9.6f, 0}, 1e-4f, "top-right");
    ExpectNear(canvas->ScreenToWorldPoint({1080, 0}), Vec3{5.4f, 9.6f, 0}, 1e-4f,
               "top-right pixel");
}

TEST_F(CanvasFitTest, TemplateRefusesBadScalerValuesNamingThem) {
    struct Case {
        const char* field;
        const char* fragment;
    };
    const Case cases[] = {
        {R"("referenceResolution": [0, 1920])", "reference resolution must be above 0"},
        {R"("matchWidthOrHeight": 1.5)", "matchWidthOrHeight must be within 0..1"},
    };
    for (const auto& c : cases) {
        engine::log::Capture capture;
        std::string json =
            std::string(R"({"components": [{"type": "Canvas"}, {"type": "CanvasScaler", )") +
            c.field + "}]}";
        EXPECT_EQ(engine::Resources::InstantiateFromJson(json, "Tests/BadScaler"), nullptr)
            << c.field;
        EXPECT_TRUE(capture.ContainsFragment(engine::log::Level::Error, c.fragment)) << c.field;
        EXPECT_TRUE(capture.ContainsFragment(engine::log::Level::Error, "/components/1/"))
            << c.field;
    }
}

}  // namespace
}  // namespace uitest
