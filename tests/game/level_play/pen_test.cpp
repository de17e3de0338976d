// The drawing step: presses, point spacing, blocked segments, ink, release.
#include "engine/core/scene.h"
#include "engine/render/particle_system.h"
#include "engine/ui/canvas.h"
#include "engine/ui/ui_types.h"
#include "game/level_play/line_data.h"
#include "tests/game/level_play/level_play_fixture.h"

namespace levelplaytest {
namespace {

class PathDrawingTest : public LevelPlayTest {
protected:
    void SetUp() override {
        LevelPlayTest::SetUp();
        Load(3);
    }
    engine::LineRenderer& line() { return *pen->line; }
    engine::LineRenderer& preview() { return *pen->lineCollision; }
    Vec3 Last() const { return pen->pointsList.back(); }
};

TEST_F(PathDrawingTest, PressStartsThePathAtTheCharacterWhereverTheFingerLands) {
    Press({2.0f, -2.0f});
    EXPECT_TRUE(pen->isMousePressed);
    ASSERT_EQ(pen->pointsList.size(), 1u);
    EXPECT_EQ(Last().xy(), RootPosition());
    EXPECT_EQ(line().positionCount(), 1);
    EXPECT_EQ(line().GetPosition(0).xy(), RootPosition());
    // The first segment runs from the character to the first accepted finger point.
    Move({2.0f, -2.0f});
    ASSERT_EQ(pen->pointsList.size(), 2u);
    EXPECT_NEAR(Last().x, 2.0f, 1e-3f);
    EXPECT_NEAR(Last().y, -2.0f, 1e-3f);
    EXPECT_NEAR(pen->GetLengthLine(), Vec2::Distance(RootPosition(), {2, -2}), 1e-3f);
}

TEST_F(PathDrawingTest, APointIsAddedOnlyBeyondTheSpacing) {
    const Vec2 start = RootPosition();
    Press(start);
    Move({start.x + 0.09f, start.y});  // 0.0081 squared: too close
    EXPECT_EQ(pen->pointsList.size(), 1u);
    Move({start.x + 0.1f, start.y});  // 0.01 squared: one point, at the finger
    ASSERT_EQ(pen->pointsList.size(), 2u);
    EXPECT_NEAR(Last().x, start.x + 0.1f, 1e-3f);
    EXPECT_EQ(line().positionCount(), 2);
    EXPECT_EQ(line().GetPosition(1), Last());
    // Spacing is measured from the last accepted point, not from the previous finger position.
    Move({start.x + 0.15f, start.y});
    Move({start.x + 0.18f, start.y});
    EXPECT_EQ(pen->pointsList.size(), 2u);
}

TEST_F(PathDrawingTest, ABlockedSegmentShowsThePreviewAndAddsNothing) {
    // The wall stands at x = -1.5 between y = 0.5 and 3.5.
    Press(RootPosition());
    Move({-1.0f, 3.0f});
    ASSERT_EQ(pen->pointsList.size(), 2u);
    const Vec3 lastClear = Last();
    EXPECT_FALSE(preview().gameObject()->activeSelf());

    Move({-2.2f, 3.0f});
    EXPECT_EQ(pen->pointsList.size(), 2u);
    EXPECT_TRUE(preview().gameObject()->activeSelf());
    EXPECT_EQ(preview().GetPosition(0).xy(), lastClear.xy());
    EXPECT_NEAR(preview().GetPosition(1).x, -2.2f, 1e-3f);

    // Back in clear view: the preview goes and drawing resumes from the last accepted point.
    Move({-1.0f, 0.0f});
    EXPECT_FALSE(preview().gameObject()->activeSelf());
    ASSERT_EQ(pen->pointsList.size(), 3u);
    EXPECT_EQ(pen->pointsList[1], lastClear);
}

TEST_F(PathDrawingTest, InkRunsOutAfterTheLimitAndTheReleaseStillRuns) {
    pen->lengthLineLimit = 2.0f;
    const Vec2 start = RootPosition();
    Press(start);
    for (float y : {0.5f, 1.0f, 1.5f, 1.9f, 2.6f, 3.2f, 4.0f}) Move({start.x, start.y - y});
    // The test is made before adding: the last accepted segment may overshoot the limit.
    EXPECT_NEAR(pen->GetLengthLine(), 2.6f, 1e-3f);
    const size_t count = pen->pointsList.size();
    Move({start.x + 1.0f, start.y - 4.0f});
    EXPECT_EQ(pen->pointsList.size(), count);
    Release({start.x, start.y - 4.0f});
    EXPECT_TRUE(level()->doneDraw);
    EXPECT_FALSE(pen->isMousePressed);
}

TEST_F(PathDrawingTest, AShortTapLeavesNoLineAndTheLevelPlayable) {
    const Vec2 start = RootPosition();
    Press(start);
    Move({start.x + 0.2f, start.y});
    Move({start.x + 0.4f, start.y});
    Release({start.x + 0.4f, start.y});
    EXPECT_EQ(line().positionCount(), 0);
    EXPECT_FALSE(level()->doneDraw);
    EXPECT_FALSE(pen->isMousePressed);
    EXPECT_EQ(pen->pointsList.size(), 3u);  // kept until the next press
    // A tap pressed and lifted within one frame ends its gesture too.
    engine::Input::Of(engine).QueuePress(ToScreen(start));
    engine::Input::Of(engine).QueueRelease(ToScreen(start));
    engine.Frame();
    EXPECT_FALSE(pen->isMousePressed);
    // The next press starts afresh.
    Press(start);
    EXPECT_EQ(pen->pointsList.size(), 1u);
}

TEST_F(PathDrawingTest, ReleasedPathRunsTheCharacterAtConstantSpeed) {
    // Six units at speed 3: two seconds.
    const Vec2 s = RootPosition();
    std::vector<Vec2> path = Stroke(s, {s.x, s.y - 4.0f}, 0.5f);
    for (Vec2 p : Stroke({s.x, s.y - 4.0f}, {s.x + 1.0f, s.y - 4.0f}, 0.5f)) path.push_back(p);
    for (Vec2 p : Stroke({s.x + 1.0f, s.y - 4.0f}, {s.x + 1.0f, s.y - 3.0f}, 0.5f))
        path.push_back(p);
    Draw(path);
    EXPECT_NEAR(pen->lengthLine, 6.0f, 1e-3f);
    EXPECT_TRUE(level()->doneDraw);
    engine.RunSeconds(1.9f);
    EXPECT_FALSE(rig()->isDrop);
    EXPECT_GT(Vec2::Distance(RootPosition(), {s.x + 1.0f, s.y - 3.0f}), 0.05f);
    engine.RunSeconds(0.15f);
    EXPECT_TRUE(rig()->isDrop);  // the end of the path releases the character
    EXPECT_NEAR(RootPosition().x, s.x + 1.0f, 1e-3f);
    EXPECT_NEAR(RootPosition().y, s.y - 3.0f, 1e-3f);
    EXPECT_EQ(line().positionCount(), 0);
    // Once handed over, no new path starts.
    Press(s);
    EXPECT_FALSE(pen->isMousePressed);
}

TEST_F(PathDrawingTest, PressesAreIgnoredOverUiDuringPopupsAndOffTheGameplayScreen) {
    struct Case {
        const char* name;
        std::function<void()> arrange;
        std::function<void()> undo;
    };
    GameObject* button = engine::CreateUiObject(scene(), "Button", &canvasObject->transform());
    auto& rect = engine::RectTransform::Of(*button);
    rect.SetAnchors({0, 0}, {1, 1});  // covers the display
    auto* image = button->AddComponent<engine::UiImage>();
    image->SetEnabled(false);
    const Case cases[] = {
        {"over a button", [&] { image->SetEnabled(true); }, [&] { image->SetEnabled(false); }},
        {"store popup open", [&] { storePopup->BasePopup::OnOpen({}, {}); },
         [&] { storePopup->BasePopup::OnClose({}); }},
        {"gift popup open", [&] { giftPopup->OnOpen(); }, [&] { giftPopup->OnClose(); }},
        {"another screen current", [&] { mainMenu->OnOpen(); }, [&] { gamePlay->OnOpen(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.arrange();
        engine.Frame();
        Press(RootPosition());
        EXPECT_FALSE(pen->isMousePressed);
        Release(RootPosition());
        c.undo();
        engine.RunSeconds(BasePopup::kBackgroundCloseSeconds + 0.05f);  // a popup closes
    }
    // Nothing left blocking: a press starts a path.
    Press(RootPosition());
    EXPECT_TRUE(pen->isMousePressed);
}

TEST_F(PathDrawingTest, LineSkinSetsTheColourAndAStoppedPenTipThatPlaysWhileDrawing) {
    auto data = engine::Resources::LoadAsset<LineData>("Lines/Line_Test");
    ASSERT_TRUE(data);
    pen->UpdateLineData(*data);
    EXPECT_EQ(line().startColor(), (engine::Color{1, 0, 0, 1}));
    ASSERT_TRUE(pen->fxLine);
    EXPECT_EQ(pen->fxLine->transform().parent(), &line().transform());
    EXPECT_FALSE(pen->fxLine->isPlaying());
    Press(RootPosition());
    Move({RootPosition().x + 1.0f, RootPosition().y});
    EXPECT_TRUE(pen->fxLine->isPlaying());
    EXPECT_NEAR(pen->fxLine->transform().position().x, RootPosition().x + 1.0f, 1e-3f);
    Release({RootPosition().x + 1.0f, RootPosition().y});
    EXPECT_FALSE(pen->fxLine->isPlaying());
    // A skin without an effect removes the old one.
    engine::Ref<engine::ParticleSystem> old = pen->fxLine;
    pen->UpdateLineData(LineData{});
    EXPECT_FALSE(old);
    EXPECT_FALSE(pen->fxLine);
}

}  // namespace
}  // namespace levelplaytest
