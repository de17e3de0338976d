// Line and ray casts, overlap queries, and the per-collider queries.
#include <gmock/gmock.h>

#include "tests/engine/physics/physics_test_util.h"

namespace engine::testing {
namespace {

using ::testing::ElementsAreArray;

// Checks what casts and overlap queries report, first against a fixed row of boxes along the x
// axis and then against single colliders built per test. The helpers turn results into object
// names, so expectations read as lists: cast hits keep their order, which is part of what is
// tested, while overlap results are sorted first. Many checks run without a frame after setup, so
// they also rely on queries and colliders picking up new shapes and moved transforms by
// themselves.
std::vector<std::string> Names(const std::vector<RaycastHit2D>& hits) {
    std::vector<std::string> out;
    for (const auto& h : hits) out.push_back(h.collider->gameObject()->name());
    return out;
}

std::vector<std::string> Names(const std::vector<Collider2D*>& found) {
    std::vector<std::string> out;
    for (Collider2D* c : found) out.push_back(c->gameObject()->name());
    // Sorted so that the tests don't depend on the order in which an overlap query finds
    // colliders; expected lists must therefore be alphabetical.
    std::sort(out.begin(), out.end());
    return out;
}

class QueryTest : public PhysicsTest {
protected:
    void SetUp() override {
        // The name must exist before a test builds a mask from "Wall"; the number has to match the
        // SetLayer call below.
        Layers::SetName(9, "Wall");
        // Along +x from the origin: a Default box around the origin, a
        // trigger at x = 3, a Default box at x = 6, a Wall at x = 9.
        MakeBox("Start", {0.0f, 0.0f}, {1.0f, 1.0f});
        MakeBox("Zone", {3.0f, 0.0f}, {1.0f, 1.0f}, std::nullopt, true);
        MakeBox("Near", {6.0f, 0.0f}, {1.0f, 1.0f});
        // Each box is 1 wide, so the faces lie half a unit from the centres: Zone covers 2.5 to
        // 3.5, Near 5.5 to 6.5 and Wall 8.5 to 9.5. The expected numbers in the tests follow from
        // these.
        MakeBox("Wall", {9.0f, 0.0f}, {1.0f, 1.0f})->SetLayer(9);
    }
};

TEST_F(QueryTest, LinecastSeesOnlyTheLayersOfItsMask) {
    struct Case {
        uint32_t mask;
        const char* expected;  // "" for no hit
    };
    // The casts skip triggers, so with the Default mask the line passes through Zone and stops at
    // Near. With the Wall mask Near doesn't block it, although it is closer.
    const Case cases[] = {
        {Layers::GetMask({"Wall"}), "Wall"},
        {Layers::GetMask({"Default"}), "Near"},
        {Layers::GetMask({"Water"}), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mask);
        RaycastHit2D hit = physics().Linecast({1.0f, 0.0f}, {12.0f, 0.0f}, {c.mask, false, true});
        EXPECT_EQ(hit ? hit.collider->gameObject()->name() : "", c.expected);
    }
    RaycastHit2D wall =
        physics().Linecast({1.0f, 0.0f}, {12.0f, 0.0f}, {Layers::GetMask({"Wall"}), false, true});
    // The line meets Wall's left face at 9 - 0.5 = 8.5. From the start at x = 1 that is a distance
    // of 7.5, out of a full length of 11.
    EXPECT_NEAR(wall.point.x, 8.5f, 1e-3f);
    EXPECT_NEAR(wall.normal.x, -1.0f, 1e-4f);
    EXPECT_NEAR(wall.distance, 7.5f, 1e-3f);
    EXPECT_NEAR(wall.fraction, 7.5f / 11.0f, 1e-4f);
}

TEST_F(QueryTest, RaycastAllHonoursTriggerAndStartInsideOptions) {
    struct Case {
        bool hitTriggers;
        bool startInColliders;
        std::vector<std::string> expected;
    };
    // The ray starts at the centre of Start, so the second flag alone decides whether that box is
    // listed, and the first does the same for Zone.
    const Case cases[] = {
        {true, true, {"Start", "Zone", "Near", "Wall"}},
        {false, true, {"Start", "Near", "Wall"}},
        {true, false, {"Zone", "Near", "Wall"}},
        {false, false, {"Near", "Wall"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << "triggers " << c.hitTriggers << ", start inside " << c.startInColliders);
        auto hits =
            physics().RaycastAll({0.0f, 0.0f}, {1.0f, 0.0f}, 20.0f,
                                 {Physics2D::kAllLayers, c.hitTriggers, c.startInColliders});
        EXPECT_THAT(Names(hits), ElementsAreArray(c.expected));
        for (size_t i = 1; i < hits.size(); ++i) EXPECT_LE(hits[i - 1].distance, hits[i].distance);
        if (c.startInColliders) {
            // A collider around the start is hit at once: fraction 0, the point is the ray's
            // origin, and the normal is the reverse of the ray's direction, as there is no face to
            // take it from.
            EXPECT_EQ(hits[0].fraction, 0.0f);
            EXPECT_EQ(hits[0].point, Vec2(0.0f, 0.0f));
            EXPECT_EQ(hits[0].normal, Vec2(-1.0f, 0.0f));
        }
    }
}

TEST_F(QueryTest, RaysOfUnlimitedLengthAndDegenerateCasts) {
    RaycastHit2D far = physics().Raycast({20.0f, 0.0f}, {-1.0f, 0.0f});
    ASSERT_TRUE(far);
    EXPECT_EQ(far.collider->gameObject()->name(), "Wall");
    // Coming from the right, the ray meets Wall's far face at 9.5, and 20 - 9.5 = 10.5.
    EXPECT_NEAR(far.distance, 10.5f, 1e-3f);
    // No direction or no length: only a collider around the start can answer.
    EXPECT_EQ(physics().Raycast({0.0f, 0.0f}, {0.0f, 0.0f}, 5.0f).collider->gameObject()->name(),
              "Start");
    EXPECT_FALSE(physics().Linecast({20.0f, 0.0f}, {20.0f, 0.0f}));
    EXPECT_FALSE(physics().Raycast({20.0f, 0.0f}, {-1.0f, 0.0f}, -3.0f));
}

TEST_F(QueryTest, OverlapQueriesFindTheCollidersTheyTouch) {
    EXPECT_THAT(Names(physics().OverlapPointAll({3.2f, 0.2f})), ElementsAreArray({"Zone"}));
    // The point lies in the gap between Start, which ends at 0.5, and Zone, which begins at 2.5.
    EXPECT_EQ(physics().OverlapPoint({1.5f, 0.0f}), nullptr);
    // The box spans x from 4.5 - 1.6 = 2.9 to 6.1, so it reaches into both neighbours. Upright it
    // spans only 4.4 to 4.6, inside the gap from 3.5 to 5.5.
    EXPECT_THAT(Names(physics().OverlapBoxAll({4.5f, 0.0f}, {3.2f, 0.2f}, 0.0f)),
                ElementsAreArray({"Near", "Zone"}));
    // The same box turned upright reaches neither.
    EXPECT_THAT(Names(physics().OverlapBoxAll({4.5f, 0.0f}, {3.2f, 0.2f}, 90.0f)),
                ElementsAreArray<std::string>({}));
    // The circle spans 6.3 to 8.7 along the axis, just past the faces at 6.5 and 8.5.
    EXPECT_THAT(Names(physics().OverlapCircleAll({7.5f, 0.0f}, 1.2f)),
                ElementsAreArray({"Near", "Wall"}));
    QueryFilter2D solidsOnly;
    solidsOnly.hitTriggers = false;
    EXPECT_EQ(physics().OverlapCircle({3.0f, 0.0f}, 0.3f, solidsOnly), nullptr);
}

TEST_F(QueryTest, QueriesSeeCollidersMovedThisFrame) {
    GameObject* near = scene().Find("Near");
    near->transform().SetPosition({6.0f, 5.0f, 0.0f});
    // No frame runs between the move and the query, so the query itself has to bring the collider
    // up to date: the old place must be empty and the new one filled.
    EXPECT_EQ(physics().OverlapPoint({6.0f, 0.0f}), nullptr);
    EXPECT_EQ(physics().OverlapPoint({6.0f, 5.0f}), near->GetComponent<Collider2D>());
}

using ColliderQueryTest = PhysicsTest;

TEST_F(ColliderQueryTest, ClosestPointAndOverlapPointPerShape) {
    GameObject* box = MakeBox("Box", {2.0f, 0.0f}, {2.0f, 2.0f});
    GameObject* ball = MakeBall("Ball", {-3.0f, 0.0f}, 1.0f, std::nullopt);
    auto* boxCollider = box->GetComponent<Collider2D>();
    auto* ballCollider = ball->GetComponent<Collider2D>();

    struct Case {
        Collider2D* collider;
        Vec2 query;
        Vec2 expected;
    };
    // The box covers x 1 to 3 and y -1 to 1, so an outside point is clamped on each axis: (5, 4)
    // gives (3, 1). For the ball, the answer lies 1 from the centre (-3, 0) towards the query
    // point.
    const Case cases[] = {
        {boxCollider, {5.0f, 0.5f}, {3.0f, 0.5f}},  // beside a face
        {boxCollider, {5.0f, 4.0f}, {3.0f, 1.0f}},  // off a corner
        {boxCollider, {2.5f, 0.5f}, {2.5f, 0.5f}},  // inside: the point itself
        {ballCollider, {0.0f, 0.0f}, {-2.0f, 0.0f}}, {ballCollider, {-3.0f, -5.0f}, {-3.0f, -1.0f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << c.collider->gameObject()->name() << " " << c.query.x << "," << c.query.y);
        Vec2 p = c.collider->ClosestPoint(c.query);
        EXPECT_NEAR(p.x, c.expected.x, 1e-3f);
        EXPECT_NEAR(p.y, c.expected.y, 1e-3f);
    }
    EXPECT_TRUE(boxCollider->OverlapPoint({1.1f, -0.9f}));
    EXPECT_FALSE(boxCollider->OverlapPoint({0.9f, 0.0f}));
    // The point is sqrt(0.25 + 0.25), about 0.71, from the centre, inside the radius of 1.
    EXPECT_TRUE(ballCollider->OverlapPoint({-3.5f, 0.5f}));
}

TEST_F(ColliderQueryTest, BoundsFollowRotationScaleAndOffset) {
    GameObject* box = MakeBox("Box", {1.0f, 1.0f}, {2.0f, 1.0f});
    box->transform().SetLocalRotation(90.0f);
    box->transform().SetLocalScale({2.0f, 1.0f, 1.0f});
    box->GetComponent<Collider2D>()->SetOffset({0.5f, 0.0f});
    engine.Frame();

    // Local box x in [-0.5, 1.5] * 2, y in [-0.5, 0.5]; turned 90°: x spans the old y.
    Bounds2D b = box->GetComponent<Collider2D>()->bounds();
    // The scaled offset box is x -1 to 3, y -0.5 to 0.5. The quarter turn swaps the axes, and
    // adding the position (1, 1) gives x 0.5 to 1.5 and y 0 to 4.
    EXPECT_NEAR(b.min.x, 0.5f, 1e-4f);
    EXPECT_NEAR(b.max.x, 1.5f, 1e-4f);
    EXPECT_NEAR(b.min.y, 0.0f, 1e-4f);
    EXPECT_NEAR(b.max.y, 4.0f, 1e-4f);
}

TEST_F(ColliderQueryTest, ConcavePolygonHasNoShapeInItsNotch) {
    // An L: the square (1..2, 1..2) is cut out of the 2 x 2 square.
    GameObject* l = MakeObject("L", {0.0f, 0.0f}, std::nullopt);
    auto* poly = l->AddComponent<PolygonCollider2D>();
    poly->SetPoints({{0, 0}, {2, 0}, {2, 1}, {1, 1}, {1, 2}, {0, 2}});
    EXPECT_TRUE(poly->OverlapPoint({0.5f, 1.5f}));
    EXPECT_TRUE(poly->OverlapPoint({1.5f, 0.5f}));
    EXPECT_FALSE(poly->OverlapPoint({1.5f, 1.5f}));
    // One collider, however many pieces: one hit.
    EXPECT_EQ(physics().RaycastAll({-1.0f, 0.5f}, {1.0f, 0.0f}, 10.0f).size(), 1u);
}

TEST_F(ColliderQueryTest, MirroredScaleMirrorsShapes) {
    GameObject* level = MakeObject("Level", {0.0f, 0.0f}, std::nullopt);
    // The mirror sits on the parent, so the piece's shapes have to follow the combined scale and
    // not just their own. A negative factor on one axis also reverses the winding of the polygon's
    // points.
    level->transform().SetLocalScale({-1.0f, 1.0f, 1.0f});
    GameObject* piece = MakeObject("Piece", {0.0f, 0.0f}, std::nullopt, &level->transform());
    auto* poly = piece->AddComponent<PolygonCollider2D>();
    poly->SetPoints({{1, 0}, {3, 0}, {1, 2}});  // right-angle corner at local (1, 0)
    auto* box = piece->AddComponent<BoxCollider2D>();
    box->SetOffset({5.0f, 0.0f});

    // Mirrored back, this is local (1.2, 1.5). It is inside the triangle because its coordinates
    // add up to 2.7, below the 3 of the slanted edge.
    EXPECT_TRUE(poly->OverlapPoint({-1.2f, 1.5f}));
    EXPECT_FALSE(poly->OverlapPoint({1.2f, 1.5f}));
    EXPECT_TRUE(box->OverlapPoint({-5.0f, 0.0f}));
    EXPECT_FALSE(box->OverlapPoint({5.0f, 0.0f}));
}

TEST_F(ColliderQueryTest, BadShapesAreReportedAndMakeNoShape) {
    struct Case {
        const char* name;
        std::function<void(GameObject*)> build;
        const char* fragment;
    };
    const Case cases[] = {
        {"Crossed",
         [](GameObject* o) {
             // The edge from (0, 0) to (1, 1) and the one from (1, 0) to (0, 1) cross at (0.5,
             // 0.5).
             o->AddComponent<PolygonCollider2D>()->SetPoints({{0, 0}, {1, 1}, {1, 0}, {0, 1}});
         },
         "crosses itself"},
        {"Thin",
         [](GameObject* o) {
             o->AddComponent<PolygonCollider2D>()->SetPoints({{0, 0}, {1, 1}});
         },
         "at least 3"},
        {"Flat",
         [](GameObject* o) {
             o->AddComponent<BoxCollider2D>()->SetSize({0.0f, 1.0f});
         },
         "must be positive"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh capture per case, so a message from an earlier case can't satisfy this one.
        engine::log::Capture capture;
        GameObject* o = MakeObject(c.name, {0.0f, 0.0f}, std::nullopt);
        c.build(o);
        EXPECT_TRUE(capture.ContainsFragment(engine::log::Level::Error, c.fragment));
        EXPECT_TRUE(capture.ContainsFragment(engine::log::Level::Error, c.name));
    }
    // A crossed polygon has no shape; the refused values keep the default shapes.
    EXPECT_FALSE(scene().Find("Crossed")->GetComponent<Collider2D>()->isSimulated());
    // Asks the collider itself and not the world, because the objects from the other cases sit at
    // the same place.
    EXPECT_TRUE(scene().Find("Flat")->GetComponent<Collider2D>()->OverlapPoint({0.4f, 0.4f}));
}

TEST_F(ColliderQueryTest, ScaledToNothingIsSilent) {
    engine::log::Capture capture;
    GameObject* pose = MakeObject("Pose", {0.0f, 0.0f}, std::nullopt);
    pose->transform().SetLocalScale({0.0f, 0.0f, 1.0f});
    auto* box = pose->AddComponent<BoxCollider2D>();
    EXPECT_FALSE(box->isSimulated());
    // Unlike a zero size set on the collider, a zero scale is not an error; the shape is just
    // absent until the scale grows.
    EXPECT_EQ(capture.Count(engine::log::Level::Error), 0u);
    // Growing back makes the shape at the next sync.
    pose->transform().SetLocalScale({1.0f, 1.0f, 1.0f});
    EXPECT_EQ(physics().OverlapPoint({0.2f, 0.2f}), box);
}

}  // namespace
}  // namespace engine::testing
