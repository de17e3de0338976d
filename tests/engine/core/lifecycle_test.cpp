// Lifecycle order of components: wake, enable, start, update, disable, destroy,
// including objects created and destroyed in the middle of a frame.
#include <gtest/gtest.h>

#include "tests/support/test_support.h"

namespace engine {
namespace {

using testing::EngineTest;
using testing::Recorder;
using Journal = std::vector<std::string>;

class LifecycleTest : public EngineTest {
protected:
    Journal journal;
    Recorder* Add(GameObject* o, const std::string& name) {
        return o->AddComponent<Recorder>(&journal, name);
    }
};

TEST_F(LifecycleTest, ActiveObjectWakesAtOnceAndStartsBeforeFirstUpdate) {
    GameObject* o = Make();
    Add(o, "A");
    EXPECT_EQ(journal, (Journal{"A.Awake", "A.OnEnable"}));
    engine.Frame();
    EXPECT_EQ(journal, (Journal{"A.Awake", "A.OnEnable", "A.Start", "A.Update", "A.LateUpdate"}));
}

TEST_F(LifecycleTest, InactiveObjectWakesOnFirstActivationOnly) {
    GameObject* o = Make("Sleeper", nullptr, /*active=*/false);
    Add(o, "A");
    engine.Frame();
    EXPECT_TRUE(journal.empty());
    o->SetActive(true);
    o->SetActive(false);
    o->SetActive(true);
    EXPECT_EQ(journal, (Journal{"A.Awake", "A.OnEnable", "A.OnDisable", "A.OnEnable"}));
}

TEST_F(LifecycleTest, DeactivatingParentDisablesWholeSubtree) {
    GameObject* parent = Make("P");
    GameObject* child = Make("C", &parent->transform());
    Add(parent, "P");
    Add(child, "C");
    engine.Frame();
    journal.clear();
    parent->SetActive(false);
    EXPECT_FALSE(child->activeInHierarchy());
    EXPECT_TRUE(child->activeSelf());
    engine.Frame();
    EXPECT_EQ(journal, (Journal{"P.OnDisable", "C.OnDisable"}));
}

TEST_F(LifecycleTest, ReparentingUnderInactiveParentDisables) {
    GameObject* hidden = Make("Hidden", nullptr, false);
    GameObject* o = Make("O");
    Add(o, "O");
    journal.clear();
    o->transform().SetParent(&hidden->transform());
    EXPECT_EQ(journal, (Journal{"O.OnDisable"}));
    EXPECT_FALSE(o->activeInHierarchy());
}

TEST_F(LifecycleTest, DisabledComponentStartsWhenFirstEnabled) {
    GameObject* o = Make();
    Recorder* r = Add(o, "A");
    r->SetEnabled(false);
    engine.RunFrames(2);
    EXPECT_EQ(journal, (Journal{"A.Awake", "A.OnEnable", "A.OnDisable"}));
    journal.clear();
    r->SetEnabled(true);
    engine.Frame();
    EXPECT_EQ(journal, (Journal{"A.OnEnable", "A.Start", "A.Update", "A.LateUpdate"}));
}

TEST_F(LifecycleTest, ObjectCreatedDuringUpdateWakesNowAndStartsNextFrame) {
    GameObject* spawner = Make("Spawner");
    Recorder* s = Add(spawner, "S");
    s->logFrames = false;
    bool spawned = false;
    s->onUpdate = [&](Recorder&) {
        if (spawned) return;
        spawned = true;
        Add(Make("New"), "N");
        journal.push_back("after-spawn");
    };
    engine.Frame();
    EXPECT_EQ(journal, (Journal{"S.Awake", "S.OnEnable", "S.Start", "N.Awake", "N.OnEnable",
                                "after-spawn"}));
    journal.clear();
    engine.Frame();
    EXPECT_EQ(journal, (Journal{"N.Start", "N.Update", "N.LateUpdate"}));
}

TEST_F(LifecycleTest, ComponentAddedDuringStartStartsInSameFrame) {
    GameObject* o = Make();
    Recorder* a = Add(o, "A");
    a->logFrames = false;
    a->onStart = [&](Recorder&) { Add(Make("B"), "B")->logFrames = false; };
    engine.Frame();
    EXPECT_EQ(journal,
              (Journal{"A.Awake", "A.OnEnable", "A.Start", "B.Awake", "B.OnEnable", "B.Start"}));
}

TEST_F(LifecycleTest, DeferredDestroyRunsAtFrameEndAndHandlesReadNullAfter) {
    GameObject* o = Make();
    Recorder* r = Add(o, "A");
    Ref<GameObject> ref(o);
    Ref<Recorder> compRef(r);
    engine.Frame();
    journal.clear();

    r->onUpdate = [&](Recorder& self) { self.scene().Destroy(self.gameObject()); };
    engine.Frame();
    // Still updated and late-updated this frame; destroyed at its end.
    EXPECT_EQ(journal, (Journal{"A.Update", "A.LateUpdate", "A.OnDisable", "A.OnDestroy"}));
    EXPECT_FALSE(ref);
    EXPECT_FALSE(compRef);
    EXPECT_EQ(scene().objectCount(), 0u);
}

TEST_F(LifecycleTest, DestroyImmediateFromOwnUpdateIsSafe) {
    GameObject* o = Make();
    Recorder* r = Add(o, "A");
    Recorder* b = Add(Make("B"), "B");
    engine.Frame();
    journal.clear();
    r->onUpdate = [](Recorder& self) { self.scene().DestroyImmediate(self.gameObject()); };
    (void)b;
    engine.Frame();
    EXPECT_EQ(journal,
              (Journal{"A.Update", "A.OnDisable", "A.OnDestroy", "B.Update", "B.LateUpdate"}));
}

TEST_F(LifecycleTest, DestroyingParentDestroysChildrenAndTheyGetNoMoreCalls) {
    GameObject* p = Make("P");
    GameObject* c = Make("C", &p->transform());
    Add(p, "P");
    Add(c, "C");
    Ref<GameObject> child(c);
    engine.Frame();
    journal.clear();
    scene().DestroyImmediate(p);
    EXPECT_FALSE(child);
    engine.Frame();
    EXPECT_EQ(journal, (Journal{"P.OnDisable", "C.OnDisable", "P.OnDestroy", "C.OnDestroy"}));
}

TEST_F(LifecycleTest, NeverWokenComponentGetsNoOnDestroy) {
    GameObject* o = Make("Sleeper", nullptr, false);
    Add(o, "A");
    scene().DestroyImmediate(o);
    EXPECT_TRUE(journal.empty());
}

TEST_F(LifecycleTest, DestroyingComponentAloneKeepsObject) {
    GameObject* o = Make();
    Recorder* a = Add(o, "A");
    Add(o, "B");
    engine.Frame();
    journal.clear();
    scene().Destroy(a);
    engine.Frame();
    EXPECT_EQ(journal, (Journal{"A.Update", "B.Update", "A.LateUpdate", "B.LateUpdate",
                                "A.OnDisable", "A.OnDestroy"}));
    EXPECT_EQ(o->components().size(), 1u);
    EXPECT_EQ(o->GetComponent<Recorder>(), o->components()[0]);
}

TEST_F(LifecycleTest, EngineShutdownDestroysEverything) {
    Journal local;
    {
        Engine e;
        e.scene().CreateObject("X")->AddComponent<Recorder>(&local, "X");
        e.Frame();
    }
    ASSERT_GE(local.size(), 2u);
    EXPECT_EQ(local[local.size() - 2], "X.OnDisable");
    EXPECT_EQ(local.back(), "X.OnDestroy");
}

}  // namespace
}  // namespace engine
