// UiImage sizes: native size from the sprite's pixels and pixels per unit,
// SetNativeSize, the game's fit-to-longest-side on top of it, and template
// values that are refused.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include "engine/render/sprite.h"
#include "engine/resources/resources.h"
#include "tests/engine/ui/ui_test_support.h"

namespace uitest {
namespace {

using engine::UiImage;

class UiImageTest : public UiTest {};

// Native size is pixels * 100 / pixels per unit, so 60 pixels at 50 per unit come to 120 canvas
// units.
TEST_F(UiImageTest, NativeSizeAndFittingTheLongerSide) {
    struct Case {
        int w, h;
        float pixelsPerUnit;  // 0: the default 100
        Vec2 native;
        Vec2 fitted300;  // longer side made 300, shape kept
    };
    const Case cases[] = {
        {600, 200, 0, {600, 200}, {300, 100}},
        {100, 400, 0, {100, 400}, {75, 300}},
        {60, 60, 50, {120, 120}, {300, 300}},  // fewer pixels per unit: larger on the canvas
    };
    // Gives each case its own file name, so that one case's picture or pixels-per-unit file cannot
    // be taken for another's.
    int n = 0;
    for (const auto& c : cases) {
        std::string name = "pic" + std::to_string(n++);
        WriteSolidPng(name, c.w, c.h, {255, 255, 255, 255});
        // Has to be on disk before the sprite is loaded. The temporary stream is flushed and
        // closed at the end of this statement. With 0 no file is written and the default applies.
        if (c.pixelsPerUnit > 0)
            std::ofstream(Scratch() / "Sprites" / (name + ".sprite.json"))
                << R"({"pixelsPerUnit": )" << c.pixelsPerUnit << "}";
        // Stretched anchors make the size follow the canvas, so SetNativeSize has to change the
        // anchors as well as the size.
        UiImage* image = ImageElement(name, {{0, 0}, {1, 1}, {0, 0}});  // stretched at first
        image->SetSprite(engine::Sprite::Load("Sprites/" + name));
        EXPECT_EQ(image->nativeSize(), c.native) << name;

        image->SetNativeSize();
        RectTransform& rt = image->rectTransform();
        EXPECT_EQ(rt.anchorMax(), rt.anchorMin())
            << "anchors joined, so the size no longer follows the parent";
        EXPECT_EQ(rt.size(), c.native) << name;
        // For 100 x 400 the ratio is 300 / 400 = 0.75, which gives 75 x 300. Scaling the size
        // delta scales the whole size only because the anchors are joined by now; with stretched
        // anchors it would scale just the difference from the parent.
        float ratio = 300.0f / std::max(rt.rect().width, rt.rect().height);
        rt.SetSizeDelta(rt.sizeDelta() * ratio);
        EXPECT_EQ(rt.size(), c.fitted300) << name;
    }
    // Without a sprite there is no native size and nothing changes.
    UiImage* plain = ImageElement("Plain", {{0.5f, 0.5f}, {0.5f, 0.5f}, {40, 30}});
    plain->SetNativeSize();
    EXPECT_EQ(plain->rectTransform().size(), (Vec2{40, 30}));
}

TEST_F(UiImageTest, TemplateSetsTheSpriteAndItsNativeSize) {
    WriteSolidPng("badge", 120, 80, {255, 0, 0, 255});
    // The template gives no sizeDelta, so the 120 x 80 expected below has to come from the picture
    // through setNativeSize.
    GameObject* badge = engine::Resources::InstantiateFromJson(
        R"({"components": [{"type": "RectTransform"},
                           {"type": "Image", "sprite": "Sprites/badge", "setNativeSize": true,
                            "imageType": "Filled", "fillMethod": "Vertical", "fillOrigin": "End", "fillAmount": 0.5}]})",
        "Tests/Badge", &canvasObject->transform());
    ASSERT_NE(badge, nullptr);
    auto* image = badge->GetComponent<UiImage>();
    EXPECT_EQ(image->rectTransform().size(), (Vec2{120, 80}));
    EXPECT_EQ(image->type(), UiImage::Type::Filled);
    EXPECT_EQ(image->fillMethod(), UiImage::FillMethod::Vertical);
    EXPECT_EQ(image->fillOrigin(), UiImage::FillOrigin::End);
    EXPECT_EQ(image->fillAmount(), 0.5f);
}

TEST_F(UiImageTest, TemplateRefusesBadImageValuesNamingThem) {
    struct Case {
        const char* field;
        const char* fragment;
    };
    // The fragments begin with the path of the refused value. For an array the path goes down to
    // the element: /sliceBorder/1 is the second number, the -1. A border with three numbers is
    // refused as a whole, so its path stops at the field.
    const Case cases[] = {
        {R"("fillAmount": 1.5)", "/fillAmount: fillAmount must be within 0..1, got 1.5"},
        {R"("sliceBorder": [4, 4, 4])", "/sliceBorder: expected [left, bottom, right, top]"},
        {R"("sliceBorder": [4, -1, 4, 4])",
         "/sliceBorder/1: expected a number of pixels, 0 or more, got -1"},
        {R"("imageType": "Tiled")",
         "/imageType: expected one of \"Simple\", \"Sliced\", \"Filled\""},
        {R"("color": "red")", "/color: "},
    };
    for (const auto& c : cases) {
        engine::log::Capture capture;
        std::string json =
            std::string(R"({"components": [{"type": "RectTransform"}, {"type": "Image", )") +
            c.field + "}]}";
        // Counted anew for each case, just before the template is built, so the comparison covers
        // this one refusal.
        size_t before = scene().objectCount();
        EXPECT_EQ(engine::Resources::InstantiateFromJson(json, "Tests/BadImage",
                                                         &canvasObject->transform()),
                  nullptr);
        // The last logged message is added to the failure output, with a check for an empty log
        // first because back() needs an entry.
        EXPECT_TRUE(capture.ContainsFragment(engine::log::Level::Error, c.fragment))
            << c.field
            << (capture.entries().empty() ? "" : ": " + capture.entries().back().message);
        // Only the second component is bad. An unchanged count shows that the whole object is
        // dropped, not kept with its valid RectTransform alone.
        EXPECT_EQ(scene().objectCount(), before) << "nothing of the refused template is left";
    }
}

}  // namespace
}  // namespace uitest
