// Pointer events on the scripted pointer: clicks and drags, which handler
// gets them, buttons that are not interactable, and handlers that change
// the scene while they run.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/resources/resources.h"
#include "engine/ui/button.h"
#include "tests/engine/ui/ui_test_support.h"

namespace uitest {
namespace {

using engine::Button;
using engine::PointerEventData;

// Writes every event it gets into a shared journal as "<name>.<Event>".
class EventRecorder : public engine::Component,
                      public engine::IPointerDownHandler,
                      public engine::IPointerUpHandler,
                      public engine::IPointerClickHandler,
                      public engine::IBeginDragHandler,
                      public engine::IDragHandler,
                      public engine::IEndDragHandler {
public:
    // The recorder borrows the journal and keeps its own copy of the name. Several recorders can
    // write to one journal, so it shows the order of events across elements as well as within one.
    // The journal must stay alive as long as events can reach the component.
    EventRecorder(std::vector<std::string>* journal, std::string name)
        : journal_(journal), name_(std::move(name)) {}
    void OnPointerDown(PointerEventData&) override { Log("Down"); }
    void OnPointerUp(PointerEventData&) override { Log("Up"); }
    void OnPointerClick(PointerEventData&) override { Log("Click"); }
    void OnBeginDrag(PointerEventData&) override { Log("BeginDrag"); }
    // The journal holds names only, so the movement of a drag is kept apart, in lastDelta.
    void OnDrag(PointerEventData& e) override {
        Log("Drag");
        lastDelta = e.delta;
    }
    void OnEndDrag(PointerEventData&) override { Log("EndDrag"); }
    // Movement carried by the latest drag event, overwritten by each one and zero until the first.
    Vec2 lastDelta{};

private:
    void Log(const char* what) { journal_->push_back(name_ + "." + what); }
    std::vector<std::string>* journal_;
    std::string name_;
};

// Only takes clicks, for handler lookup up the hierarchy.
class ClickOnly : public engine::Component, public engine::IPointerClickHandler {
public:
    // With no down or up handler here, a click counted on this component shows that a click
    // handler alone is enough to receive one.
    void OnPointerClick(PointerEventData&) override { ++clicks; }
    int clicks = 0;
};

using Journal = std::vector<std::string>;

// Fixture for scripted pointer input: elements that write to one journal, and steps that each
// queue an event and run a frame to deliver it.
class EventSystemTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        // Fixes the threshold the drag cases rely on: a wobble of (6, 6) is about 8.5 long and
        // stays under 10, while a move of 30 goes past it. The base set-up has to run first, as it
        // prepares the engine used here.
        engine::EventSystem::Of(engine).SetDragThreshold(10);
    }
    EventRecorder* Recorder(const std::string& name, const Placement& p,
                            GameObject* parent = nullptr) {
        // The recorder sits on the same object as an image because only a graphic can be hit; a
        // recorder alone would get no events of its own. The scene object owns the returned
        // component, so the pointer is good only while that object lives.
        engine::UiImage* image = ImageElement(name, p, parent);
        return image->gameObject()->AddComponent<EventRecorder>(&journal, name);
    }
    // One event per frame, as a finger moves across frames.
    void Press(Vec2 canvasPoint) {
        // Canvas points have their origin at the centre with y up, while display pixels start at
        // the top-left with y down. On a 1080 x 1920 display the point (0, 0) becomes pixel (540,
        // 960).
        Step([&] { input().QueuePress(ScreenAt(canvasPoint)); });
    }
    void MoveTo(Vec2 canvasPoint) {
        Step([&] { input().QueueMove(ScreenAt(canvasPoint)); });
    }
    void Release(Vec2 canvasPoint) {
        Step([&] { input().QueueRelease(ScreenAt(canvasPoint)); });
    }
    // Takes any callable that queues input, so press, move and release share the rule of one frame
    // per event.
    template <typename F>
    void Step(F queue) {
        // Queue first, then run the frame: the event is handled inside Frame(), so the caller can
        // check the results as soon as this returns.
        queue();
        engine.Frame();
    }
    Journal journal;
};

// The expected journals fix the order of events. The move that crosses the threshold sends
// BeginDrag and Drag in the same frame, so moves to 30 and 60 give one BeginDrag and two Drags. Up
// comes before EndDrag. Once a drag has begun, returning to the start doesn't turn it back into a
// click. A release 300 away first starts the drag and sends one Drag, then ends it.
TEST_F(EventSystemTest, ClickAndDragSequences) {
    struct Case {
        const char* what;
        std::vector<std::pair<char, Vec2>> steps;  // 'p'ress, 'm'ove, 'r'elease, at canvas points
        Journal expected;
    };
    // A at the centre (200 x 200), B to its right.
    const Case cases[] = {
        {"tap", {{'p', {0, 0}}, {'r', {0, 0}}}, {"A.Down", "A.Up", "A.Click"}},
        {"small wobble stays a click",
         {{'p', {0, 0}}, {'m', {6, 6}}, {'r', {6, 6}}},
         {"A.Down", "A.Up", "A.Click"}},
        {"drag past the threshold",
         {{'p', {0, 0}}, {'m', {30, 0}}, {'m', {60, 0}}, {'r', {60, 0}}},
         {"A.Down", "A.BeginDrag", "A.Drag", "A.Drag", "A.Up", "A.EndDrag"}},
        {"drag that comes back is still no click",
         {{'p', {0, 0}}, {'m', {40, 0}}, {'m', {0, 0}}, {'r', {0, 0}}},
         {"A.Down", "A.BeginDrag", "A.Drag", "A.Drag", "A.Up", "A.EndDrag"}},
        {"released far away in the next frame: a drag, no click",
         {{'p', {0, 0}}, {'r', {300, 0}}},
         {"A.Down", "A.BeginDrag", "A.Drag", "A.Up", "A.EndDrag"}},
        {"pressed outside, released over: nothing", {{'p', {0, 500}}, {'r', {0, 0}}}, {}},
    };
    // A spans -100 to 100 on both axes and B spans 200 to 400 in x, so a release at (300, 0) lands
    // on another element and not on empty space.
    Recorder("A", {{0.5f, 0.5f}, {0.5f, 0.5f}, {200, 200}});
    EventRecorder* b = Recorder("B", {{0.5f, 0.5f}, {0.5f, 0.5f}, {200, 200}, {300, 0}});
    b->SetEnabled(false);  // B only stands under the release point; a disabled handler gets nothing
    for (const auto& c : cases) {
        // The cases share A and B, so the journal is emptied for each. Every sequence ends with a
        // release, which leaves no press behind for the next case.
        journal.clear();
        for (const auto& [kind, at] : c.steps) {
            // Any letter other than 'p' or 'm' counts as a release.
            if (kind == 'p')
                Press(at);
            else if (kind == 'm')
                MoveTo(at);
            else
                Release(at);
        }
        EXPECT_EQ(journal, c.expected) << c.what;
    }
}

TEST_F(EventSystemTest, PressAndReleaseInOneFrameIsAClick) {
    Recorder("A", {{0.5f, 0.5f}, {0.5f, 0.5f}, {200, 200}});
    // Press() and Release() run a frame each, so this test uses Tap to get both into a single
    // frame. The journal must be the same as for a tap spread over two frames.
    Tap(ScreenAt({10, 10}));
    EXPECT_EQ(journal, (Journal{"A.Down", "A.Up", "A.Click"}));
}

TEST_F(EventSystemTest, EventsGoToTheNearestHandlerAboveTheHit) {
    // The label (a child image without handlers) is hit; its parent takes the click.
    GameObject* card = Element("Card", {{0.5f, 0.5f}, {0.5f, 0.5f}, {300, 300}})->gameObject();
    auto* handler = card->AddComponent<ClickOnly>();
    // The label covers 50 to each side and 20 up and down, well inside the card's 150. That leaves
    // (120, 120) on the card but off the label.
    ImageElement("Label", {{0.5f, 0.5f}, {0.5f, 0.5f}, {100, 40}}, card);
    Tap(ScreenAt({0, 0}));
    EXPECT_EQ(handler->clicks, 1);
    // The card itself has no graphic: outside the label nothing is hit.
    Tap(ScreenAt({120, 120}));
    EXPECT_EQ(handler->clicks, 1);
    // Down on the label, up outside it: no click (and no drag handler to take it).
    Press({0, 0});
    // The point (0, 300) is outside the card too. A click needs the release to lead to the same
    // click handler as the press; the counter is never reset, so it must stay at 1.
    Release({0, 300});
    EXPECT_EQ(handler->clicks, 1);
}

TEST_F(EventSystemTest, ButtonInADraggableListLetsGoWhenTheDragBegins) {
    // The list fills the canvas and handles drags, while the button in its cell is nearer to the
    // hit and takes the press. One press can therefore have two receivers: the button for the
    // click and the list for the drag.
    EventRecorder* list = Recorder("List", {{0, 0}, {1, 1}, {0, 0}});
    GameObject* cell =
        ImageElement("Cell", {{0.5f, 0.5f}, {0.5f, 0.5f}, {200, 100}}, list->gameObject())
            ->gameObject();
    auto* button = cell->AddComponent<Button>();
    int clicks = 0;
    button->AddListener([&] { ++clicks; });

    Press({0, 0});
    EXPECT_TRUE(button->isPressed());
    // A move of 50 is past the threshold of 10, so the list's drag begins in this frame and the
    // press on the button ends with it.
    MoveTo({0, 50});
    EXPECT_FALSE(button->isPressed()) << "the list took the drag; the button was let go";
    // There is no List.Down because the press went to the button, the nearer handler.
    EXPECT_EQ(journal, (Journal{"List.BeginDrag", "List.Drag"}));
    Release({0, 50});
    EXPECT_EQ(clicks, 0);
    // Only EndDrag is added. The list never had the press, so it gets no Up; when one object takes
    // both press and drag, as A does in the sequences above, Up is sent at the release.
    EXPECT_EQ(journal, (Journal{"List.BeginDrag", "List.Drag", "List.EndDrag"}));
    auto* es = &engine::EventSystem::Of(engine);
    EXPECT_EQ(es->currentPress(), nullptr);
}

TEST_F(EventSystemTest, DragDeltaIsTheMovementSinceTheLastEvent) {
    EventRecorder* a = Recorder("A", {{0, 0}, {1, 1}, {0, 0}});
    Press({0, 0});
    MoveTo({20, 0});
    // From (20, 0) to (25, -10) is 5 right and 10 down, which is (5, 10) with y down. Measured
    // from the press it would be (25, 10), so the two moves tell the readings apart. The second
    // step is checked against no threshold, since the drag has already begun.
    MoveTo({25, -10});
    ExpectNear(a->lastDelta, Vec2{5, 10}, 1e-4f, "delta in display pixels (y down)");
}

TEST_F(EventSystemTest, ButtonClicksOnlyWhileInteractable) {
    struct Case {
        const char* what;
        // A plain function pointer is enough because the lambdas capture nothing; each gets the
        // button and the group above it and changes one of them.
        void (*change)(Button& button, engine::CanvasGroup& group);
        int clicks;
    };
    const Case cases[] = {
        {"interactable", [](Button&, engine::CanvasGroup&) {}, 1},
        {"not interactable", [](Button& b, engine::CanvasGroup&) { b.SetInteractable(false); }, 0},
        {"group not interactable",
         [](Button&, engine::CanvasGroup& g) { g.SetInteractable(false); }, 0},
        {"button disabled", [](Button& b, engine::CanvasGroup&) { b.SetEnabled(false); }, 0},
    };
    // Each case builds its own panel, group and button, so a setting changed in one case can't
    // reach the next.
    for (const auto& c : cases) {
        GameObject* panel = Element("Panel", {{0, 0}, {1, 1}, {0, 0}})->gameObject();
        auto* group = panel->AddComponent<engine::CanvasGroup>();
        engine::UiImage* image =
            ImageElement("Button", {{0.5f, 0.5f}, {0.5f, 0.5f}, {200, 100}}, panel);
        auto* button = image->gameObject()->AddComponent<Button>();
        int clicks = 0;
        button->AddListener([&] { ++clicks; });
        c.change(*button, *group);
        Tap(ScreenAt({0, 0}));
        EXPECT_EQ(clicks, c.clicks) << c.what;
        // A button that is not interactable still covers what is under it.
        EXPECT_TRUE(engine::EventSystem::Of(engine).IsPointOverUI(ScreenAt({0, 0}))) << c.what;
        // The listener holds a reference to this round's click counter, so the button has to go
        // before the counter leaves scope. It also keeps old buttons from stacking up under the
        // next one.
        engine.scene().DestroyImmediate(panel);
    }
}

TEST_F(EventSystemTest, ButtonTintShowsItsState) {
    engine::UiImage* image = ImageElement("Button", {{0.5f, 0.5f}, {0.5f, 0.5f}, {200, 100}});
    auto* button = image->gameObject()->AddComponent<Button>();
    const Color pressed{0.5f, 0.5f, 0.5f, 1}, disabled{1, 1, 1, 0.4f};
    // Three distinct colours, for normal, pressed and disabled, so each check below can match one
    // state only.
    button->SetColors(Color::White(), pressed, disabled);
    image->SetColor({1, 0, 0, 1});

    Press({0, 0});
    EXPECT_EQ(image->tint(), pressed);
    Release({0, 0});
    EXPECT_EQ(image->tint(), Color::White());
    // A change on the button itself shows in the tint at once, with no frame in between.
    button->SetInteractable(false);
    EXPECT_EQ(image->tint(), disabled);
    // The tint multiplies the colour and leaves it as set (fades keep working).
    EXPECT_EQ(image->color(), (Color{1, 0, 0, 1}));
    // Channel by channel, (1, 0, 0, 1) times the tint (1, 1, 1, 0.4) gives (1, 0, 0, 0.4).
    EXPECT_EQ(image->DrawColor(1.0f), (Color{1, 0, 0, 0.4f}));

    // A group above that stops interaction shows as disabled from the next frame.
    button->SetInteractable(true);
    // The group sits on the canvas object, an ancestor of the button. The button picks up changes
    // there during a frame, hence the Frame() before each check.
    auto* group = canvasObject->AddComponent<engine::CanvasGroup>();
    engine.Frame();
    EXPECT_EQ(image->tint(), Color::White());
    group->SetInteractable(false);
    engine.Frame();
    EXPECT_EQ(image->tint(), disabled);
    // Disabling the group lifts its effect even though it is still set to not interactable.
    group->SetEnabled(false);
    engine.Frame();
    EXPECT_EQ(image->tint(), Color::White());
}

TEST_F(EventSystemTest, ListenersMayRemoveThemselvesAndDestroyTheButton) {
    engine::UiImage* image = ImageElement("Button", {{0.5f, 0.5f}, {0.5f, 0.5f}, {200, 100}});
    auto* button = image->gameObject()->AddComponent<Button>();
    std::vector<std::string> calls;
    // Declared ahead of the listener and captured by reference, because the id is known only once
    // AddListener has returned.
    Button::ListenerId once = 0;
    once = button->AddListener([&] {
        calls.push_back("once");
        button->RemoveListener(once);
    });
    button->AddListener([&] { calls.push_back("always"); });
    Tap(ScreenAt({0, 0}));
    Tap(ScreenAt({0, 0}));
    // Removing a listener during the click must not skip the one after it: the first tap calls
    // both, the second only "always".
    EXPECT_EQ(calls, (std::vector<std::string>{"once", "always", "always"}));

    // A listener that destroys its button at once: the rest are skipped, nothing crashes.
    calls.clear();
    // Clears "always" from the first half, which would otherwise run before the new listeners and
    // show up in the calls.
    button->RemoveAllListeners();
    button->AddListener([&] {
        calls.push_back("destroy");
        // Destroying the button is the listener's last statement, so it touches nothing of the
        // button afterwards.
        engine.scene().DestroyImmediate(image->gameObject());
    });
    button->AddListener([&] { calls.push_back("after"); });
    Tap(ScreenAt({0, 0}));
    EXPECT_EQ(calls, (std::vector<std::string>{"destroy"}));
    // Nothing is left at this point to hit, so the list of calls keeps its single entry.
    Tap(ScreenAt({0, 0}));
    EXPECT_EQ(calls.size(), 1u);
}

TEST_F(EventSystemTest, PressedElementDestroyedBeforeTheReleaseGetsNothingMore) {
    EventRecorder* a = Recorder("A", {{0.5f, 0.5f}, {0.5f, 0.5f}, {200, 200}});
    Press({0, 0});
    engine.scene().Destroy(a->gameObject());
    engine.Frame();  // the destroy happens at the end of this frame
    MoveTo({50, 0});
    Release({50, 0});
    // The move of 50 would have begun a drag on a living element. With the pressed one gone, there
    // is no drag, no Up and no EndDrag.
    EXPECT_EQ(journal, (Journal{"A.Down"}));
}

TEST_F(EventSystemTest, NoEventsWhileSendingIsOff) {
    Recorder("A", {{0.5f, 0.5f}, {0.5f, 0.5f}, {200, 200}});
    engine::EventSystem& es = engine::EventSystem::Of(engine);
    es.SetSendEvents(false);
    Tap(ScreenAt({0, 0}));
    EXPECT_TRUE(journal.empty());
    es.SetSendEvents(true);
    // Events work again as soon as sending is back on, and the tap made in between is not
    // delivered late: the journal holds one click only.
    Tap(ScreenAt({0, 0}));
    EXPECT_EQ(journal, (Journal{"A.Down", "A.Up", "A.Click"}));

    // Turned off in the middle of a drag: the press is cancelled, not left hanging.
    journal.clear();
    Press({0, 0});
    MoveTo({50, 0});
    es.SetSendEvents(false);
    Release({50, 0});
    // The cancelled press still gets its Up and EndDrag, so a handler that began a drag can finish
    // it. The check comes after the release, so it doesn't settle which of the two calls sent
    // them.
    EXPECT_EQ(journal, (Journal{"A.Down", "A.BeginDrag", "A.Drag", "A.Up", "A.EndDrag"}));
    EXPECT_EQ(es.currentPress(), nullptr);
}

TEST_F(EventSystemTest, TemplateButtonsAreBoundByTheirAction) {
    const char* json = R"({
      "name": "Menu",
      "components": [{"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]}],
      "children": [
        {"name": "Play", "components": [{"type": "RectTransform", "sizeDelta": [300, 120], "anchoredPosition": [0, 200]},
                                         {"type": "Image"}, {"type": "Button", "action": "Play"}]},
        {"name": "Store", "components": [{"type": "RectTransform", "sizeDelta": [300, 120]},
                                          {"type": "Image"}, {"type": "Button", "action": "Store"}]},
        {"name": "Ghost", "components": [{"type": "RectTransform"}, {"type": "Button", "action": "Rate"}]}
      ]
    })";
    GameObject* menu =
        engine::Resources::InstantiateFromJson(json, "Tests/Menu", &canvasObject->transform());
    ASSERT_NE(menu, nullptr);
    std::vector<std::string> clicked;
    engine::log::Capture capture;
    // "Rate" is left out on purpose. Its button is not counted in the result and is named in a
    // warning, with the object's name and the action.
    int bound = engine::BindButtonActions(*menu, {{"Play", [&] { clicked.push_back("Play"); }},
                                                  {"Store", [&] { clicked.push_back("Store"); }}});
    EXPECT_EQ(bound, 2);
    EXPECT_TRUE(capture.ContainsFragment(engine::log::Level::Warning, "Ghost (\"Rate\")"));
    // Play covers y from 140 to 260 and Store from -60 to 60, so each tap reaches one button.
    // Ghost also lies at the centre but has no image to hit.
    Tap(ScreenAt({0, 200}));
    Tap(ScreenAt({0, 0}));
    EXPECT_EQ(clicked, (std::vector<std::string>{"Play", "Store"}));
}

}  // namespace
}  // namespace uitest
