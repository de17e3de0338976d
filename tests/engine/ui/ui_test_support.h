// Fixture of the UI tests: a 1080 x 1920 display, a main camera showing
// 19.2 world units from top to bottom (100 display pixels per unit), and a
// canvas with a scaler of the default 1080 x 1920 reference, so one canvas
// unit is one pixel and 0.01 world units. Global state (screen size, font
// search paths, resource roots, asset cache) is restored afterwards.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/platform/input.h"
#include "engine/render/camera.h"
#include "engine/render/image.h"
#include "engine/resources/asset_cache.h"
#include "engine/resources/resource_paths.h"
#include "engine/tween/tween_manager.h"
#include "engine/ui/canvas.h"
#include "engine/ui/event_system.h"
#include "engine/ui/font.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_image.h"
#include "engine/ui/ui_types.h"
#include "tests/support/test_support.h"

namespace uitest {

using engine::Color;
using engine::Color32;
using engine::GameObject;
using engine::RectTransform;
using engine::UiRect;
using engine::Vec2;
using engine::Vec3;

/// Placement of one element, as a row of a table.
struct Placement {
    Vec2 anchorMin{0.5f, 0.5f};
    Vec2 anchorMax{0.5f, 0.5f};
    Vec2 sizeDelta{100, 100};
    Vec2 anchoredPosition{};
    Vec2 pivot{0.5f, 0.5f};
};

class UiTest : public engine::testing::EngineTest {
protected:
    static constexpr float kOrthoSize = 9.6f;

    void SetUp() override {
        engine::Screen::SetSize(1080, 1920);
        engine::RegisterUiTypes();
        engine::Input::Of(engine);
        engine::TweenManager::Of(engine);
        engine::EventSystem::Of(engine);  // with the UI system and the render system
        cameraObject = Make("Main Camera");
        cameraObject->SetTag("MainCamera");
        camera = cameraObject->AddComponent<engine::Camera>();
        camera->SetOrthographicSize(kOrthoSize);
        canvasObject = Make("Canvas");
        canvas = canvasObject->AddComponent<engine::Canvas>();
        scaler = canvasObject->AddComponent<engine::CanvasScaler>();
        canvas->Refresh();
    }
    void TearDown() override {
        EngineTest::TearDown();
        if (!scratch_.empty()) std::filesystem::remove_all(scratch_);
    }

    /// A UI object under `parent` (the canvas by default) placed by `p`.
    RectTransform* Element(const std::string& name, const Placement& p = {},
                           GameObject* parent = nullptr) {
        GameObject* object =
            engine::CreateUiObject(scene(), name, &(parent ? parent : canvasObject)->transform());
        auto& rt = RectTransform::Of(*object);
        rt.SetAnchors(p.anchorMin, p.anchorMax);
        rt.SetPivot(p.pivot);
        rt.SetSizeDelta(p.sizeDelta);
        rt.SetAnchoredPosition(p.anchoredPosition);
        return &rt;
    }
    /// An element with an image that takes the pointer.
    engine::UiImage* ImageElement(const std::string& name, const Placement& p = {},
                                  GameObject* parent = nullptr) {
        return Element(name, p, parent)->gameObject()->AddComponent<engine::UiImage>();
    }
    /// The display point (pixels, origin top-left) of a canvas point
    /// (canvas units from the canvas centre, y up), with the fixture's setup.
    static Vec2 ScreenAt(Vec2 canvasPoint) {
        return {540.0f + canvasPoint.x, 960.0f - canvasPoint.y};
    }

    engine::Input& input() { return engine::Input::Of(engine); }
    void Tap(Vec2 screen) {
        input().QueuePress(screen);
        input().QueueRelease(screen);
        engine.Frame();
    }

    /// A scratch resource root (first in the search order), removed afterwards.
    const std::filesystem::path& Scratch() {
        if (scratch_.empty()) {
            scratch_ = engine::testing::ScratchPath("ui");
            std::filesystem::remove_all(scratch_);
            std::filesystem::create_directories(scratch_ / "Sprites");
            engine::ResourcePaths::PrependRoot(scratch_);
        }
        return scratch_;
    }
    /// Writes Sprites/<name>.png of one colour into the scratch root.
    void WriteSolidPng(const std::string& name, int w, int h, Color32 color) {
        std::string error;
        ASSERT_TRUE(engine::SavePng(engine::Image::Filled(w, h, color),
                                    Scratch() / "Sprites" / (name + ".png"), error))
            << error;
    }

    GameObject* cameraObject = nullptr;
    engine::Camera* camera = nullptr;
    GameObject* canvasObject = nullptr;
    engine::Canvas* canvas = nullptr;
    engine::CanvasScaler* scaler = nullptr;

private:
    std::filesystem::path scratch_;
};

inline void ExpectNear(Vec2 actual, Vec2 expected, float tolerance, const std::string& what) {
    EXPECT_NEAR(actual.x, expected.x, tolerance) << what << " x";
    EXPECT_NEAR(actual.y, expected.y, tolerance) << what << " y";
}
inline void ExpectNear(Vec3 actual, Vec3 expected, float tolerance, const std::string& what) {
    EXPECT_NEAR(actual.x, expected.x, tolerance) << what << " x";
    EXPECT_NEAR(actual.y, expected.y, tolerance) << what << " y";
    EXPECT_NEAR(actual.z, expected.z, tolerance) << what << " z";
}

}  // namespace uitest
