/*
 * Checks how transforms combine local values through a parent chain into world values, and that
 * cached world values follow each change. The first tests compare hand-worked positions and angles
 * for rotated, scaled and mirrored parents, then cover re-parenting, cycles, sibling order and
 * versions. The cache tests share one fixture tree: they read its values to fill the caches,
 * change something, and compare the result with a twin tree built from the same local values. One
 * runs a table of named changes and also compares versions; the other applies random changes from
 * a fixed seed.
 */
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "tests/support/test_support.h"

namespace engine {
namespace {

using testing::EngineTest;

// Compares each axis on its own with an absolute tolerance of 1e-4, which absorbs the rounding of
// sines and cosines. The cache tests compare exactly instead.
void ExpectNear(Vec3 a, Vec3 b) {
    EXPECT_NEAR(a.x, b.x, 1e-4f);
    EXPECT_NEAR(a.y, b.y, 1e-4f);
    EXPECT_NEAR(a.z, b.z, 1e-4f);
}

TEST_F(EngineTest, ChildWorldPositionFollowsRotatedScaledParent) {
    GameObject* p = Make("P");
    GameObject* c = Make("C", &p->transform());
    p->transform().SetLocalPosition({10, 0, 0});
    p->transform().SetLocalRotation(90);
    p->transform().SetLocalScale({2, 2, 1});
    c->transform().SetLocalPosition({1, 0, 0});
    // Scale applies first, then rotation, then translation: (1, 0) doubles to (2, 0), turns by 90
    // degrees to (0, 2), and moves by (10, 0) to (10, 2).
    ExpectNear(c->transform().position(), {10, 2, 0});
    EXPECT_NEAR(c->transform().rotation(), 90, 1e-4f);

    // Setting a world position has to be converted through the parent's rotation and scale into a
    // local one, so reading it back tests both directions.
    c->transform().SetPosition({0, 0, 0});
    ExpectNear(c->transform().position(), {0, 0, 0});
    ExpectNear(c->transform().InverseTransformPoint(c->transform().position()), {0, 0, 0});
}

TEST_F(EngineTest, MirroredParentFlipsChildSideAndRotation) {
    GameObject* p = Make("P");
    GameObject* c = Make("C", &p->transform());
    p->transform().SetLocalScale({-1, 1, 1});
    c->transform().SetLocalPosition({3, 1, 0});
    c->transform().SetLocalRotation(30);
    // The parent's x scale of -1 turns (3, 1) into (-3, 1) and reverses the sense of rotation, so
    // a local 30 degrees reads as -30 in the world.
    ExpectNear(c->transform().position(), {-3, 1, 0});
    EXPECT_NEAR(c->transform().rotation(), -30, 1e-4f);
    // The setter has to account for the mirror as well: copying 45 into the local angle would read
    // back as -45.
    c->transform().SetRotation(45);
    EXPECT_NEAR(c->transform().rotation(), 45, 1e-4f);
}

TEST_F(EngineTest, SetParentKeepsWorldPoseOrLocalValues) {
    GameObject* p = Make("P");
    p->transform().SetLocalPosition({5, 5, 0});
    p->transform().SetLocalRotation(45);
    GameObject* a = Make("A");
    a->transform().SetLocalPosition({1, 2, 0});
    // The second argument chooses what survives the move: true keeps the world pose, so the local
    // values are recomputed, while false keeps the local values and lets the world pose change.
    a->transform().SetParent(&p->transform(), true);
    ExpectNear(a->transform().position(), {1, 2, 0});
    EXPECT_NEAR(a->transform().rotation(), 0, 1e-4f);

    GameObject* b = Make("B");
    b->transform().SetLocalPosition({1, 0, 0});
    b->transform().SetParent(&p->transform(), false);
    ExpectNear(b->transform().localPosition(), {1, 0, 0});
}

TEST_F(EngineTest, SetParentRefusesCycles) {
    GameObject* a = Make("A");
    GameObject* b = Make("B", &a->transform());
#ifdef NDEBUG
    // The cycle is attempted only when NDEBUG is defined. B is already under A, so the call must
    // leave A at the root.
    a->transform().SetParent(&b->transform());
    EXPECT_EQ(a->transform().parent(), nullptr);
#else
    // Without NDEBUG the refused call is not made, and the test confirms just the ancestry that
    // would make it a cycle.
    EXPECT_TRUE(b->transform().IsChildOf(&a->transform()));
#endif
}

// Leaving a parent keeps the order of the children that stay, wherever the
// one that leaves sat (the search for it runs from the end).
TEST_F(EngineTest, AChildThatLeavesKeepsItsSiblingsInOrder) {
    for (int leaving = 0; leaving < 4; ++leaving) {
        SCOPED_TRACE(leaving);
        GameObject* p = Make("P");
        std::vector<GameObject*> kids;
        for (const char* name : {"A", "B", "C", "D"}) kids.push_back(Make(name, &p->transform()));
        // Each round moves out a different position, covering first, middle and last. With leaving
        // = 1, B goes and the order must read "ACD".
        kids[static_cast<size_t>(leaving)]->transform().SetParent(nullptr);
        std::string order;
        for (Transform* t : p->transform().children()) order += t->gameObject()->name();
        std::string expected = "ABCD";
        expected.erase(static_cast<size_t>(leaving), 1);
        EXPECT_EQ(order, expected);
        scene().DestroyImmediate(p);
        // The child that left is no longer under the destroyed parent, so it needs destroying
        // separately before the next round.
        for (GameObject* kid : kids)
            if (kid->IsAlive()) scene().DestroyImmediate(kid);
    }
}

TEST_F(EngineTest, VersionChangesWhenAncestorMoves) {
    GameObject* p = Make("P");
    GameObject* c = Make("C", &p->transform());
    unsigned v = c->transform().version();
    p->transform().SetLocalPosition({1, 0, 0});
    // Only a difference is required, not an increase or a particular step. The child itself was
    // not written to, so the change must come from its ancestor.
    EXPECT_NE(c->transform().version(), v);
}

// --- World values read from the cache ---

// A small tree (A > B > {C, E}, and a second root D) whose world values are
// read before and after a change and compared, exactly, with a twin tree
// built afresh from the same local values: a cached value that missed a
// change shows up as a difference.
class TransformCacheTest : public EngineTest {
protected:
    // Runs again for each case of the table test, so it must reassign all five pointers. Rotation
    // above uneven scale, and mirrored E and D, make stale or wrongly combined values show up in
    // more than the position.
    void SetUp() override {
        a = Make("A");
        b = Make("B", &a->transform());
        c = Make("C", &b->transform());
        e = Make("E", &b->transform());
        d = Make("D");
        a->transform().SetLocalPosition({2, 1, 0});
        a->transform().SetLocalRotation(20);
        b->transform().SetLocalPosition({1, -1, 0.5f});
        b->transform().SetLocalScale({1.5f, 0.5f, 1});
        c->transform().SetLocalPosition({0.25f, 3, 0});
        c->transform().SetLocalRotation(-35);
        e->transform().SetLocalScale({-1, 1, 1});
        d->transform().SetLocalPosition({-4, 0, 0});
        d->transform().SetLocalScale({1, -2, 1});
    }

    // Destroyed nodes stay in the list, so callers that may follow a destruction check IsAlive
    // first.
    std::vector<GameObject*> Nodes() const { return {a, b, c, d, e}; }

    // Reads every cached value of every live node.
    void ReadAll() {
        // A value that was not cached before a change cannot turn out stale after it, so the tests
        // call this first to give the change something to invalidate.
        for (GameObject* o : Nodes()) {
            if (!o->IsAlive()) continue;
            (void)o->transform().localToWorld();
            (void)o->transform().position();
            (void)o->transform().rotation();
            (void)o->transform().lossyScale();
            (void)o->transform().version();
        }
    }

    // A copy of `t`'s subtree with the same local values, never read before.
    Transform& Twin(const Transform& t, Transform* parent) {
        GameObject* twin = Make(t.gameObject()->name() + "'", parent);
        Transform& out = twin->transform();
        out.SetLocalPosition(t.localPosition());
        out.SetLocalEulerAngles(t.localEulerAngles());
        out.SetLocalScale(t.localScale());
        // Keyed by the original, so the comparison can find each node's counterpart whatever the
        // tree's shape is by then.
        twins[&t] = &out;
        for (Transform* child : t.children()) Twin(*child, &out);
        return out;
    }

    // Building twins must leave the originals' versions alone, because the table test compares
    // versions afterwards. Clearing the map forgets earlier twins without destroying them; that is
    // left to the callers.
    void ExpectMatchesTwins(const std::string& label) {
        twins.clear();
        for (GameObject* o : Nodes())
            if (o->IsAlive() && !o->transform().parent()) Twin(o->transform(), nullptr);
        for (GameObject* o : Nodes()) {
            if (!o->IsAlive()) continue;
            SCOPED_TRACE(label + ", node " + o->name());
            const Transform& t = o->transform();
            const Transform& fresh = *twins.at(&t);
            // Exact equality is fair here because both trees start from identical local values and
            // should go through the same arithmetic.
            const Affine2D m = t.localToWorld(), f = fresh.localToWorld();
            EXPECT_EQ(m.a, f.a);
            EXPECT_EQ(m.b, f.b);
            EXPECT_EQ(m.c, f.c);
            EXPECT_EQ(m.d, f.d);
            EXPECT_EQ(m.tx, f.tx);
            EXPECT_EQ(m.ty, f.ty);
            EXPECT_EQ(m.tz, f.tz);
            EXPECT_EQ(t.position(), fresh.position());
            EXPECT_EQ(t.rotation(), fresh.rotation());
            EXPECT_EQ(t.lossyScale(), fresh.lossyScale());
        }
    }

    GameObject *a = nullptr, *b = nullptr, *c = nullptr, *d = nullptr, *e = nullptr;
    std::map<const Transform*, Transform*> twins;
};

TEST_F(TransformCacheTest, ChangesReachEveryCachedValueBelowThem) {
    struct Case {
        const char* name;
        std::function<void()> change;
        std::string moved;  // nodes whose version must change, the others keep theirs
    };
    const std::vector<Case> cases = {
        {"root moved",
         [this] {
             a->transform().SetLocalPosition({5, 5, 1});
         },
         "ABCE"},
        {"root turned by Euler angles",
         [this] {
             a->transform().SetLocalEulerAngles({0, 0, 75});
         },
         "ABCE"},
        {"middle turned", [this] { b->transform().SetLocalRotation(30); }, "BCE"},
        {"middle mirrored",
         [this] {
             b->transform().SetLocalScale({-1, 2, 1});
         },
         "BCE"},
        {"leaf given a world position",
         [this] {
             c->transform().SetPosition({3, -2, 0});
         },
         "C"},
        {"leaf given a world rotation", [this] { c->transform().SetRotation(10); }, "C"},
        {"middle re-parented keeping its world pose",
         [this] { b->transform().SetParent(&d->transform(), true); }, "BCE"},
        {"middle re-parented keeping its local values",
         [this] { b->transform().SetParent(&d->transform(), false); }, "BCE"},
        {"leaf moved to the root", [this] { c->transform().SetParent(nullptr); }, "C"},
        {"second root adopted, then its new parent moved",
         [this] {
             // The read between the two steps matters: it caches D's values under its new parent
             // E, so moving B then has to reach D through E. Without it, D could still be marked
             // as changed from the adoption and hide a missed update.
             d->transform().SetParent(&e->transform(), false);
             ReadAll();
             b->transform().SetLocalPosition({0, 0, 0});
         },
         "BCDE"},
        {"parent destroyed after its child left it, then the old grandparent moved",
         [this] {
             // C is counted for changing parents and A for its own move. D, C's new parent, must
             // keep its version when A moves.
             c->transform().SetParent(&d->transform());
             ReadAll();
             scene().DestroyImmediate(b);
             ReadAll();
             a->transform().SetLocalPosition({-1, 7, 0});
         },
         "AC"},
        {"sibling order changed", [this] { e->transform().SetSiblingIndex(0); }, ""},
    };
    for (const Case& test : cases) {
        // Every case starts from a fresh tree, since earlier changes and twins would otherwise
        // carry over. The lambdas capture the fixture, not the nodes, so they use the pointers
        // that SetUp has just replaced.
        scene().DestroyAll();
        SetUp();
        ReadAll();
        std::map<GameObject*, unsigned> before;
        for (GameObject* o : Nodes()) before[o] = o->transform().version();
        test.change();
        ExpectMatchesTwins(test.name);
        for (GameObject* o : Nodes()) {
            if (!o->IsAlive()) continue;
            // Node names are single letters: with "BCE", C is found and A is not. An empty string
            // expects every version to stay the same, as for the sibling order case.
            const bool moved = test.moved.find(o->name()[0]) != std::string::npos;
            EXPECT_EQ(o->transform().version() != before[o], moved)
                << test.name << ", " << o->name();
        }
    }
}

// Changes and reads interleaved at random, checked after every step.
TEST_F(TransformCacheTest, RandomChangesAndReadsNeverLeaveAStaleValue) {
    // The fixed seed repeats the same sequence on each run with a given standard library, so a
    // failing step number can be reproduced.
    std::mt19937 random(17);
    auto pick = [&] {
        std::vector<GameObject*> nodes = Nodes();
        return nodes[std::uniform_int_distribution<size_t>(0, nodes.size() - 1)(random)];
    };
    auto value = [&] { return std::uniform_real_distribution<float>(-3, 3)(random); };
    for (int step = 0; step < 300; ++step) {
        Transform& t = pick()->transform();
        switch (std::uniform_int_distribution<int>(0, 5)(random)) {
            case 0:
                t.SetLocalPosition({value(), value(), 0});
                break;
            case 1:
                t.SetLocalRotation(value() * 60);
                break;
            case 2:
                t.SetLocalScale({value(), value(), 1});
                break;
            case 3:
                t.SetPosition({value(), value(), 0});
                break;
            case 4:
                t.SetRotation(value() * 60);
                break;
            case 5: {
                Transform& parent = pick()->transform();
                // A parent that is the node itself or lies below it would form a cycle, so the
                // node goes to the root instead. The sign of a random value picks between keeping
                // the world pose and keeping the local values.
                t.SetParent(parent.IsChildOf(&t) || &parent == &t ? nullptr : &parent, value() > 0);
                break;
            }
        }
        // Read some nodes only, so that caches of different ages meet.
        for (int reads = std::uniform_int_distribution<int>(0, 3)(random); reads > 0; --reads)
            (void)pick()->transform().position();
        // Steps 0, 10 and so on up to 290 are compared. The comparison reads every node and so
        // refreshes the caches; the steps between leave room for several changes to pile up on
        // partly read ones.
        if (step % 10 == 0) {
            ExpectMatchesTwins("step " + std::to_string(step));
            for (auto& [original, twin] : twins) scene().DestroyImmediate(twin->gameObject());
        }
    }
}

}  // namespace
}  // namespace engine
