#include <gtest/gtest.h>

#include "tests/support/test_support.h"

namespace engine {
namespace {

using testing::EngineTest;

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
    ExpectNear(c->transform().position(), {10, 2, 0});
    EXPECT_NEAR(c->transform().rotation(), 90, 1e-4f);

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
    ExpectNear(c->transform().position(), {-3, 1, 0});
    EXPECT_NEAR(c->transform().rotation(), -30, 1e-4f);
    c->transform().SetRotation(45);
    EXPECT_NEAR(c->transform().rotation(), 45, 1e-4f);
}

TEST_F(EngineTest, SetParentKeepsWorldPoseOrLocalValues) {
    GameObject* p = Make("P");
    p->transform().SetLocalPosition({5, 5, 0});
    p->transform().SetLocalRotation(45);
    GameObject* a = Make("A");
    a->transform().SetLocalPosition({1, 2, 0});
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
    a->transform().SetParent(&b->transform());
    EXPECT_EQ(a->transform().parent(), nullptr);
#else
    EXPECT_TRUE(b->transform().IsChildOf(&a->transform()));
#endif
}

TEST_F(EngineTest, VersionChangesWhenAncestorMoves) {
    GameObject* p = Make("P");
    GameObject* c = Make("C", &p->transform());
    unsigned v = c->transform().version();
    p->transform().SetLocalPosition({1, 0, 0});
    EXPECT_NE(c->transform().version(), v);
}

}  // namespace
}  // namespace engine
