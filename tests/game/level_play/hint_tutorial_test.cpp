// Hint line, decorative line animator and tutorial hand timings.
#include <nlohmann/json.hpp>

#include "engine/core/scene.h"
#include "engine/render/sprite_renderer.h"
#include "game/level_play/hint.h"
#include "game/level_play/tutorial.h"
#include "tests/game/level_play/level_play_fixture.h"

namespace levelplaytest {
namespace {

class HintTutorialTest : public LevelPlayTest {
protected:
    /// Runs frames until `done` holds (at most `seconds`); the game time it took.
    float RunUntil(const std::function<bool()>& done, float seconds) {
        const double start = engine.time().time;
        while (!done() && engine.time().time - start < seconds) engine.Frame();
        return static_cast<float>(engine.time().time - start);
    }
};

TEST_F(HintTutorialTest, FortyPointHintDrawsEachSegmentInATenthOfASecondPlusAFrame) {
    Load(3);  // no automatic hint on level 3
    nlohmann::json positions = nlohmann::json::array();
    std::vector<Vec3> points;
    for (int i = 0; i < 40; ++i) {
        points.push_back({0.1f * static_cast<float>(i), 0.0f, 0.0f});
        positions.push_back({points.back().x, 0.0f, 0.0f});
    }
    const nlohmann::json json = {{"components",
                                  {{{"type", "LineRenderer"}, {"positions", positions}},
                                   {{"type", "Hint"}, {"animationDuration", 3.0}}}}};
    GameObject* object =
        engine::Resources::InstantiateFromJsonValue(json, "Hint40", &level()->transform());
    ASSERT_NE(object, nullptr);
    auto* line = object->GetComponent<engine::LineRenderer>();
    engine.Frame();  // the hint starts: captures and hides its line
    EXPECT_FALSE(line->enabled());

    object->GetComponent<Hint>()->ShowHint();
    EXPECT_TRUE(line->enabled());
    EXPECT_EQ(line->GetPosition(39), points[0]);  // the line grows from its first point
    // The divisor is capped at 30: 39 segments of 0.1 s, each at least one frame longer.
    const float t = RunUntil([&] { return line->GetPosition(39) == points[39]; }, 6.0f);
    EXPECT_NEAR(t, 38.0f * (0.1f + kFrame) + 0.1f, 3.0f * kFrame);
}

TEST_F(HintTutorialTest, HidingTheHintEndsTheDrawing) {
    Load(1);
    engine.RunSeconds(0.6f);  // the automatic hint has started
    auto* line = Find("Hint")->GetComponent<engine::LineRenderer>();
    const Vec3 tip = line->GetPosition(39);
    level()->HideHint();
    engine.RunSeconds(1.0f);
    Find("Hint")->SetActive(true);
    EXPECT_EQ(line->GetPosition(39), tip);
}

TEST_F(HintTutorialTest, AHintWithFewerThanTwoPointsShowsAtOnce) {
    Load(3);
    GameObject* object = Make("Dot", &level()->transform());
    auto* line = object->AddComponent<engine::LineRenderer>();
    line->SetPositions(std::vector<Vec3>{{1, 1, 0}});
    Hint* hint = object->AddComponent<Hint>();
    engine.Frame();
    hint->ShowHint();
    EXPECT_TRUE(line->enabled());
    EXPECT_EQ(line->GetPosition(0), (Vec3{1, 1, 0}));
}

TEST_F(HintTutorialTest, ShowHintFromTheButtonHidesTheButton) {
    Load(3);
    gamePlay->OnClickHint();
    EXPECT_FALSE(gamePlay->btnHint->activeSelf());
}

TEST_F(HintTutorialTest, TutorialCycleOfTwentyPositionsRepeatsEveryThreeAndAHalfSeconds) {
    Load(11);
    EXPECT_FALSE(gamePlay->btnHint->activeSelf());  // a tutorial level never shows it
    Tutorial* tutorial = level()->tutorial.get();
    ASSERT_NE(tutorial, nullptr);
    // The first cycle starts 0.25 s after the level; press 1 s, trace 1 s, fade 0.25 s.
    const float first = RunUntil([&] { return tutorial->completeCycle; }, 4.0f);
    EXPECT_NEAR(first, 0.25f + 2.25f, 3.0f * kFrame);
    // The next cycle starts 1.25 s later and completes at the same point of its own cycle.
    const float wait = RunUntil([&] { return !tutorial->completeCycle; }, 4.0f);
    const float next = wait + RunUntil([&] { return tutorial->completeCycle; }, 5.0f);
    EXPECT_NEAR(next, 3.5f, 3.0f * kFrame);
}

TEST_F(HintTutorialTest, PressingHidesTheHandAndRunningHidesTheTutorial) {
    Load(11);
    engine.RunSeconds(0.5f);
    GameObject* tutorialObject = level()->tutorial->gameObject();
    GameObject* hand = Find("Tutorial/Hand");
    Press(RootPosition());
    EXPECT_FALSE(hand->activeSelf());
    EXPECT_TRUE(tutorialObject->activeSelf());
    Move({RootPosition().x, RootPosition().y - 1.0f});
    Release({RootPosition().x, RootPosition().y - 1.0f});
    EXPECT_FALSE(tutorialObject->activeSelf());
}

TEST_F(HintTutorialTest, LineAnimatorRestartsFromTheFirstPointWithOneTaskAtATime) {
    GameObject* object = Make("Deco");
    auto* line = object->AddComponent<engine::LineRenderer>();
    std::vector<Vec3> points{{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {4, 0, 0}};
    line->SetPositions(points);
    auto* animator = object->AddComponent<LineAnimator>();
    engine.Frame();
    // The first cycle is only the pause (nothing was captured when it began).
    EXPECT_EQ(line->GetPosition(4), points[4]);
    engine.RunSeconds(1.1f);
    EXPECT_LT(line->GetPosition(4).x, 4.0f);  // the second cycle draws from the first point
    animator->SetEnabled(false);
    animator->SetEnabled(true);
    EXPECT_EQ(engine.tasks().count(), 1u);
    engine.RunSeconds(0.1f);
    EXPECT_LT(line->GetPosition(1).x, 1.0f);
}

}  // namespace
}  // namespace levelplaytest
