// Camera conversions between screen, viewport and world at two display
// shapes, with a moved and a turned camera; main camera choice; Screen.
#include "engine/render/camera.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "tests/engine/render/render_test_support.h"

namespace rendertest {
namespace {

using engine::Camera;
using engine::Screen;

// The z of `screen` is the depth in front of the camera: with the camera at z -10, a screen z of
// 10 expects world z 0.
struct ConversionCase {
    std::string name;
    int screenW, screenH;
    Vec3 cameraPosition;
    float cameraRotation;
    Vec3 screen;  // pixels, origin top-left
    Vec3 world;   // expected
};

// The expected values come from hand arithmetic. The view reaches 5 units up and down, and 5 times
// width over height to each side, so 540 x 960 gives 5 * 0.5625 = 2.8125. A moved camera adds its
// position to the result.
std::vector<ConversionCase> ConversionCases() {
    // Orthographic size 5 throughout: half widths 2.8125 (9:16) and 2.3077 (1080 x 2340).
    const float narrow = 5.0f * 1080.0f / 2340.0f;
    // PhoneQuarter as an example: pixel 135 of 540 is a quarter across, half way from the left
    // edge to the centre, so x = -2.8125 / 2 = -1.40625; pixel 240 of 960 gives y = 5 / 2 = 2.5.
    // In TurnedCameraTopEdge the local point (0, 5) turns to (-5, 0), and the camera's x of 1
    // makes it -4.
    return {
        {"PhoneTopLeft", 540, 960, {0, 0, 0}, 0, {0, 0, 0}, {-2.8125f, 5, 0}},
        {"PhoneBottomRight", 540, 960, {0, 0, 0}, 0, {540, 960, 0}, {2.8125f, -5, 0}},
        {"PhoneCentre", 540, 960, {0, 0, 0}, 0, {270, 480, 0}, {0, 0, 0}},
        {"PhoneQuarter", 540, 960, {0, 0, 0}, 0, {135, 240, 0}, {-1.40625f, 2.5f, 0}},
        {"TallTopLeft", 1080, 2340, {0, 0, 0}, 0, {0, 0, 0}, {-narrow, 5, 0}},
        {"TallBottomRight", 1080, 2340, {0, 0, 0}, 0, {1080, 2340, 0}, {narrow, -5, 0}},
        {"TallCentre", 1080, 2340, {0, 0, 0}, 0, {540, 1170, 0}, {0, 0, 0}},
        {"MovedCameraDepth", 540, 960, {2, 3, -10}, 0, {270, 480, 10}, {2, 3, 0}},
        {"MovedCameraCorner", 1080, 2340, {2, 3, -10}, 0, {1080, 0, 10}, {2 + narrow, 8, 0}},
        // Turned a quarter counter-clockwise: the screen's right edge looks up the world.
        {"TurnedCameraRightEdge", 540, 960, {0, 0, 0}, 90, {540, 480, 0}, {0, 2.8125f, 0}},
        {"TurnedCameraTopEdge", 540, 960, {1, 0, 0}, 90, {270, 0, 0}, {-4, 0, 0}},
    };
}

// Joins the engine fixture with a table row, so each row runs as its own test on a freshly built
// fixture.
class CameraConversionTest : public RenderTest,
                             public ::testing::WithParamInterface<ConversionCase> {};

TEST_P(CameraConversionTest, ScreenAndWorldMapBothWays) {
    const ConversionCase& c = GetParam();
    // The camera gets no aspect of its own in this test, so the width of its view comes from this
    // size.
    Screen::SetSize(c.screenW, c.screenH);
    auto* object = Make("Camera");
    object->transform().SetPosition(c.cameraPosition);
    object->transform().SetRotation(c.cameraRotation);
    Camera* camera = object->AddComponent<Camera>();
    camera->SetOrthographicSize(5.0f);

    const Vec3 world = camera->ScreenToWorldPoint(c.screen);
    EXPECT_NEAR(world.x, c.world.x, 1e-3f);
    EXPECT_NEAR(world.y, c.world.y, 1e-3f);
    EXPECT_NEAR(world.z, c.world.z, 1e-4f);

    // The tolerance is in pixels here. One world unit covers 96 pixels on the 960-high display and
    // 234 on the 2340-high one, so the same rounding error looks that much larger than in world
    // units.
    const Vec3 back = camera->WorldToScreenPoint(c.world);
    EXPECT_NEAR(back.x, c.screen.x, 2e-2f);
    EXPECT_NEAR(back.y, c.screen.y, 2e-2f);
    EXPECT_NEAR(back.z, c.screen.z, 1e-4f);

    // The viewport is the screen scaled to 0..1 with y up.
    const Vec3 viewport{c.screen.x / c.screenW, 1.0f - c.screen.y / c.screenH, c.screen.z};
    // The depth is passed through unchanged, and x and y must land on the same world point as the
    // pixel did. For TallTopLeft, pixel (0, 0) becomes viewport (0, 1).
    const Vec3 fromViewport = camera->ViewportToWorldPoint(viewport);
    EXPECT_NEAR(fromViewport.x, c.world.x, 1e-3f);
    EXPECT_NEAR(fromViewport.y, c.world.y, 1e-3f);
    const Vec3 toViewport = camera->WorldToViewportPoint(c.world);
    EXPECT_NEAR(toViewport.x, viewport.x, 1e-4f);
    EXPECT_NEAR(toViewport.y, viewport.y, 1e-4f);
}

// The row's name becomes part of the test name, so GoogleTest needs it to be unique and made of
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Displays, CameraConversionTest, ::testing::ValuesIn(ConversionCases()),
                         [](const auto& info) { return info.param.name; });

class CameraTest : public RenderTest {};

// Relies on the display being 540 x 960 when a test starts. An aspect set by hand wins over the
// display until ResetAspect, after which the camera takes the display's current shape, not the one
// it had when the override was set.
TEST_F(CameraTest, AspectFollowsTheScreenUnlessSet) {
    Camera* camera = Make("Camera")->AddComponent<Camera>();
    EXPECT_FLOAT_EQ(camera->aspect(), 540.0f / 960.0f);
    Screen::SetSize(1080, 2340);
    EXPECT_FLOAT_EQ(camera->aspect(), 1080.0f / 2340.0f);
    camera->SetAspect(1.0f);
    EXPECT_FLOAT_EQ(camera->aspect(), 1.0f);
    // With aspect 1 the half width equals the orthographic size. No size is set in this test, so
    // -5 also pins the starting size at 5.
    EXPECT_NEAR(camera->ScreenToWorldPoint({0, 0, 0}).x, -5.0f, 1e-4f);
    camera->ResetAspect();
    EXPECT_FLOAT_EQ(camera->aspect(), 1080.0f / 2340.0f);
}

// One camera converting points frame after frame follows every change of
// what its view is made from: each row changes one thing on top of the rows
// before it, and the camera must convert as a camera built fresh in the
// same place does.
TEST_F(CameraTest, ConversionsFollowEveryChangeOfTheView) {
    auto* object = Make("Camera");
    Camera* camera = object->AddComponent<Camera>();
    auto* rig = Make("Rig");
    // Placed away from the origin so that attaching the camera to the rig shifts the view; at the
    // origin the "put on a rig" row would change nothing.
    rig->transform().SetPosition({3, 1, 0});
    struct Change {
        const char* what;
        std::function<void()> apply;
    };
    // The order matters, because the loop applies these one after another without undoing them.
    // Resetting the aspect needs the override from the row before it, and the rig rows reach the
    // camera only once it has been attached.
    const Change changes[] = {
        {"moved",
         [&] {
             object->transform().SetPosition({1, 2, -10});
         }},
        {"turned", [&] { object->transform().SetRotation(30.0f); }},
        {"zoomed", [&] { camera->SetOrthographicSize(3.0f); }},
        {"display resized", [] { Screen::SetSize(1080, 2340); }},
        {"aspect set", [&] { camera->SetAspect(1.0f); }},
        {"aspect follows the display", [&] { camera->ResetAspect(); }},
        {"put on a rig", [&] { object->transform().SetParent(&rig->transform(), false); }},
        {"rig moved",
         [&] {
             rig->transform().SetPosition({-4, 0, 0});
         }},
        {"rig turned", [&] { rig->transform().SetRotation(-90.0f); }},
    };
    const Vec3 screenPoint{100, 200, 5};
    const Vec3 worldPoint{0.5f, -1.5f, 0};
    camera->ScreenToWorldPoint(screenPoint);  // the view as it was, kept
    for (const Change& change : changes) {
        // Read again on each round, after the earlier changes, so the comparison below measures
        // this row alone.
        const Vec3 before = camera->ScreenToWorldPoint(screenPoint);
        change.apply();
        // The reference has no parent and takes its pose directly, so in the rig rows it checks
        // that the parent's movement reaches the camera's conversions.
        auto* fresh = Make("Fresh");
        fresh->transform().SetPosition(object->transform().position());
        fresh->transform().SetRotation(object->transform().rotation());
        Camera* reference = fresh->AddComponent<Camera>();
        reference->SetOrthographicSize(camera->orthographicSize());
        // A value above zero means an aspect was set by hand. Otherwise the reference is left to
        // follow the display, as the camera does.
        if (camera->aspectOverride() > 0.0f) reference->SetAspect(camera->aspectOverride());

        const Vec3 world = camera->ScreenToWorldPoint(screenPoint);
        const Vec3 expected = reference->ScreenToWorldPoint(screenPoint);
        EXPECT_NEAR(world.x, expected.x, 1e-4f) << change.what;
        EXPECT_NEAR(world.y, expected.y, 1e-4f) << change.what;
        EXPECT_NEAR(world.z, expected.z, 1e-4f) << change.what;
        // Guards the test itself: if a change left the point where it was, a camera still using
        // its old view would match the reference and the row would prove nothing.
        EXPECT_GT(std::fabs(world.x - before.x) + std::fabs(world.y - before.y), 1e-3f)
            << change.what << " changed nothing the test can see";
        const Vec3 screen = camera->WorldToScreenPoint(worldPoint);
        const Vec3 expectedScreen = reference->WorldToScreenPoint(worldPoint);
        EXPECT_NEAR(screen.x, expectedScreen.x, 1e-2f) << change.what;
        EXPECT_NEAR(screen.y, expectedScreen.y, 1e-2f) << change.what;
        scene().DestroyImmediate(fresh);
    }
}

// Each of the three refused calls logs one warning. The display size is refused as a pair: the
// height of 100 is not taken over either, and 540 x 960 stays.
TEST_F(CameraTest, BadSizesAreRefusedAndKeepTheOldValue) {
    engine::log::Capture capture;
    Camera* camera = Make("Camera")->AddComponent<Camera>();
    camera->SetOrthographicSize(7.0f);
    camera->SetOrthographicSize(0.0f);
    camera->SetOrthographicSize(-3.0f);
    EXPECT_FLOAT_EQ(camera->orthographicSize(), 7.0f);
    Screen::SetSize(0, 100);
    EXPECT_EQ(Screen::width(), 540);
    EXPECT_EQ(Screen::height(), 960);
    EXPECT_EQ(capture.Count(engine::log::Level::Warning), 3u);
}

TEST_F(CameraTest, MainIsTheFirstEnabledMainCameraElseTheFirstCamera) {
    EXPECT_EQ(Camera::main(), nullptr);
    Camera* plain = Make("Plain")->AddComponent<Camera>();
    EXPECT_EQ(Camera::main(), plain);

    // Created before the tagged camera on purpose: if the enabled state were ignored, this one
    // would be found first.
    auto* disabledObject = Make("Disabled");
    disabledObject->SetTag("MainCamera");
    Camera* disabled = disabledObject->AddComponent<Camera>();
    disabled->SetEnabled(false);
    auto* taggedObject = Make("Tagged");
    taggedObject->SetTag("MainCamera");
    Camera* tagged = taggedObject->AddComponent<Camera>();
    EXPECT_EQ(Camera::main(), tagged);

    // An inactive object takes its camera out of the choice although the component itself is still
    // enabled. The other tagged camera is disabled, so the untagged one is the fallback.
    taggedObject->SetActive(false);
    EXPECT_EQ(Camera::main(), plain);
    // The tag outranks age: the untagged camera is older, yet loses as soon as a tagged one is
    // enabled.
    disabled->SetEnabled(true);
    EXPECT_EQ(Camera::main(), disabled);
    scene().DestroyImmediate(disabledObject);
    // The camera on the inactive object still exists here, so the null below shows that the
    // fallback skips inactive objects too.
    scene().DestroyImmediate(plain->gameObject());
    EXPECT_EQ(Camera::main(), nullptr);
}

}  // namespace
}  // namespace rendertest
