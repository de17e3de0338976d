// Weak handles: every kind of reference that outlives a call reads null once
// its object has been destroyed.
#include <gtest/gtest.h>

#include <functional>

#include "tests/support/test_support.h"

namespace engine {
namespace {

using testing::EngineTest;

// The default of 7 lets a test tell a read through a live handle from the -1 that Holder notes for
// a null one.
struct Marker : Component {
    int value = 7;
};

// Samples its handle on every Update. Since seen is -1 both before the first Update and after a
// null read, a test has to see 7 first for a later -1 to mean anything.
struct Holder : Component {
    Ref<Marker> marker;
    std::function<void()> later;
    int seen = -1;
    void Update() override {
        seen = marker ? marker->value : -1;
        if (later) later();
    }
};

TEST_F(EngineTest, FieldHandleReadsNullAfterTargetDestroyed) {
    GameObject* a = Make("A");
    auto* marker = a->AddComponent<Marker>();
    auto* holder = Make("B")->AddComponent<Holder>();
    holder->marker = marker;
    engine.Frame();
    EXPECT_EQ(holder->seen, 7);
    scene().Destroy(a);
    // Destroy only queues the object, so Holder still reads 7 during this frame. The next frame is
    // the first whose Update finds the handle null and writes -1.
    engine.Frame();  // destroyed at the end of this frame
    engine.Frame();
    EXPECT_EQ(holder->seen, -1);
    EXPECT_EQ(holder->marker.get(), nullptr);
}

TEST_F(EngineTest, LambdaCaptureOfRefDoesNothingAfterDestroy) {
    GameObject* a = Make("A");
    Ref<Marker> marker(a->AddComponent<Marker>());
    int calls = 0;
    auto* holder = Make("B")->AddComponent<Holder>();
    // The handle is captured by value in place of a raw pointer, so each call checks again whether
    // the marker still exists.
    holder->later = [marker, &calls] {
        if (Marker* m = marker.get()) {
            m->value++;
            ++calls;
        }
    };
    engine.Frame();
    EXPECT_EQ(calls, 1);
    scene().DestroyImmediate(a);
    engine.RunFrames(3);
    EXPECT_EQ(calls, 1);
}

TEST_F(EngineTest, HandleToDerivedConvertsToBaseAndCasts) {
    auto* marker = Make()->AddComponent<Marker>();
    Ref<Marker> m(marker);
    Ref<Component> base = m;
    EXPECT_EQ(base.get(), marker);
    EXPECT_EQ(RefCast<Marker>(base).get(), marker);
    // A cast to a type the object does not have gives null, though the handle itself is still
    // live.
    EXPECT_EQ(RefCast<Holder>(base).get(), nullptr);
    scene().DestroyImmediate(marker->gameObject());
    EXPECT_FALSE(base);
    EXPECT_FALSE(RefCast<Marker>(base));
}

TEST_F(EngineTest, FindSkipsInactiveAndDestroyedObjects) {
    GameObject* root = Make("Root");
    GameObject* child = Make("Child", &root->transform());
    child->SetTag("Player");
    EXPECT_EQ(scene().Find("Root/Child"), child);
    EXPECT_EQ(scene().FindWithTag("Player"), child);
    child->SetActive(false);
    EXPECT_EQ(scene().Find("Child"), nullptr);
    // The lookup through the parent's transform still finds the inactive child, which the
    // scene-wide Find above skips.
    EXPECT_EQ(root->transform().Find("Child"), &child->transform());
    scene().DestroyImmediate(child);
    EXPECT_EQ(root->transform().Find("Child"), nullptr);
    EXPECT_EQ(root->transform().childCount(), 0);
}

// GetComponent remembers what it found per type; the answer must still
// follow every add and destroy, including a type asked for before any exists
// and an interface reached by cross-cast.
struct Pokeable {
    virtual ~Pokeable() = default;
};
// Pokeable is no Component, so only the real type of the object links the two. Its base part may
// sit at another address, hence the static_cast in the expected value below.
struct PokeMarker : Marker, Pokeable {};

TEST_F(EngineTest, GetComponentFollowsAddsAndDestroysOfItsType) {
    GameObject* o = Make("O");
    // Asking now makes "none" the remembered answer for both types, which the adds below have to
    // replace.
    EXPECT_EQ(o->GetComponent<Marker>(), nullptr);
    EXPECT_EQ(o->GetComponent<Pokeable>(), nullptr);
    o->AddComponent<Holder>();
    auto* first = o->AddComponent<Marker>();
    auto* second = o->AddComponent<PokeMarker>();
    EXPECT_EQ(o->GetComponent<Marker>(), first);
    EXPECT_EQ(o->GetComponent<Pokeable>(), static_cast<Pokeable*>(second));

    // With the first match gone the answer must move on to second, which counts because PokeMarker
    // derives from Marker.
    scene().DestroyImmediate(first);
    EXPECT_EQ(o->GetComponent<Marker>(), second);
    scene().Destroy(second);
    engine.Frame();
    EXPECT_EQ(o->GetComponent<Marker>(), nullptr);
    EXPECT_EQ(o->GetComponent<Pokeable>(), nullptr);
    auto* third = o->AddComponent<Marker>();
    EXPECT_EQ(o->GetComponent<Marker>(), third);
    EXPECT_NE(o->GetComponent<Holder>(), nullptr);
}

}  // namespace
}  // namespace engine
