// RectTransform layout: anchors, pivot and size against the parent rect,
// world corners under rotated and scaled parents, the anchored position as
// one state with the Transform, pushes to children, and re-parenting.
#include <gtest/gtest.h>

#include "engine/resources/resources.h"
#include "engine/tween/transform_tweens.h"
#include "engine/tween/tween_manager.h"
#include "tests/engine/ui/ui_test_support.h"

namespace uitest {
namespace {

class RectLayoutTest : public UiTest {};

TEST_F(RectLayoutTest, AnchorsPivotAndSizeAgainstAParent) {
    // Parent: 400 x 200, centred on the canvas.
    RectTransform* parent = Element("Parent", {{0.5f, 0.5f}, {0.5f, 0.5f}, {400, 200}});
    struct Case {
        const char* what;
        Placement p;
        UiRect rect;  // local, around the pivot
        Vec2 local;   // the Transform's local position (pivot in the parent's space)
    };
    const Case cases[] = {
        {"centred fixed size",
         {{0.5f, 0.5f}, {0.5f, 0.5f}, {100, 50}, {10, 20}},
         {-50, -25, 100, 50},
         {10, 20}},
        {"stretch, no margin", {{0, 0}, {1, 1}, {0, 0}, {0, 0}}, {-200, -100, 400, 200}, {0, 0}},
        {"stretch with 20 margins",
         {{0, 0}, {1, 1}, {-40, -40}, {0, 0}},
         {-180, -80, 360, 160},
         {0, 0}},
        {"top-left corner, pivot top-left",
         {{0, 1}, {0, 1}, {80, 40}, {10, -10}, {0, 1}},
         {0, -40, 80, 40},
         {-190, 90}},
        {"bottom-right corner, pivot bottom-right",
         {{1, 0}, {1, 0}, {80, 40}, {-5, 5}, {1, 0}},
         {-80, 0, 80, 40},
         {195, -95}},
        {"top strip", {{0, 1}, {1, 1}, {0, 30}, {0, -15}}, {-200, -15, 400, 30}, {0, 85}},
        {"left column, pivot left",
         {{0, 0}, {0, 1}, {50, 0}, {0, 0}, {0, 0.5f}},
         {0, -100, 50, 200},
         {-200, 0}},
    };
    for (const auto& c : cases) {
        RectTransform* rt = Element(c.what, c.p, parent->gameObject());
        EXPECT_EQ(rt->rect(), c.rect) << c.what;
        ExpectNear(rt->transform().localPosition().xy(), c.local, 1e-4f, c.what);
        ExpectNear(rt->anchoredPosition(), c.p.anchoredPosition, 1e-4f, c.what);
    }
}

TEST_F(RectLayoutTest, WorldCornersUnderARotatedAndScaledParent) {
    // One canvas unit is 0.01 world units; the panel is centred on the camera.
    RectTransform* panel = Element("Panel", {{0.5f, 0.5f}, {0.5f, 0.5f}, {200, 100}});
    RectTransform* child =
        Element("Child", {{1, 1}, {1, 1}, {20, 10}, {0, 0}, {1, 1}}, panel->gameObject());

    auto plain = child->GetWorldCorners();
    ExpectNear(plain[0], Vec3{0.8f, 0.4f, 0}, 1e-5f, "bottom-left");
    ExpectNear(plain[1], Vec3{0.8f, 0.5f, 0}, 1e-5f, "top-left");
    ExpectNear(plain[2], Vec3{1.0f, 0.5f, 0}, 1e-5f, "top-right");
    ExpectNear(plain[3], Vec3{1.0f, 0.4f, 0}, 1e-5f, "bottom-right");

    // Turned a quarter left and doubled: the child's top-right corner (the
    // panel's top-right) goes to (-1.0, 2.0).
    panel->transform().SetLocalRotation(90);
    panel->transform().SetLocalScale({2, 2, 1});
    auto turned = child->GetWorldCorners();
    ExpectNear(turned[2], Vec3{-1.0f, 2.0f, 0}, 1e-4f, "top-right, turned");
    ExpectNear(turned[0], Vec3{-0.8f, 1.6f, 0}, 1e-4f, "bottom-left, turned");
    // Scale and rotation do not change the rect in canvas units.
    EXPECT_EQ(child->rect(), (UiRect{-20, -10, 20, 10}));
}

TEST_F(RectLayoutTest, AnchoredPositionAndTransformAreOneState) {
    RectTransform* parent = Element("Parent", {{0.5f, 0.5f}, {0.5f, 0.5f}, {400, 200}});
    RectTransform* rt =
        Element("Badge", {{1, 1}, {1, 1}, {40, 40}, {-30, -30}}, parent->gameObject());
    EXPECT_EQ(rt->transform().localPosition(), (Vec3{170, 70, 0}));

    // Moving the Transform (a position tween, a script) moves the anchored position.
    rt->transform().SetLocalPosition({150, 60, 5});
    ExpectNear(rt->anchoredPosition(), Vec2{-50, -40}, 1e-4f, "after a Transform move");
    // A tween of the local position ends where it says, through the layout.
    engine::TweenLocalPosition(*rt->gameObject(), {100, 0, 5}, 0.2f);
    engine.RunSeconds(0.3f);
    ExpectNear(rt->anchoredPosition(), Vec2{-100, -100}, 1e-3f, "after a tween");

    // The parent grows: the element keeps its offset from its top-right anchor.
    parent->SetSizeDelta({600, 300});
    ExpectNear(rt->transform().localPosition().xy(), Vec2{200, 50}, 1e-3f, "after the parent grew");
    EXPECT_FLOAT_EQ(rt->transform().localPosition().z, 5) << "layout never changes z";

    rt->SetAnchoredPosition({0, 0});
    ExpectNear(rt->transform().localPosition().xy(), Vec2{300, 150}, 1e-4f,
               "anchored at the corner");
    // Scale and rotation belong to the Transform and are left alone.
    rt->transform().SetLocalScale({1.2f, 1.2f, 1});
    parent->SetSizeDelta({500, 300});
    EXPECT_EQ(rt->transform().localScale(), (Vec3{1.2f, 1.2f, 1}));
}

TEST_F(RectLayoutTest, SizeWithCurrentAnchorsAndOffsets) {
    RectTransform* parent = Element("Parent", {{0.5f, 0.5f}, {0.5f, 0.5f}, {400, 200}});
    RectTransform* rt = Element("Bar", {{0, 0}, {1, 0}, {0, 20}, {0, 10}}, parent->gameObject());
    rt->SetSizeWithCurrentAnchors(RectTransform::Axis::Horizontal, 300);
    EXPECT_FLOAT_EQ(rt->rect().width, 300);
    EXPECT_FLOAT_EQ(rt->sizeDelta().x, -100);
    rt->SetSizeWithCurrentAnchors(RectTransform::Axis::Vertical, 50);
    EXPECT_FLOAT_EQ(rt->rect().height, 50);

    // Offsets: 10 in from the left and right edges, 5 above the bottom, 30 tall.
    RectTransform* inset = Element("Inset", {{0, 0}, {1, 0}}, parent->gameObject());
    inset->SetOffsetMin({10, 5});
    inset->SetOffsetMax({-10, 35});
    auto corners = inset->GetWorldCorners();
    ExpectNear(corners[0], Vec3{-1.9f, -0.95f, 0}, 1e-5f, "bottom-left");
    ExpectNear(corners[2], Vec3{1.9f, -0.65f, 0}, 1e-5f, "top-right");
    ExpectNear(inset->offsetMin(), Vec2{10, 5}, 1e-4f, "offsetMin");
    ExpectNear(inset->offsetMax(), Vec2{-10, 35}, 1e-4f, "offsetMax");
}

TEST_F(RectLayoutTest, ChangesPushDownOnlyWhereARectChanged) {
    RectTransform* panel = Element("Panel", {{0, 0}, {1, 1}, {-100, -100}});
    RectTransform* stretched = Element("Stretched", {{0, 0}, {1, 1}, {0, 0}}, panel->gameObject());
    RectTransform* grandchild =
        Element("Grandchild", {{0, 0}, {0.5f, 1}, {0, 0}}, stretched->gameObject());
    RectTransform* fixed =
        Element("Fixed", {{0.5f, 0.5f}, {0.5f, 0.5f}, {50, 50}}, panel->gameObject());
    unsigned fixedVersion = fixed->rectVersion();

    panel->SetSizeDelta({-200, -200});
    EXPECT_FLOAT_EQ(stretched->rect().width, 880);
    EXPECT_FLOAT_EQ(grandchild->rect().width, 440);
    EXPECT_EQ(fixed->rectVersion(), fixedVersion) << "a fixed-size child's rect did not change";

    // Moving a panel moves its subtree through the Transform, without layout.
    unsigned grandVersion = grandchild->rectVersion();
    panel->SetAnchoredPosition({30, 0});
    EXPECT_EQ(grandchild->rectVersion(), grandVersion);
    EXPECT_NEAR(grandchild->GetWorldCorners()[0].x, (-440 + 30) * 0.01f, 1e-5f);
}

TEST_F(RectLayoutTest, MovedToAnotherParentIsLaidOutAgainstIt) {
    RectTransform* small = Element("Small", {{0.5f, 0.5f}, {0.5f, 0.5f}, {100, 100}, {-300, 0}});
    RectTransform* large = Element("Large", {{0.5f, 0.5f}, {0.5f, 0.5f}, {400, 400}, {300, 0}});
    RectTransform* fill = Element("Fill", {{0, 0}, {1, 1}, {0, 0}}, small->gameObject());
    Vec3 worldBefore = fill->transform().position();

    fill->transform().SetParent(&large->transform(), /*worldPositionStays=*/true);
    EXPECT_FLOAT_EQ(fill->rect().width, 400) << "stretches over its new parent";
    // The move kept the world position of its pivot; the layout keeps that place.
    ExpectNear(fill->transform().position(), worldBefore, 1e-5f, "pivot");
    ExpectNear(fill->anchoredPosition(), Vec2{-600, 0}, 1e-3f, "anchored position");
}

TEST_F(RectLayoutTest, TemplateFieldsLayOutWhenTheTreeWakes) {
    const char* json = R"({
      "name": "Popup",
      "components": [{"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [-80, -80]}],
      "children": [{
        "name": "Close",
        "components": [{"type": "RectTransform", "anchorMin": [1, 1], "anchorMax": [1, 1], "pivot": [1, 1],
                        "sizeDelta": [120, 120], "anchoredPosition": [-10, -10]},
                       {"type": "Image"}]
      }]
    })";
    GameObject* popup =
        engine::Resources::InstantiateFromJson(json, "Tests/Popup", &canvasObject->transform());
    ASSERT_NE(popup, nullptr);
    auto* close = popup->transform().Find("Close")->gameObject()->GetComponent<RectTransform>();
    // Popup: 1000 x 1840 around the canvas centre; Close: its top-right corner 10 in.
    ExpectNear(close->GetWorldCorners()[2], Vec3{4.9f, 9.1f, 0}, 1e-4f, "close button top-right");
    EXPECT_EQ(close->rect(), (UiRect{-120, -120, 120, 120}));
}

}  // namespace
}  // namespace uitest
