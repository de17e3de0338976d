// Timed tasks: waits, nesting, stopping, and ending with their owner.
#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "tests/support/test_support.h"

namespace engine {
namespace {

using testing::EngineTest;
using Journal = std::vector<std::string>;

// Runs coroutine tasks on one component and compares the notes they leave with the exact order
// expected after a number of frames. SetUp builds the runner and points it at the fixture's
// journal; a test then starts a task, advances the engine by hand and reads the journal or the
// task count. Several notes carry the frame number, so a wait that ends one frame early or late
// changes the text and fails the comparison.
struct Runner : Component {
    // Borrowed from the fixture and dereferenced by Note without a check, so it must be set before
    // a task writes its first note.
    Journal* journal = nullptr;
    void Note(std::string s) { journal->push_back(std::move(s)); }

    Task WaitFrames(int n) {
        for (int i = 0; i < n; ++i) {
            co_await NextFrame{};
            Note("frame " + std::to_string(time().frameCount));
        }
    }
    // The text is taken by value because it is used after the wait, when a temporary string made
    // for the call is gone.
    Task WaitThenNote(float seconds, std::string what) {
        co_await WaitSeconds{seconds};
        Note(what + " at " + std::to_string(time().frameCount));
    }
    Task Outer() {
        Note("outer begin");
        co_await Inner();
        Note("outer end");
    }
    Task Inner() {
        Note("inner begin");
        co_await NextFrame{};
        Note("inner end");
    }
};

class TaskTest : public EngineTest {
protected:
    Journal journal;
    Runner* runner = nullptr;
    void SetUp() override {
        runner = Make("Runner")->AddComponent<Runner>();
        runner->journal = &journal;
    }
};

TEST_F(TaskTest, RunsToFirstWaitAtOnceThenOncePerFrame) {
    runner->StartTask(runner->WaitFrames(3));
    EXPECT_TRUE(journal.empty());
    // Three frames give the three notes; the fourth would catch one too many.
    engine.RunFrames(4);
    EXPECT_EQ(journal, (Journal{"frame 1", "frame 2", "frame 3"}));
    EXPECT_EQ(engine.tasks().count(), 0u);
}

TEST_F(TaskTest, WaitSecondsCountsGameTimeWithTimeScale) {
    runner->StartTask(runner->WaitThenNote(0.5f, "half"));
    // Set after the task has started and still applied to it: 0.5 s at half speed takes 1 s, which
    // is 60 frames of 1/60 s.
    engine.time().timeScale = 0.5f;
    engine.RunFrames(59);
    EXPECT_TRUE(journal.empty());
    engine.Frame();
    EXPECT_EQ(journal, (Journal{"half at 60"}));
}

TEST_F(TaskTest, WaitUntilChecksEachFrameStartingNextFrame) {
    bool flag = true;
    // The lambda captures nothing, because the closure dies with this statement while the
    // coroutine lives on. Parameters are copied into the coroutine frame; captures are not.
    runner->StartTask([](Runner* r, bool* f) -> Task {
        co_await WaitUntil([f] { return *f; });
        r->Note("condition met");
    }(runner, &flag));
    // The flag is true from the beginning, so an empty journal shows that starting the task does
    // not test the condition.
    EXPECT_TRUE(journal.empty());
    engine.Frame();
    EXPECT_EQ(journal, (Journal{"condition met"}));
}

TEST_F(TaskTest, NestedTaskRunsInlineAndResumesParent) {
    runner->StartTask(runner->Outer());
    EXPECT_EQ(journal, (Journal{"outer begin", "inner begin"}));
    engine.Frame();
    // One frame finishes both tasks: the end of the inner one resumes the outer one at once, not a
    // frame later.
    EXPECT_EQ(journal, (Journal{"outer begin", "inner begin", "inner end", "outer end"}));
}

TEST_F(TaskTest, StopByHandleAndStopAll) {
    TaskHandle a = runner->StartTask(runner->WaitFrames(5));
    runner->StartTask(runner->WaitThenNote(0.1f, "b"));
    engine.Frame();
    runner->StopTask(a);
    EXPECT_FALSE(engine.tasks().IsRunning(a));
    // This ends at frame 4, before the 0.1 s wait of "b" is over at frame 6, so "b" is still
    // pending when StopAllTasks runs.
    engine.RunFrames(3);
    EXPECT_EQ(journal, (Journal{"frame 1"}));
    runner->StartTask(runner->WaitFrames(5));
    runner->StopAllTasks();
    engine.RunFrames(10);
    EXPECT_EQ(journal, (Journal{"frame 1"}));
}

TEST_F(TaskTest, TaskStoppingItselfEndsAtItsNextWait) {
    runner->StartTask([](Runner* r) -> Task {
        // A coroutine can be destroyed only while it is suspended, so a stop asked for from its
        // own body takes effect at the next co_await.
        r->StopAllTasks();
        r->Note("still running until the wait");
        co_await NextFrame{};
        r->Note("never");
    }(runner));
    engine.RunFrames(2);
    EXPECT_EQ(journal, (Journal{"still running until the wait"}));
}

TEST_F(TaskTest, DeactivatingOwnerEndsTasksButDisablingDoesNot) {
    runner->StartTask(runner->WaitFrames(10));
    engine.Frame();
    runner->SetEnabled(false);
    engine.Frame();
    // The second note was written while the component was disabled.
    EXPECT_EQ(journal.size(), 2u);
    runner->SetEnabled(true);
    runner->gameObject()->SetActive(false);
    // Switched back on with no frame in between: the task ended at the deactivation and does not
    // come back.
    runner->gameObject()->SetActive(true);
    engine.RunFrames(3);
    EXPECT_EQ(journal.size(), 2u);
    EXPECT_EQ(engine.tasks().count(), 0u);
}

TEST_F(TaskTest, DestroyingOwnerEndsTasksAndRunsLocalDestructors) {
    struct Guard {
        int* n;
        ~Guard() { ++*n; }
    };
    int destroyed = 0;
    runner->StartTask([](int* n) -> Task {
        Guard g{n};
        // Far longer than the test, so the guard's destructor can run only because the coroutine
        // frame is destroyed, not because the body reached its end.
        co_await WaitSeconds{100.0f};
    }(&destroyed));
    scene().Destroy(runner->gameObject());
    engine.Frame();
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(engine.tasks().count(), 0u);
}

TEST_F(TaskTest, TaskHoldingRefToAnotherObjectSeesItGone) {
    GameObject* other = Make("Other");
    Ref<GameObject> ref(other);
    runner->StartTask([](Runner* r, Ref<GameObject> target) -> Task {
        co_await NextFrame{};
        r->Note(target ? "alive" : "gone");
        co_await NextFrame{};
        r->Note(target ? "alive" : "gone");
    }(runner, ref));
    engine.Frame();
    // Happens while the task is suspended. The runner owns the task and is still alive, so the
    // task goes on and learns of the loss through its Ref.
    scene().DestroyImmediate(other);
    engine.Frame();
    EXPECT_EQ(journal, (Journal{"alive", "gone"}));
}

TEST_F(TaskTest, InactiveOwnerCannotStartTasks) {
    log::Capture capture;
    runner->gameObject()->SetActive(false);
    TaskHandle h = runner->StartTask(runner->WaitFrames(1));
    EXPECT_FALSE(h);
    EXPECT_TRUE(capture.ContainsFragment(log::Level::Warning, "inactive"));
}

TEST_F(TaskTest, ThrowingTaskIsStoppedAndLogged) {
    log::Capture capture;
    runner->StartTask([](Runner* r) -> Task {
        co_await NextFrame{};
        r->Note("before throw");
        // Thrown after a wait, so the exception leaves the body during a frame of the engine and
        // not inside StartTask.
        throw std::runtime_error("boom");
    }(runner));
    engine.RunFrames(2);
    EXPECT_EQ(journal, (Journal{"before throw"}));
    EXPECT_TRUE(capture.ContainsFragment(log::Level::Error, "boom"));
    EXPECT_EQ(engine.tasks().count(), 0u);
}

}  // namespace
}  // namespace engine
