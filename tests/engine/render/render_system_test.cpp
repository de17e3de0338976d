// The render system's lists and draw order: sorting layers, order in layer,
// depth and creation; joining and leaving with enable, disable and destroy;
// overlays drawn after the world; drawing in the engine's Render phase.
#include "engine/render/render_system.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/render/camera.h"
#include "engine/render/null_renderer.h"
#include "engine/render/offscreen_renderer.h"
#include "engine/render/sprite_renderer.h"
#include "tests/engine/render/render_test_support.h"

namespace rendertest {
namespace {

using engine::RenderSystem;
using engine::SortingLayers;
using engine::SpriteRenderer;

// Builds sprites with chosen sort keys and reads the draw order back as object names, so a test
// can compare the whole list at once.
class RenderSystemTest : public RenderTest {
protected:
    // The sort keys are set after the component has joined an active object, so the render system
    // must take up changes to a renderer it already lists.
    SpriteRenderer* AddSprite(const std::string& name, const std::string& layer, int order,
                              float z = 0.0f) {
        auto* object = Make(name);
        object->transform().SetPosition({0, 0, z});
        auto* sprite = object->AddComponent<SpriteRenderer>();
        sprite->SetSortingLayerName(layer);
        sprite->SetSortingOrder(order);
        return sprite;
    }
    std::vector<std::string> DrawOrderNames() {
        std::vector<std::string> names;
        for (engine::Renderable* r : RenderSystem::Of(engine).DrawOrder())
            names.push_back(r->gameObject()->name());
        return names;
    }
    void UseOffscreen(int w = 8, int h = 8) {
        std::string error;
        auto offscreen = engine::OffscreenRenderer::Create(w, h, error);
        // ASSERT leaves only this helper, not the test that called it, and works only in a
        // function returning void.
        ASSERT_TRUE(offscreen) << error;
        // The raw pointer is taken before the move, which hands ownership to the render system.
        offscreen_ = offscreen.get();
        RenderSystem::Of(engine).SetRenderer(std::move(offscreen));
    }
    // Borrowed from the render system; it must not be used once SetRenderer has put another
    // renderer in place.
    engine::OffscreenRenderer* offscreen_ = nullptr;
};

TEST_F(RenderSystemTest, SortsByLayerThenOrderThenDepthThenCreation) {
    engine::log::Capture capture;
    AddSprite("Front", "Foreground", 0);
    AddSprite("Mid5", "Default", 5);
    AddSprite("MidLow", "Default", -1);
    AddSprite("Back", "Background", 100);
    AddSprite("Mid5Far", "Default", 5, 1.0f);  // further from the camera: drawn first
    AddSprite("Mid5Later", "Default", 5);      // same as Mid5, created later: drawn after it
    AddSprite("Unknown", "NoSuchLayer", 0);    // on Default, with a warning
    AddSprite("Fx", "Effects", -50);

    // The layer outranks the order: Back comes first despite order 100 and Fx last despite -50.
    // Within Default the orders run -1, 0, 5, and the three sprites at 5 are settled by depth and
    // then by creation.
    EXPECT_EQ(DrawOrderNames(), (std::vector<std::string>{"Back", "MidLow", "Unknown", "Mid5Far",
                                                          "Mid5", "Mid5Later", "Front", "Fx"}));
    EXPECT_TRUE(capture.ContainsFragment(engine::log::Level::Warning, "\"NoSuchLayer\""));

    // The game's own table reorders the layers; names it lacks join Default
    // with their order ("Back" has order 100 there).
    SortingLayers::SetNames({"Effects", "Foreground", "Default"});
    // No sprite was touched since the last check, so a changed layer table alone must be enough to
    // sort the list again.
    EXPECT_EQ(DrawOrderNames(), (std::vector<std::string>{"Fx", "Front", "MidLow", "Unknown",
                                                          "Mid5Far", "Mid5", "Mid5Later", "Back"}));
}

TEST_F(RenderSystemTest, OnlyEnabledActiveRenderersAreListed) {
    SpriteRenderer* a = AddSprite("A", "Default", 0);
    SpriteRenderer* b = AddSprite("B", "Default", 1);
    AddSprite("C", "Default", 2);
    RenderSystem& system = RenderSystem::Of(engine);
    EXPECT_EQ(system.renderableCount(), 3u);

    // The two ways of leaving the list are tried together: disabling the component and
    // deactivating its object.
    a->SetEnabled(false);
    b->gameObject()->SetActive(false);
    EXPECT_EQ(DrawOrderNames(), (std::vector<std::string>{"C"}));
    EXPECT_EQ(system.renderableCount(), 1u);

    a->SetEnabled(true);
    b->gameObject()->SetActive(true);
    // Both rejoin at the place their sorting order gives them, not at the end of the list.
    EXPECT_EQ(DrawOrderNames(), (std::vector<std::string>{"A", "B", "C"}));

    scene().DestroyImmediate(b->gameObject());
    EXPECT_EQ(DrawOrderNames(), (std::vector<std::string>{"A", "C"}));
    // Destroy takes effect only when the frame runs, so engine.Frame() has to come before the
    // check. DestroyImmediate above needs no frame.
    scene().Destroy(a);
    engine.Frame();
    EXPECT_EQ(DrawOrderNames(), (std::vector<std::string>{"C"}));
}

TEST_F(RenderSystemTest, OverlaysDrawAfterTheWorldInTheirOrder) {
    UseOffscreen();
    Make("Camera")->AddComponent<engine::Camera>();
    RenderSystem& system = RenderSystem::Of(engine);
    std::vector<std::string> calls;
    int late = 0;
    // Registered first but with the highest order, so it shows that order and not registration
    // decides.
    system.AddOverlay([&](engine::Renderer&) { calls.push_back("second"); }, 10);
    const int first = system.AddOverlay(
        [&](engine::Renderer& r) {
            calls.push_back("first");
            EXPECT_TRUE(r.inFrame());
        },
        -5);
    // Declared before the call so that the callback can capture it by reference. It reads the id
    // while drawing, after the assignment has been made.
    int self = 0;
    self = system.AddOverlay(
        [&](engine::Renderer&) {
            calls.push_back("once");
            system.RemoveOverlay(self);  // removing itself while drawing is safe
            // An overlay added during drawing must wait for the next frame. Its order of 0 would
            // otherwise let it run before "second" in this one.
            late = system.AddOverlay([&](engine::Renderer&) { calls.push_back("late"); }, 0);
        },
        0);
    // An empty callback is refused with id 0, which is never the id of a real overlay.
    EXPECT_EQ(system.AddOverlay(nullptr), 0);

    engine.Frame();
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "once", "second"}));
    calls.clear();
    system.RemoveOverlay(first);
    engine.Frame();
    // "first" and "once" are removed by now, and "late" with order 0 runs ahead of "second" with
    // order 10.
    EXPECT_EQ(calls, (std::vector<std::string>{"late", "second"}));
    EXPECT_GT(late, 0);
}

TEST_F(RenderSystemTest, TheRenderPhaseDrawsThroughTheMainCamera) {
    UseOffscreen();
    auto* cameraObject = Make("Camera");
    auto* camera = cameraObject->AddComponent<engine::Camera>();
    camera->SetBackgroundColor({0, 0, 1, 1});
    engine.Frame();
    // The scene has no sprites, so a pixel near the middle of the 8 by 8 image shows the camera's
    // background exactly, hence the tolerance of 0.
    EXPECT_THAT(offscreen_->ReadImage().PixelAt(4, 4), NearColor(Color32{0, 0, 255, 255}, 0));

    camera->SetBackgroundColor({1, 1, 0, 1});
    engine.Frame();
    EXPECT_THAT(offscreen_->ReadImage().PixelAt(4, 4), NearColor(Color32{255, 255, 0, 255}, 0));

    // The null renderer skips the frame entirely.
    RenderSystem::Of(engine).SetRenderer(nullptr);
    EXPECT_TRUE(RenderSystem::Of(engine).renderer().drawsNothing());
    // The frame must run through without a drawing renderer. The earlier offscreen renderer has
    // been replaced, so offscreen_ is not read again.
    engine.Frame();
}

}  // namespace
}  // namespace rendertest
