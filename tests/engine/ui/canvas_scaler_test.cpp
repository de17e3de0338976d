// The canvas scaler's factor on the game's displays, the canvas filling the
// camera's view in world units, and refitting when the weight, the display
// or the camera changes.
#include <gtest/gtest.h>

#include <functional>
#include <string>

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

// Every change a canvas depends on refits it by the next frame: it still
// covers the view of the camera it follows, in canvas units of the display
// divided by the scale factor. Each row changes one thing, on top of the rows
// before it, and must move the canvas's corners or change its size; a change
// of the canvas's parent must leave it where it was.
TEST_F(CanvasFitTest, EveryChangeTheCanvasDependsOnRefitsItByTheNextFrame) {
    GameObject* other = Make("Other Camera");
    other->transform().SetPosition({-4, 7, -10});
    auto* otherCamera = other->AddComponent<engine::Camera>();
    otherCamera->SetOrthographicSize(3.0f);
    otherCamera->SetEnabled(false);
    GameObject* holder = Make("Holder");
    GameObject* spareCamera = nullptr;

    struct Change {
        const char* what;
        std::function<void()> apply;
        bool parentOnly = false;  // the fit undoes it: the canvas stays where it was
    };
    const Change changes[] = {
        {"display resized", [] { engine::Screen::SetSize(1536, 2048); }},
        {"scaler weight", [&] { scaler->SetMatchWidthOrHeight(1); }},
        {"scaler reference",
         [&] {
             scaler->SetReferenceResolution({720, 1280});
         }},
        {"scaler disabled", [&] { scaler->SetEnabled(false); }},
        {"scaler enabled", [&] { scaler->SetEnabled(true); }},
        {"camera moved",
         [&] {
             cameraObject->transform().SetPosition({2, 1, -10});
         }},
        {"camera zoomed", [&] { camera->SetOrthographicSize(6.0f); }},
        {"camera turned", [&] { cameraObject->transform().SetRotation(15.0f); }},
        {"camera aspect set", [&] { camera->SetAspect(0.5f); }},
        {"camera aspect follows the display", [&] { camera->ResetAspect(); }},
        {"camera's parent moved",
         [&] {
             cameraObject->transform().SetParent(&holder->transform());
             holder->transform().SetPosition({-3, 0, 0});
         }},
        {"canvas re-parented under a scaled object",
         [&] {
             GameObject* stand = Make("Stand");
             stand->transform().SetLocalScale({2, 2, 1});
             stand->transform().SetPosition({5, 5, 0});
             canvasObject->transform().SetParent(&stand->transform(), false);
         },
         true},
        {"canvas's parent scaled",
         [&] {
             canvasObject->transform().parent()->SetLocalScale({0.5f, 0.5f, 1});
         },
         true},
        {"canvas moved back to the root",
         [&] { canvasObject->transform().SetParent(nullptr, false); }, true},
        {"canvas given its own camera",
         [&] {
             otherCamera->SetEnabled(true);
             canvas->SetCamera(otherCamera);
         }},
        {"canvas back on the main camera", [&] { canvas->SetCamera(nullptr); }},
        {"main camera replaced",
         [&] {
             otherCamera->SetEnabled(false);
             scene().DestroyImmediate(cameraObject);
             spareCamera = Make("New Camera");
             spareCamera->SetTag("MainCamera");
             spareCamera->transform().SetPosition({8, -8, -10});
             spareCamera->AddComponent<engine::Camera>()->SetOrthographicSize(2.0f);
         }},
    };
    engine.Frame();
    for (const Change& change : changes) {
        const auto before = RectTransform::Of(*canvasObject).GetWorldCorners();
        const Vec2 sizeBefore = RectTransform::Of(*canvasObject).size();
        change.apply();
        engine.Frame();

        const engine::Camera* view = canvas->viewCamera();
        ASSERT_NE(view, nullptr) << change.what;
        const auto corners = RectTransform::Of(*canvasObject).GetWorldCorners();
        const Vec2 viewCorners[4] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
        for (int i = 0; i < 4; ++i) {
            const Vec3 expected = view->ViewportToWorldPoint({viewCorners[i], 0});
            ExpectNear(corners[i], {expected.x, expected.y, 0}, 2e-3f,
                       std::string(change.what) + ", corner " + std::to_string(i));
        }
        const engine::ScreenPixels display = engine::Screen::pixels();
        const float factor =
            scaler->enabled() ? scaler->ScaleFactorFor(display.width, display.height) : 1.0f;
        ExpectNear(RectTransform::Of(*canvasObject).size(),
                   {display.width / factor, display.height / factor}, 0.05f,
                   std::string(change.what) + ", size");
        auto apart = [](Vec2 a, Vec2 b) {
            return std::fabs(a.x - b.x) + std::fabs(a.y - b.y) > 1e-3f;
        };
        bool moved = apart(RectTransform::Of(*canvasObject).size(), sizeBefore);
        for (int i = 0; i < 4; ++i) moved = moved || apart(corners[i].xy(), before[i].xy());
        EXPECT_NE(moved, change.parentOnly) << change.what;
    }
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
