// The recycling list and the page scroll, driven by scripted drags through
// the event system: views are reused while scrolling, a release keeps the
// drag's speed and slows down, the ends hold, a jump centres an entry; the
// pages settle on the nearest page or turn on a fast swipe, and report it.
#include <gtest/gtest.h>

#include <set>

#include "engine/core/engine.h"
#include "engine/resources/resources.h"
#include "engine/resources/template.h"
#include "engine/ui/page_scroll.h"
#include "engine/ui/scroll_list.h"
#include "tests/engine/ui/ui_test_support.h"

namespace uitest {
namespace {

/// 150 entries of 200 units each, counting how many views it is asked for.
class CountingSource : public engine::Component, public engine::IScrollListDataSource {
public:
    int count = 150;
    float size = 200.0f;
    std::shared_ptr<const engine::Template> cellTemplate;
    int asked = 0;

    int GetNumberOfCells(engine::RecyclingScrollList&) override { return count; }
    float GetCellViewSize(engine::RecyclingScrollList&, int) override { return size; }
    engine::ScrollCellView* GetCellView(engine::RecyclingScrollList& list, int, int) override {
        ++asked;
        return list.GetCellView(cellTemplate);
    }
};

class ScrollListTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        // A 1000-unit tall view in the middle of the display, its content inside.
        RectTransform* view = Element("List", {.sizeDelta = {800, 1000}});
        view->gameObject()->AddComponent<engine::UiImage>();
        RectTransform* content = Element("Content", {}, view->gameObject());
        list = view->gameObject()->AddComponent<engine::RecyclingScrollList>();
        list->content = engine::Ref<RectTransform>(content);
        source = Make("Source")->AddComponent<CountingSource>();
        std::string error;
        source->cellTemplate = engine::Resources::ParseTemplate(
            R"({"name": "Cell", "components": [{"type": "RectTransform"},
                {"type": "ScrollCellView"}]})",
            "Cell", error);
        ASSERT_TRUE(source->cellTemplate) << error;
        list->SetDataSource(source, engine::Ref<engine::Component>(source));
        list->ReloadData(0.0f);
        engine.Frame();
    }

    /// Views that exist, shown or pooled.
    int ViewsMade() const {
        return static_cast<int>(list->activeCellViews().size()) + list->pooledCellViews();
    }
    std::set<int> Shown() const {
        std::set<int> shown;
        for (const auto& view : list->activeCellViews())
            if (view) shown.insert(view->dataIndex);
        return shown;
    }
    /// Presses at the view's centre, moves by `dy` display pixels in `steps` frames, releases.
    void Drag(float dy, int steps) {
        const Vec2 from = ScreenAt({0, 0});
        input().QueuePress(from);
        engine.Frame();
        for (int i = 1; i <= steps; ++i) {
            input().QueueMove({from.x, from.y + dy * static_cast<float>(i) / steps});
            engine.Frame();
        }
        input().QueueRelease({from.x, from.y + dy});
        engine.Frame();
    }
    void RunFrames(int frames) {
        for (int i = 0; i < frames; ++i) engine.Frame();
    }

    engine::RecyclingScrollList* list = nullptr;
    CountingSource* source = nullptr;
};

TEST_F(ScrollListTest, OnlyTheVisibleEntriesAndOneMoreOnEachSideExist) {
    // 1000 units of view show entries 0..4; one more below.
    EXPECT_EQ(Shown(), (std::set<int>{0, 1, 2, 3, 4, 5}));
    EXPECT_FLOAT_EQ(list->ScrollSize(), 150 * 200.0f - 1000.0f);
    list->SetScrollPosition(5000.0f);  // entries 25..29 in view
    EXPECT_EQ(Shown(), (std::set<int>{24, 25, 26, 27, 28, 29, 30}));
    EXPECT_LE(ViewsMade(), 7);
    // Each shown view sits at its entry's place in the content.
    for (const auto& view : list->activeCellViews())
        EXPECT_FLOAT_EQ(RectTransform::Of(*view->gameObject()).anchoredPosition().y,
                        -200.0f * static_cast<float>(view->dataIndex));
}

TEST_F(ScrollListTest, ScrollingThroughTheWholeListReusesItsViews) {
    for (float y = 0.0f; y <= list->ScrollSize(); y += 37.0f) list->SetScrollPosition(y);
    list->SetScrollPosition(list->ScrollSize());
    EXPECT_EQ(Shown(), (std::set<int>{144, 145, 146, 147, 148, 149}));
    EXPECT_LE(ViewsMade(), 8);
    EXPECT_EQ(source->asked, 150);  // each entry was asked for once on the way down
}

TEST_F(ScrollListTest, ADragMovesTheContentWithThePointer) {
    // Up by 300 display pixels is 300 canvas units further down the list.
    Drag(-300.0f, 10);
    EXPECT_TRUE(list->velocity() > 0.0f);
    const float released = list->scrollPosition();
    EXPECT_NEAR(released, 300.0f - engine::EventSystem::kDefaultDragThreshold, 15.0f);
    // The fling carries on and slows down.
    RunFrames(30);
    EXPECT_GT(list->scrollPosition(), released);
    const float later = list->velocity();
    RunFrames(600);
    EXPECT_EQ(list->velocity(), 0.0f);
    EXPECT_LT(later, 300.0f * 60.0f);
}

TEST_F(ScrollListTest, AFastFlingStopsAtTheEndOfTheList) {
    list->SetScrollPosition(list->ScrollSize() - 1500.0f);
    Drag(-900.0f, 3);
    RunFrames(900);
    EXPECT_FLOAT_EQ(list->scrollPosition(), list->ScrollSize());
    EXPECT_EQ(list->velocity(), 0.0f);
    // Dragging down past the top holds at 0.
    list->SetScrollPosition(100.0f);
    Drag(800.0f, 4);
    RunFrames(300);
    EXPECT_FLOAT_EQ(list->scrollPosition(), 0.0f);
}

TEST_F(ScrollListTest, JumpCentresTheEntryAndKeepsWithinTheEnds) {
    struct Case {
        int index;
        float expected;
    } cases[] = {
        {20, 20 * 200.0f + 100.0f - 500.0f},  // entry 20 centred in the view
        {0, 0.0f},                            // would go above the top
        {149, 150 * 200.0f - 1000.0f},        // would go past the bottom
    };
    for (const Case& c : cases) {
        list->JumpToDataIndex(c.index, 0.5f, 0.5f);
        EXPECT_FLOAT_EQ(list->scrollPosition(), c.expected) << c.index;
        EXPECT_NE(list->CellViewAt(c.index), nullptr) << c.index;
    }
}

TEST_F(ScrollListTest, ReloadAsksForEveryVisibleEntryAgain) {
    list->SetScrollPosition(2000.0f);
    const int before = source->asked;
    source->count = 3;
    list->ReloadData(0.0f);
    EXPECT_EQ(source->asked - before, 3);
    EXPECT_EQ(Shown(), (std::set<int>{0, 1, 2}));
    EXPECT_FLOAT_EQ(list->ScrollSize(), 0.0f);
}

class PageScrollTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        RectTransform* view = Element("Pages", {.sizeDelta = {800, 600}});
        view->gameObject()->AddComponent<engine::UiImage>();
        RectTransform* content = Element("Content", {}, view->gameObject());
        for (int i = 0; i < 3; ++i) Element("Page" + std::to_string(i), {}, content->gameObject());
        GameObject* dotsObject = Element("Dots", {.anchoredPosition = {0, -500}})->gameObject();
        auto* dots = dotsObject->AddComponent<engine::PageIndicator>();
        for (int i = 0; i < 3; ++i)
            dots->dots.emplace_back(ImageElement("Dot" + std::to_string(i), {}, dotsObject));
        pages = view->gameObject()->AddComponent<engine::PageScroll>();
        pages->content = engine::Ref<RectTransform>(content);
        pages->indicator = engine::Ref<engine::PageIndicator>(dots);
        pages->onSelectionChangeEnded = [this](int page) { reported.push_back(page); };
        pages->JumpToPage(0);
        engine.Frame();
    }
    void Swipe(float dx, int steps) {
        const Vec2 from = ScreenAt({0, 0});
        input().QueuePress(from);
        engine.Frame();
        for (int i = 1; i <= steps; ++i) {
            input().QueueMove({from.x + dx * static_cast<float>(i) / steps, from.y});
            engine.Frame();
        }
        input().QueueRelease({from.x + dx, from.y});
        engine.Frame();
        for (int i = 0; i < 120; ++i) engine.Frame();
    }

    engine::PageScroll* pages = nullptr;
    std::vector<int> reported;
};

TEST_F(PageScrollTest, ReleaseSettlesOnAPageAndReportsIt) {
    struct Case {
        const char* what;
        float dx;
        int steps;
        int page;
    } cases[] = {
        {"a slow short drag falls back", -200.0f, 40, 0},
        {"a slow drag past half a page moves on", -500.0f, 40, 1},
        {"a fast short swipe turns the page", -150.0f, 3, 2},
        {"a fast swipe back turns it back", 150.0f, 3, 1},
        {"a slow drag before the first page holds", 900.0f, 40, 0},
    };
    std::vector<int> expectedReports;
    int last = 0;
    for (const Case& c : cases) {
        Swipe(c.dx, c.steps);
        EXPECT_EQ(pages->CurrentPage(), c.page) << c.what;
        EXPECT_FALSE(pages->isSnapping()) << c.what;
        EXPECT_FLOAT_EQ(pages->position(), 800.0f * c.page) << c.what;
        EXPECT_EQ(pages->indicator->currentPage(), c.page) << c.what;
        if (c.page != last) expectedReports.push_back(c.page);
        last = c.page;
    }
    EXPECT_EQ(reported, expectedReports);
}

TEST_F(PageScrollTest, JumpSettlesAtOnceWithoutReporting) {
    pages->JumpToPage(2);
    EXPECT_FLOAT_EQ(pages->position(), 1600.0f);
    EXPECT_EQ(pages->indicator->currentPage(), 2);
    pages->JumpToPage(7);
    EXPECT_EQ(pages->CurrentPage(), 2);
    EXPECT_TRUE(reported.empty());
    // Pages stand side by side, one view width apart.
    EXPECT_FLOAT_EQ(RectTransform::Of(*pages->PageAt(1)).anchoredPosition().x, 1200.0f);
}

}  // namespace
}  // namespace uitest
