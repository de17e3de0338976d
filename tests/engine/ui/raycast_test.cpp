// Raycasts: every element under a display point, top-most first, and what
// takes no hits (inactive, disabled, not a raycast target, under a group
// that lets the pointer through, scaled to nothing), across canvases.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/engine/ui/ui_test_support.h"

namespace uitest {
namespace {

class RaycastTest : public UiTest {
protected:
    // Names of the elements hit, in the order RaycastAll returns them. No frame runs first, so a
    // test that changes the scene and asks again expects the change to count at once.
    std::vector<std::string> HitNames(Vec2 canvasPoint) {
        std::vector<std::string> names;
        for (const auto& hit : engine::EventSystem::Of(engine).RaycastAll(ScreenAt(canvasPoint)))
            names.push_back(hit.gameObject ? hit.gameObject->name() : "?");
        return names;
    }
};

using Names = std::vector<std::string>;

TEST_F(RaycastTest, OverlappingElementsComeTopMostFirst) {
    // Draw order: Back, Back/Child, Middle, Front. Later siblings and children draw on top.
    engine::UiImage* back = ImageElement("Back", {{0.5f, 0.5f}, {0.5f, 0.5f}, {400, 400}});
    ImageElement("Child", {{0.5f, 0.5f}, {0.5f, 0.5f}, {100, 100}}, back->gameObject());
    ImageElement("Middle", {{0.5f, 0.5f}, {0.5f, 0.5f}, {300, 300}});
    ImageElement("Front", {{0.5f, 0.5f}, {0.5f, 0.5f}, {200, 200}, {100, 0}});

    // In x, Front spans 0 to 200, Middle -150 to 150, Child -50 to 50 and Back -200 to 200, so 20
    // is inside all four. At -120, Front and Child drop out.
    EXPECT_EQ(HitNames({20, 0}), (Names{"Front", "Middle", "Child", "Back"}));
    EXPECT_EQ(HitNames({-120, 0}), (Names{"Middle", "Back"}));
    EXPECT_EQ(HitNames({190, 0}),
              (Names{"Front", "Back"}));  // Front reaches 200, Back 200, Middle 150
    // Back reaches up to 200, so at y = 400 there is nothing to hit.
    EXPECT_EQ(HitNames({0, 400}), Names{});

    auto hits = engine::EventSystem::Of(engine).RaycastAll(ScreenAt({50, 20}));
    // Stops the test here if there is no hit, since the first one is read below.
    ASSERT_FALSE(hits.empty());
    // The hit reports where, in world units and in the element's own units.
    ExpectNear(hits[0].worldPosition, Vec3{0.5f, 0.2f, 0}, 1e-4f, "world point");
    // The local point is measured from the element's pivot: 50 - 100 = -50 in x and 20 - 0 = 20 in
    // y. In world units a canvas unit is 0.01 here, which makes (50, 20) into (0.5, 0.2).
    ExpectNear(hits[0].localPosition, Vec2{-50, 20}, 1e-3f,
               "local point");  // Front's pivot is at x = 100
}

TEST_F(RaycastTest, ElementsThatTakeNoHits) {
    struct Case {
        const char* what;
        void (*change)(engine::UiImage& image);
    };
    const Case cases[] = {
        {"object inactive", [](engine::UiImage& i) { i.gameObject()->SetActive(false); }},
        {"parent inactive",
         [](engine::UiImage& i) { i.transform().parent()->gameObject()->SetActive(false); }},
        {"graphic disabled", [](engine::UiImage& i) { i.SetEnabled(false); }},
        {"not a raycast target", [](engine::UiImage& i) { i.SetRaycastTarget(false); }},
        {"scaled to nothing",
         [](engine::UiImage& i) {
             i.transform().SetLocalScale({0, 0, 1});
         }},
        {"parent scaled to nothing (a closed popup)",
         [](engine::UiImage& i) {
             // One zero axis is enough: y keeps its scale of 1, yet the element has no area left
             // to hit.
             i.transform().parent()->SetLocalScale({0, 1, 1});
         }},
    };
    for (const auto& c : cases) {
        GameObject* holder =
            Element(std::string("Holder ") + c.what, {{0, 0}, {1, 1}, {0, 0}})->gameObject();
        engine::UiImage* image = ImageElement(c.what, {}, holder);
        // The image is hit before the change, so the empty result afterwards comes from the change
        // and not from a badly placed element.
        ASSERT_EQ(HitNames({0, 0}), Names{c.what});
        c.change(*image);
        EXPECT_EQ(HitNames({0, 0}), Names{}) << c.what;
        engine.scene().DestroyImmediate(holder);
    }
}

TEST_F(RaycastTest, InvisibleButRaycastTargetStillTakesHits) {
    // A transparent full-screen image is how a popup's background blocks the level.
    engine::UiImage* blocker = ImageElement("Blocker", {{0, 0}, {1, 1}, {0, 0}});
    blocker->SetAlpha(0.0f);
    // A point near the bottom-right corner of the 1080 x 1920 canvas, which runs to 540 and -960,
    // shows that the whole area blocks.
    EXPECT_EQ(HitNames({500, -900}), Names{"Blocker"});
}

TEST_F(RaycastTest, CanvasGroupsThatDoNotBlockLetThePointerThrough) {
    engine::UiImage* under = ImageElement("Under", {{0, 0}, {1, 1}, {0, 0}});
    GameObject* panel = Element("Panel", {{0, 0}, {1, 1}, {0, 0}})->gameObject();
    auto* group = panel->AddComponent<engine::CanvasGroup>();
    ImageElement("Over", {}, panel);
    GameObject* island = Element("Island", {}, panel)->gameObject();
    // A group nested inside another, so the tests below can set the inner one against the outer.
    auto* islandGroup = island->AddComponent<engine::CanvasGroup>();
    ImageElement("OnIsland", {}, island);

    EXPECT_EQ(HitNames({0, 0}), (Names{"OnIsland", "Over", "Under"}));
    group->SetBlocksRaycasts(false);
    EXPECT_EQ(HitNames({0, 0}), Names{"Under"}) << "the whole subtree lets the pointer through";
    // The outer group still lets the pointer through, so Over stays missing; only the island cuts
    // itself off from that setting.
    islandGroup->SetIgnoreParentGroups(true);
    EXPECT_EQ(HitNames({0, 0}), (Names{"OnIsland", "Under"}))
        << "a group that ignores its parents blocks again";
    group->SetEnabled(false);
    EXPECT_EQ(HitNames({0, 0}), (Names{"OnIsland", "Over", "Under"}))
        << "a disabled group has no effect";
    // Alpha 0 alone does not stop hits.
    group->SetEnabled(true);
    // Blocking is switched back on before alpha goes to 0, so alpha is the one thing that could
    // remove the hits.
    group->SetBlocksRaycasts(true);
    group->SetAlpha(0.0f);
    EXPECT_EQ(HitNames({0, 0}), (Names{"OnIsland", "Over", "Under"}));
    (void)under;
}

TEST_F(RaycastTest, RotatedAndScaledElementsAreHitInTheirOwnShape) {
    // A 400 x 40 bar turned 90 degrees stands upright: 40 wide, 400 tall.
    engine::UiImage* bar = ImageElement("Bar", {{0.5f, 0.5f}, {0.5f, 0.5f}, {400, 40}});
    bar->transform().SetLocalRotation(90);
    // Upright, the bar reaches 200 up and down but only 20 to each side: (0, 190) is inside and
    // (190, 0) outside, the reverse of the unrotated bar.
    EXPECT_EQ(HitNames({0, 190}), Names{"Bar"});
    EXPECT_EQ(HitNames({190, 0}), Names{});
    // Doubled along its own x (now the screen's y): reaches 400 up.
    bar->transform().SetLocalScale({2, 1, 1});
    // The length is now 800, or 400 each way, so 390 is inside. The width is unscaled and still 20
    // to each side, which leaves 25 outside.
    EXPECT_EQ(HitNames({0, 390}), Names{"Bar"});
    EXPECT_EQ(HitNames({25, 0}), Names{});
}

TEST_F(RaycastTest, HigherSortingOrderCanvasIsHitFirst) {
    GameObject* popupCanvasObject = Make("PopupCanvas");
    auto* popupCanvas = popupCanvasObject->AddComponent<engine::Canvas>();
    popupCanvasObject->AddComponent<engine::CanvasScaler>();
    popupCanvas->SetSortingOrder(10);
    ImageElement("OnPopup", {{0.5f, 0.5f}, {0.5f, 0.5f}, {100, 100}}, popupCanvasObject);
    // Both images on the main canvas are larger than the popup's and created later, so only the
    // sorting order can put OnPopup first.
    ImageElement("OnMain", {{0.5f, 0.5f}, {0.5f, 0.5f}, {300, 300}});
    ImageElement("OnMainTop", {{0.5f, 0.5f}, {0.5f, 0.5f}, {300, 300}});

    EXPECT_EQ(HitNames({0, 0}), (Names{"OnPopup", "OnMainTop", "OnMain"}));
    // At -1 the popup canvas falls behind the main one and its element comes last, though still in
    // the list. Disabling the canvas, further down, removes it altogether.
    popupCanvas->SetSortingOrder(-1);
    EXPECT_EQ(HitNames({0, 0}), (Names{"OnMainTop", "OnMain", "OnPopup"}));
    popupCanvas->SetEnabled(false);
    EXPECT_EQ(HitNames({0, 0}), (Names{"OnMainTop", "OnMain"}));
}

TEST_F(RaycastTest, PointerOverUiFollowsThePointer) {
    ImageElement("Button", {{0.5f, 0}, {0.5f, 0}, {200, 100}, {0, 100}});
    engine::EventSystem& events = engine::EventSystem::Of(engine);
    // The button is anchored to the bottom edge at y = -960 and covers 50 to 150 above it, so -860
    // is its middle. IsPointerOverUI takes no point and goes by the pointer's own position, so the
    // move has to be queued and a frame run before asking.
    input().QueueMove(ScreenAt({0, -860}));  // over the button, 100 above the bottom edge
    engine.Frame();
    EXPECT_TRUE(events.IsPointerOverUI());
    input().QueueMove(ScreenAt({0, 0}));
    engine.Frame();
    EXPECT_FALSE(events.IsPointerOverUI());
}

}  // namespace
}  // namespace uitest
