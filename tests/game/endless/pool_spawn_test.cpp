// The object pool and the objects that leave the view: first in first out,
// back in the queue in the frame they pass the left edge, clouds' heights.
#include "engine/core/scene.h"
#include "game/endless/despawn.h"
#include "tests/game/endless/runner_fixture.h"

namespace endlesstest {
namespace {

class PoolTest : public RunnerTest {
protected:
    /// A started runner whose own parts are switched off, so only the test's objects move.
    void StartQuietRunner() {
        DinoGameController& g = StartRunner();
        g.player->gameObject()->SetActive(false);
        g.spawnerObstacle->gameObject()->SetActive(false);
        g.spawnerBird->gameObject()->SetActive(false);
        g.spawnerCloud->gameObject()->SetActive(false);
        g.isStarted = true;
        pool = g.objectPoolManager.get();
        crate = engine::Resources::Load("Endless/Crate_Small");
        ASSERT_TRUE(crate);
    }
    ObjectPoolManager* pool = nullptr;
    std::shared_ptr<const engine::Template> crate;
};

TEST_F(PoolTest, AnObjectPastTheLeftEdgeIsQueuedInactiveAtItsOriginInTheSameFrameAndReusedFirst) {
    StartQuietRunner();
    engine::Transform& parent = game->transform();  // active, unlike the spawners here
    engine::GameObject* a = pool->SpawnObject(*crate, {0, -2, 0}, 0.0f, true);
    engine::GameObject* b = pool->SpawnObject(*crate, {3, -2, 0}, 0.0f, true);
    a->transform().SetParent(&parent, true);
    b->transform().SetParent(&parent, true);
    EXPECT_EQ(a->name(), "Crate_Small");
    engine.Frame();  // Despawn takes its left edge
    const float edge = a->GetComponent<Despawn>()->leftEdge;
    EXPECT_NEAR(edge, -5.4f - 2.0f, 0.05f);  // the view's left side at 9:16, minus 2

    // One step at speed 5 takes it past the edge.
    a->transform().SetPosition({edge + 0.01f, -2, 0});
    engine.Frame();
    EXPECT_FALSE(a->activeSelf());
    EXPECT_EQ(pool->QueuedCount("Crate_Small"), 1u);
    EXPECT_EQ(a->transform().localPosition().x, 0.0f);  // an obstacle waits at the spawner
    EXPECT_EQ(a->transform().localPosition().y, 0.0f);
    EXPECT_TRUE(b->activeSelf());

    pool->DespawnObject(b);
    const size_t created = pool->createdCount();
    EXPECT_EQ(pool->SpawnObject(*crate, {7, -2, 0}, 0.0f, true), a);
    EXPECT_EQ(pool->SpawnObject(*crate, {7, -2, 0}, 0.0f, true), b);
    EXPECT_EQ(pool->createdCount(), created);
    EXPECT_TRUE(a->activeSelf());
    EXPECT_NEAR(a->transform().position().x, 7.0f, 1e-5f);
}

TEST_F(PoolTest, AQueuedObjectDestroyedMeanwhileIsSkippedAndANewOneMade) {
    StartQuietRunner();
    engine::GameObject* a = pool->SpawnObject(*crate, true);
    pool->DespawnObject(a);
    scene().DestroyImmediate(a);
    const size_t created = pool->createdCount();
    engine::GameObject* fresh = pool->SpawnObject(*crate, true);
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(pool->createdCount(), created + 1);
    EXPECT_EQ(pool->QueuedCount("Crate_Small"), 0u);
}

TEST_F(PoolTest, AQueueGrowsPastItsCapacityKeepingItsOrder) {
    StartQuietRunner();
    pool->SetInitialCapacity(2);
    pool->EmptyPool();
    std::vector<engine::GameObject*> made;
    for (int i = 0; i < 5; ++i) made.push_back(pool->SpawnObject(*crate, true));
    for (engine::GameObject* o : made) pool->DespawnObject(o);
    for (engine::GameObject* o : made) EXPECT_EQ(pool->SpawnObject(*crate, true), o);
}

TEST_F(PoolTest, CloudsStayWithinHalfAUnitOfTheSpawnerHeightPlusTheirOwnOffset) {
    StartQuietRunner();
    SpawnerCloud& clouds = *game->spawnerCloud;
    clouds.gameObject()->SetActive(true);
    clouds.Seed(7);
    const float base = clouds.transform().position().y;
    float lowest = 1.0f, highest = -1.0f;
    for (int i = 0; i < 200; ++i) clouds.SpawnRandomObject();
    for (engine::GameObject* cloud : [&] {
             std::vector<engine::GameObject*> out;
             for (engine::Transform* c : clouds.transform().children())
                 out.push_back(c->gameObject());
             return out;
         }()) {
        auto tmpl = engine::Resources::Load("Endless/" + cloud->name());
        ASSERT_TRUE(tmpl);
        const float jitter = cloud->transform().position().y - base - tmpl->root().position.y;
        lowest = std::min(lowest, jitter);
        highest = std::max(highest, jitter);
    }
    EXPECT_GE(lowest, -0.5f);
    EXPECT_LE(highest, 0.5f);
    EXPECT_LT(lowest, -0.4f);  // the whole range is used
    EXPECT_GT(highest, 0.4f);
}

}  // namespace
}  // namespace endlesstest
