// The render components in templates: every field reaches the component,
// a missing sprite leaves a placeholder and play goes on, bad values are
// refused with the place they were found.
#include "engine/render/render_types.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/render/camera.h"
#include "engine/render/line_renderer.h"
#include "engine/render/particle_system.h"
#include "engine/render/sprite_renderer.h"
#include "engine/resources/resources.h"
#include "tests/engine/render/render_test_support.h"

namespace rendertest {
namespace {

using engine::Resources;
using engine::log::Level;

// Turns template JSON into live objects in the test scene, with the render component types
// registered first.
class RenderTypesTest : public RenderTest {
protected:
    void SetUp() override {
        // The base sets up the engine and the scratch root. The registration then makes names such
        // as "Camera" known to the template parser.
        RenderTest::SetUp();
        engine::RegisterRenderTypes();
    }
    // Parsing and instantiating can both fail, and both report through `error`. The result is null
    // if the text cannot be parsed, so callers check the pointer and print `error`.
    engine::GameObject* Instantiate(const std::string& json, std::string& error) {
        auto t = Resources::ParseTemplate(json, "Tests/Render", error);
        if (!t) return nullptr;
        return Resources::Instantiate(*t, scene(), nullptr, error);
    }
};

TEST_F(RenderTypesTest, TemplateFieldsReachTheComponents) {
    // The file must exist before the template is instantiated, because "Sprites/dot" is looked up
    // under the scratch root, without its extension.
    WriteSolidPng("dot", 10, 10, {255, 255, 255, 255});
    // Opened before instantiation so that it catches the error logged for the missing Ghost
    // sprite.
    engine::log::Capture capture;
    std::string error;
    engine::GameObject* root = Instantiate(R"({
      "name": "Stage",
      "tag": "MainCamera",
      "components": [{"type": "Camera", "orthographicSize": 9.6, "backgroundColor": "#336699"}],
      "children": [
        {"name": "Dot", "components": [{"type": "SpriteRenderer", "sprite": "Sprites/dot", "color": [1, 0, 0, 0.5],
                                        "flipX": true, "sortingLayerName": "Foreground", "sortingOrder": 3}]},
        {"name": "Ghost", "components": [{"type": "SpriteRenderer", "sprite": "Sprites/not_drawn_yet"}]},
        {"name": "Line", "components": [{"type": "LineRenderer", "positions": [[0, 0], [1, 2, 0]],
                                         "useWorldSpace": false, "width": 0.3, "endWidth": 0.1,
                                         "startColor": "#FF0000", "endColor": "#0000FF80",
                                         "materialColor": [1, 1, 1, 0.5]}]},
        {"name": "Fx", "components": [{"type": "ParticleSystem", "preset": "Confetti",
                                       "settings": {"maxParticles": 30, "startSpeed": [1, 2]}}]}
      ]})",
                                           error);
    ASSERT_NE(root, nullptr) << error;

    auto* camera = root->GetComponent<engine::Camera>();
    EXPECT_FLOAT_EQ(camera->orthographicSize(), 9.6f);
    // The root carries the "MainCamera" tag in the template, and its camera must be found as the
    // main one.
    EXPECT_EQ(engine::Camera::main(), camera);

    auto* dot = root->transform().Find("Dot")->gameObject()->GetComponent<engine::SpriteRenderer>();
    ASSERT_NE(dot->sprite(), nullptr);
    // A non-null sprite proves little, since a failed load also yields one; this tells the real
    // image from the placeholder.
    EXPECT_FALSE(dot->sprite()->isPlaceholder());
    EXPECT_EQ(dot->color(), (Color{1, 0, 0, 0.5f}));
    EXPECT_TRUE(dot->flipX());
    EXPECT_EQ(dot->sortingLayerName(), "Foreground");
    EXPECT_EQ(dot->sortingOrder(), 3);

    // A sprite that cannot be loaded does not stop the level: it shows a placeholder.
    auto* ghost =
        root->transform().Find("Ghost")->gameObject()->GetComponent<engine::SpriteRenderer>();
    EXPECT_TRUE(ghost->sprite()->isPlaceholder());
    EXPECT_TRUE(capture.ContainsFragment(Level::Error, "\"Sprites/not_drawn_yet\""));

    auto* line = root->transform().Find("Line")->gameObject()->GetComponent<engine::LineRenderer>();
    EXPECT_EQ(line->positionCount(), 2);
    // Points may be written with two or three numbers: [0, 0] and [1, 2, 0] stand side by side in
    // the template.
    EXPECT_EQ(line->GetPosition(1), (Vec3{1, 2, 0}));
    EXPECT_FALSE(line->useWorldSpace());
    // "width" applies to the whole line and "endWidth" then overrides the end, so the start keeps
    // 0.3 and the end gets 0.1.
    EXPECT_FLOAT_EQ(line->startWidth(), 0.3f);
    EXPECT_FLOAT_EQ(line->endWidth(), 0.1f);
    EXPECT_EQ(line->startColor(), (Color{1, 0, 0, 1}));
    // The last hex pair is alpha: 80 is 128 of 255, about 0.502, so a comparison with 0.5 would be
    // too far off. The start colour has no such pair and becomes opaque.
    EXPECT_NEAR(line->endColor().a, 128.0f / 255.0f, 1e-6f);
    EXPECT_EQ(line->materialColor(), (Color{1, 1, 1, 0.5f}));

    auto* fx = root->transform().Find("Fx")->gameObject()->GetComponent<engine::ParticleSystem>();
    // The "settings" block must be applied on top of the preset; in the opposite order the preset
    // would overwrite these values.
    EXPECT_EQ(fx->settings().maxParticles, 30);
    EXPECT_EQ(fx->settings().startSpeed, (engine::FloatRange{1, 2}));
    EXPECT_FLOAT_EQ(fx->settings().heightScale, 0.5f) << "the rest comes from the preset";
    EXPECT_FALSE(fx->settings().looping);
}

// One faulty component as JSON, with a piece of the message it must cause. `name` becomes part of
// the test's name, so it has to be unique and made of letters, digits or underscores.
struct BadTemplateCase {
    std::string name;
    std::string component;
    std::string fragment;
};

// Deriving from RenderTypesTest gives each case a new engine with the render types registered.
class BadRenderTemplateTest : public RenderTypesTest,
                              public ::testing::WithParamInterface<BadTemplateCase> {};

TEST_P(BadRenderTemplateTest, IsRefusedWithThePlaceAndTheProblem) {
    std::string error;
    // Counted beforehand to show that a refused template leaves no half-built object in the scene.
    const size_t before = scene().objectCount();
    // The case's component is the only one in the list, which is why the expected paths begin with
    // /components/0.
    EXPECT_EQ(Instantiate(R"({"components": [)" + GetParam().component + "]}", error), nullptr);
    // Only a part of the message is compared, so a case can pin down the place, the wording or
    // both.
    EXPECT_NE(error.find(GetParam().fragment), std::string::npos) << error;
    EXPECT_EQ(scene().objectCount(), before);
}

// Paths lead to the innermost faulty value: in LinePoint the second point is bad, so the path ends
// in positions/1. UnknownPreset spells out the list of presets, so adding or renaming one means
// changing that text too.
INSTANTIATE_TEST_SUITE_P(
    Values, BadRenderTemplateTest,
    ::testing::Values(
        BadTemplateCase{"CameraSize", R"({"type": "Camera", "orthographicSize": 0})",
                        "/components/0/orthographicSize: orthographicSize must be above 0"},
        BadTemplateCase{"SpriteNotAPath", R"({"type": "SpriteRenderer", "sprite": 5})",
                        "/components/0/sprite: expected a sprite resource path or null"},
        BadTemplateCase{"LinePoint", R"({"type": "LineRenderer", "positions": [[0, 0], ["a", 1]]})",
                        "/components/0/positions/1"},
        BadTemplateCase{
            "UnknownPreset", R"({"type": "ParticleSystem", "preset": "Fireworks"})",
            "unknown particle preset \"Fireworks\" (presets: Confetti, Sparkle, Smoke, Splash)"},
        BadTemplateCase{"UnknownSetting", R"({"type": "ParticleSystem", "settings": {"speed": 3}})",
                        "/components/0/settings/speed: unknown field \"speed\""},
        BadTemplateCase{"BackwardsRange",
                        R"({"type": "ParticleSystem", "settings": {"startSize": [2, 1]}})",
                        "/components/0/settings/startSize: range min"},
        BadTemplateCase{"BadShape", R"({"type": "ParticleSystem", "settings": {"shape": "Star"}})",
                        "/components/0/settings/shape"},
        BadTemplateCase{
            "GradientKey",
            R"({"type": "LineRenderer", "colorGradient": {"keys": [{"time": 0, "colour": "#fff"}]}})",
            "/components/0/colorGradient/keys/0/colour: unknown field"}),
    [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace rendertest
