// Lifecycle order of components: wake, enable, start, update, disable, destroy,
// across a tree of objects, including objects created and destroyed in the
// middle of a frame.
#include <gtest/gtest.h>

#include <algorithm>

#include "tests/support/test_support.h"

namespace engine {
namespace {

using testing::EngineTest;
using testing::Recorder;
using Journal = std::vector<std::string>;

// All recorders of a test write to one journal, so the order between different components shows as
// the order of its entries. Tests clear it after their setup to compare only the step they are
// about.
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
    // Awake and OnEnable come from within AddComponent, before any frame has run; Start waits for
    // the frame.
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
    // Going off and on again shows that Awake belongs to the first activation alone, while
    // OnEnable comes with each.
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
    // OnDisable is sent from inside this call, parent first. The child keeps its own active flag
    // and is off only through its parent, and the frame below adds no entries for either.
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
    // The object's own flag does not change here; the new parent's state alone turns it off, at
    // once.
    o->transform().SetParent(&hidden->transform());
    EXPECT_EQ(journal, (Journal{"O.OnDisable"}));
    EXPECT_FALSE(o->activeInHierarchy());
}

TEST_F(LifecycleTest, DisabledComponentStartsWhenFirstEnabled) {
    GameObject* o = Make();
    Recorder* r = Add(o, "A");
    // Switched off before any frame has run, so Start is still owed. It is held back over both
    // frames and comes in the first frame after the component is enabled.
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
    // Keeps the spawner's own Update and LateUpdate out of the journal; its Awake, OnEnable and
    // Start are still noted.
    s->logFrames = false;
    bool spawned = false;
    s->onUpdate = [&](Recorder&) {
        // The callback runs every frame; without this guard the second frame would make another N
        // and add its entries.
        if (spawned) return;
        spawned = true;
        Add(Make("New"), "N");
        // Placed after N.Awake and N.OnEnable in the journal, this entry proves that both ran
        // before AddComponent returned.
        journal.push_back("after-spawn");
    };
    engine.Frame();
    EXPECT_EQ(journal, (Journal{"S.Awake", "S.OnEnable", "S.Start", "N.Awake", "N.OnEnable",
                                "after-spawn"}));
    journal.clear();
    engine.Frame();
    EXPECT_EQ(journal, (Journal{"N.Start", "N.Update", "N.LateUpdate"}));
}

// Makes one object with a Recorder "N" the first time the chosen phase runs,
// and notes the frames it was made and started in.
class Spawner : public Component {
public:
    // The callback in which the object is made; the other three callbacks do nothing.
    enum class Phase { FixedUpdate, Start, Update, LateUpdate };
    explicit Spawner(Phase phase) : phase_(phase) {}
    void FixedUpdate() override { SpawnIn(Phase::FixedUpdate); }
    void Start() override { SpawnIn(Phase::Start); }
    void Update() override { SpawnIn(Phase::Update); }
    void LateUpdate() override { SpawnIn(Phase::LateUpdate); }

    // Stays -1 until the object is made, and so also serves as the check that it is made only
    // once.
    int64_t madeInFrame = -1;
    int64_t startedInFrame = -1;

private:
    // Each callback passes its own phase, and only the one chosen at construction gets past the
    // first line.
    void SpawnIn(Phase phase) {
        if (phase != phase_ || madeInFrame >= 0) return;
        madeInFrame = time().frameCount;
        Recorder* made = scene().CreateObject("New")->AddComponent<Recorder>(&journal_, "N");
        // Set after AddComponent has returned, which is early enough only because Start never runs
        // inside AddComponent. If it did, startedInFrame would stay -1.
        made->onStart = [this](Recorder& r) { startedInFrame = r.time().frameCount; };
    }
    Phase phase_;
    std::vector<std::string> journal_;
};

// Components that do something in one phase only: the frame skips them in
// the others, and must still call each in its own phase, in start order,
// every frame, also after it was switched off and on again.
class Noting : public Component {
public:
    Noting(Journal* journal, std::string name) : journal_(journal), name_(std::move(name)) {}

protected:
    void Note(const char* phase) { journal_->push_back(name_ + "." + phase); }

private:
    Journal* journal_;
    std::string name_;
};
struct FixedOnly : Noting {
    using Noting::Noting;
    void FixedUpdate() override { Note("FixedUpdate"); }
};
struct UpdateOnly : Noting {
    using Noting::Noting;
    void Update() override { Note("Update"); }
};
struct LateOnly : Noting {
    using Noting::Noting;
    void LateUpdate() override { Note("LateUpdate"); }
};

// The components are added in the order L, U, F, V, which differs from the phase order. Phases
// must decide first, so F leads and L comes last, and the order of adding only settles U before V.
TEST_F(LifecycleTest, EachPhaseCallsTheComponentsThatActInItEveryFrameInStartOrder) {
    GameObject* o = Make();
    auto* late = o->AddComponent<LateOnly>(&journal, "L");
    auto* update = o->AddComponent<UpdateOnly>(&journal, "U");
    o->AddComponent<FixedOnly>(&journal, "F");
    o->AddComponent<UpdateOnly>(&journal, "V");
    engine.Frame();  // starts them (the fixed step of this frame ran before)
    journal.clear();
    // One settled frame, in which all four components have started and are enabled.
    const Journal frame{"F.FixedUpdate", "U.Update", "V.Update", "L.LateUpdate"};
    // Expects the journal to hold that frame the given number of times and nothing else, then
    // empties it for the next stage.
    auto expectFrames = [&](int frames) {
        Journal expected;
        for (int i = 0; i < frames; ++i)
            expected.insert(expected.end(), frame.begin(), frame.end());
        EXPECT_EQ(journal, expected);
        journal.clear();
    };
    engine.RunFrames(3);
    expectFrames(3);
    update->SetEnabled(false);
    late->SetEnabled(false);
    engine.Frame();
    EXPECT_EQ(journal, (Journal{"F.FixedUpdate", "V.Update"}));
    journal.clear();
    // U has to come back in its old place ahead of V. Putting it at the end of the update order
    // would give V.Update before U.Update and fail the check below.
    update->SetEnabled(true);
    late->SetEnabled(true);
    engine.RunFrames(2);
    expectFrames(2);
}

TEST_F(LifecycleTest, ComponentsMadeBeforeTheStartPhaseEndsStartThisFrame) {
    struct Case {
        const char* name;
        Spawner::Phase phase;
        int framesLater;  // 0: starts in the frame it was made in
    };
    const Case cases[] = {
        {"fixed update (before the start phase)", Spawner::Phase::FixedUpdate, 0},
        {"another component's Start", Spawner::Phase::Start, 0},
        {"update (after the start phase)", Spawner::Phase::Update, 1},
        {"late update", Spawner::Phase::LateUpdate, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Spawner* spawner = Make("Spawner")->AddComponent<Spawner>(c.phase);
        // Three frames cover the slowest cases. A spawner starts after the fixed step of its first
        // frame, so its FixedUpdate first runs in the second; an object made in Update of the
        // first frame also starts in the second.
        engine.RunFrames(3);
        // Had nothing been made, both numbers would be -1 and their difference 0, which would pass
        // for the cases that expect 0.
        ASSERT_GE(spawner->madeInFrame, 0);
        EXPECT_EQ(spawner->startedInFrame - spawner->madeInFrame, c.framesLater);
        scene().DestroyAll();
    }
}

TEST_F(LifecycleTest, ActivatingATreeWakesEachObjectBeforeItsChildrenInAttachOrder) {
    GameObject* root = Make("Root", nullptr, false);
    GameObject* first = Make("First", &root->transform());
    GameObject* grandchild = Make("Grandchild", &first->transform());
    GameObject* second = Make("Second", &root->transform());
    // The root is inactive, so adding these components wakes none of them and the journal is still
    // empty when the root is activated.
    for (auto [object, name] : {std::pair{root, "R1"}, std::pair{root, "R2"}, std::pair{first, "F"},
                                std::pair{grandchild, "G"}, std::pair{second, "S"}})
        Add(object, name)->logFrames = false;
    root->SetActive(true);
    // Each component wakes and enables before the next one; an object's
    // components before its children's, depth first.
    EXPECT_EQ(journal, (Journal{"R1.Awake", "R1.OnEnable", "R2.Awake", "R2.OnEnable", "F.Awake",
                                "F.OnEnable", "G.Awake", "G.OnEnable", "S.Awake", "S.OnEnable"}));
    journal.clear();
    engine.Frame();
    EXPECT_EQ(journal, (Journal{"R1.Start", "R2.Start", "F.Start", "G.Start", "S.Start"}));
    journal.clear();
    // Disabling walks the tree in the same order as waking, parents first, not in reverse.
    root->SetActive(false);
    EXPECT_EQ(journal, (Journal{"R1.OnDisable", "R2.OnDisable", "F.OnDisable", "G.OnDisable",
                                "S.OnDisable"}));
}

TEST_F(LifecycleTest, DestroyingATreeDisablesItAllThenDestroysParentsFirst) {
    GameObject* root = Make("Root");
    GameObject* child = Make("Child", &root->transform());
    GameObject* asleep = Make("Asleep", &root->transform(), false);
    Add(root, "R")->logFrames = false;
    Add(child, "C")->logFrames = false;
    Add(asleep, "Z");
    engine.Frame();
    journal.clear();
    // The whole tree is disabled before the first OnDestroy, so C.OnDisable comes ahead of
    // R.OnDestroy.
    scene().Destroy(root);
    engine.Frame();
    // The object that never woke gets neither OnDisable nor OnDestroy.
    EXPECT_EQ(journal, (Journal{"R.OnDisable", "C.OnDisable", "R.OnDestroy", "C.OnDestroy"}));
}

TEST_F(LifecycleTest, ComponentAddedDuringStartStartsInSameFrame) {
    GameObject* o = Make();
    Recorder* a = Add(o, "A");
    a->logFrames = false;
    // B is added while the start phase is running, and the phase must pick it up before it ends
    // instead of leaving it for the next frame.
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

    // Destroy from inside Update only queues the object, so its LateUpdate still follows in this
    // frame.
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
    // B comes after A in the update order and shows that the walk goes on correctly when A is
    // removed in the middle of it.
    Recorder* b = Add(Make("B"), "B");
    engine.Frame();
    journal.clear();
    // Unlike the queued Destroy, this sends OnDisable and OnDestroy before A's Update has
    // returned, and A gets no LateUpdate.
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
    // The child goes in the same call as its parent, so its handle is null before the next frame
    // runs.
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
    // Queued between frames, the component still gets a full frame of calls and is destroyed at
    // the end of it.
    scene().Destroy(a);
    engine.Frame();
    EXPECT_EQ(journal, (Journal{"A.Update", "B.Update", "A.LateUpdate", "B.LateUpdate",
                                "A.OnDisable", "A.OnDestroy"}));
    EXPECT_EQ(o->components().size(), 1u);
    // A was the first Recorder on the object, so the lookup has to move on to B, the one that is
    // left.
    EXPECT_EQ(o->GetComponent<Recorder>(), o->components()[0]);
}

TEST_F(LifecycleTest, EngineShutdownDestroysEverything) {
    // Declared outside the block so that it outlives the engine, whose destructor causes the last
    // two entries.
    Journal local;
    {
        Engine e;
        e.scene().CreateObject("X")->AddComponent<Recorder>(&local, "X");
        e.Frame();
    }
    // Stops the test here if the journal is too short, as size() - 2 is unsigned and would wrap
    // round to a huge index.
    ASSERT_GE(local.size(), 2u);
    EXPECT_EQ(local[local.size() - 2], "X.OnDisable");
    EXPECT_EQ(local.back(), "X.OnDestroy");
}

}  // namespace
}  // namespace engine
