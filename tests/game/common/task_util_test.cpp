// TaskUtil: delayed calls on the tween manager's clock, and rounding.
#include "game/common/task_util.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/scene.h"
#include "engine/tween/tween_manager.h"
#include "tests/support/test_support.h"

namespace {

using engine::testing::EngineTest;

// Checks delayed calls, which wait in the tween manager and fire as engine frames pass, and
// decimal rounding, which needs no engine. The delay tests count or time the callbacks while
// running frames by hand. This component's flag shows whether a callback reached an object that
// may have been destroyed while the call was waiting.
struct Door : engine::Component {
    bool opened = false;
};

class TaskUtilDelayTest : public EngineTest {
protected:
    void SetUp() override { engine::TweenManager::Of(engine); }
};

TEST_F(TaskUtilDelayTest, ZeroDelayNeverRunsDuringTheCall) {
    int runs = 0;
    TaskUtil::Delay(0.0f, [&] { ++runs; });
    EXPECT_EQ(runs, 0);
    engine.Frame();
    EXPECT_EQ(runs, 1);
    engine.RunFrames(10);
    EXPECT_EQ(runs, 1);
}

TEST_F(TaskUtilDelayTest, RunsAfterTheDelayInGameTime) {
    int64_t firedAt = -1;
    engine.time().timeScale = 0.5f;
    // At half speed 2.5 s of game time take 5 s of frames, which is 300 at 60 per second. The
    // starting -1 makes a call that never fires fail.
    TaskUtil::Delay(2.5f, [&] { firedAt = engine.time().frameCount; });
    engine.RunFrames(400);
    EXPECT_EQ(firedAt, 300);
}

TEST_F(TaskUtilDelayTest, EmptyCallbackIsSkipped) {
    TaskUtil::Delay(0.1f, nullptr);
    engine.RunFrames(10);
    EXPECT_EQ(engine.GetSystem<engine::TweenManager>()->activeCount(), 0u);
}

TEST_F(TaskUtilDelayTest, CallbackChecksItsRefWhenTheObjectIsGone) {
    // Delayed calls are never cancelled: what they touch is held as a Ref
    // and checked when they fire.
    auto* door = Make("Door")->AddComponent<Door>();
    auto* kept = Make("Kept")->AddComponent<Door>();
    int fired = 0;
    auto open = [&fired](engine::Ref<Door> d) {
        return [&fired, d] {
            // Counts before checking the Ref, so the total of 2 proves that the destroyed door's
            // callback ran too.
            ++fired;
            if (d) d->opened = true;
        };
    };
    TaskUtil::Delay(0.5f, open(door));
    TaskUtil::Delay(0.5f, open(kept));
    // Ten frames are about 0.17 s, so the door goes while both calls are still waiting; the 30
    // after that pass the 0.5 s mark.
    engine.RunFrames(10);
    scene().Destroy(door->gameObject());
    engine.RunFrames(30);
    EXPECT_EQ(fired, 2);
    EXPECT_TRUE(kept->opened);
}

struct RoundCase {
    float value;
    int digits;
    float expected;
};

TEST(TaskUtilRoundTest, RoundsHalfToEvenOnlyOnExactTies) {
    // The ties separate this from rounding half away from zero, which would turn 2.5 into 3; 3.5
    // gives 4 either way. A negative digit count rounds left of the decimal point.
    const RoundCase cases[] = {
        {0.5625f, 2, 0.56f},  // not a tie: 56.25
        {0.565f, 2, 0.56f},   // 56.5 exactly in single precision: even neighbour
        {0.575f, 2, 0.58f},   // 57.5 exactly: even neighbour
        {2.5f, 0, 2.0f},         {3.5f, 0, 4.0f},   {-2.5f, 0, -2.0f},    {-3.5f, 0, -4.0f},
        {2.6f, 0, 3.0f},         {-2.6f, 0, -3.0f}, {-0.4f, 0, -0.0f},    {1.23456f, 3, 1.235f},
        {-1.23456f, 3, -1.235f}, {0.0f, 2, 0.0f},   {125.0f, -1, 120.0f},  // 12.5 at tens: even
                                                                           // neighbour 12
    };
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(TaskUtil::Round(c.value, c.digits), c.expected)
            << c.value << " at " << c.digits;
}

}  // namespace
