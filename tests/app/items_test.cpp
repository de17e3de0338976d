// Collectible items in the shipped levels: each item level's hint takes every
// item and wins; a stroke that reaches the goal but misses an item loses with
// the collect ending, its collected slots showing their item pictures.
#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/render/particle_system.h"
#include "engine/ui/ui_image.h"
#include "game/level_play/character_controller.h"
#include "game/level_play/item_collect.h"
#include "game/level_play/item_collect_suggest.h"
#include "game/ui/ui_controller.h"
#include "tests/app/app_fixture.h"

namespace apptest {
namespace {

struct ItemLevel {
    int level;
    int items;
    /// Reaches the goal on a route that leaves out the items marked false.
    std::vector<engine::Vec2> missStroke;
    std::vector<bool> takenByMiss;
};

// Level 3: three stars, the first on the way down left of the wall.
// Level 4: the first star hangs left of the descent, where only the scarf
// (the level's Towel) passes; the second lies under the lose box.
// Level 6: one star under the detector beam.
const ItemLevel kItemLevels[] = {
    {3, 3, {{-3.2f, 5.0f}, {-1.2f, -2.8f}, {1.5f, -2.8f}, {3.0f, -3.2f}}, {false, true, true}},
    {4, 2, {{-3.0f, 5.0f}, {-1.6f, 1.5f}, {-1.6f, -2.4f}, {2.5f, -2.8f}}, {false, true}},
    {6, 1, {{3.0f, 5.0f}, {2.8f, -1.4f}, {-3.0f, -1.6f}, {-3.0f, -2.8f}}, {false}},
};

class ItemLevelTest : public AppTest {
protected:
    std::vector<ItemCollect*> Items() {
        std::vector<ItemCollect*> out;
        for (auto& item : level()->listItemCollect) out.push_back(item.get());
        return out;
    }
    /// The picture its slot shows.
    static const engine::Sprite* SlotPicture(const ItemCollect& item) {
        if (!item.targetCollectSuggest || !item.targetCollectSuggest->image) return nullptr;
        return item.targetCollectSuggest->image->sprite().get();
    }
    bool Decided() { return level() && (level()->isWin || level()->isLose); }
    /// Loads level `n` and waits until the fade no longer covers the screen (it takes the touch).
    void LoadAndUncover(int n) {
        Load(n);
        RunUntil(
            [] {
                UIController* ui = UIController::instance.get();
                return !ui || !ui->fadeScreenImage ||
                       !ui->fadeScreenImage->gameObject()->activeInHierarchy();
            },
            5.0f);
    }
};

TEST_F(ItemLevelTest, EveryItemIsAuthoredWithBothPicturesAndASlot) {
    Start();
    for (const ItemLevel& c : kItemLevels) {
        SCOPED_TRACE(c.level);
        Load(c.level);
        const auto items = Items();
        ASSERT_EQ(static_cast<int>(items.size()), c.items);
        for (ItemCollect* item : items) {
            ASSERT_NE(item, nullptr);
            EXPECT_FALSE(item->isCollected);
            ASSERT_TRUE(item->sprite);
            ASSERT_TRUE(item->spriteCollectSuggest);
            EXPECT_NE(item->sprite, item->spriteCollectSuggest);
            EXPECT_EQ(SlotPicture(*item), item->spriteCollectSuggest.get())
                << "a slot starts with its missing picture";
        }
    }
}

TEST_F(ItemLevelTest, TheHintTakesEveryItemAndWins) {
    Start();
    for (const ItemLevel& c : kItemLevels) {
        SCOPED_TRACE(c.level);
        Load(c.level);
        const auto items = Items();
        ASSERT_GE(app->watch().hintRoute().size(), 2u);
        Draw(app->watch().hintRoute());
        // On the frame an item is taken its star vanishes and its sparkle plays.
        std::vector<bool> seen(items.size(), false);
        ASSERT_TRUE(RunUntil(
            [&] {
                for (size_t i = 0; i < items.size(); ++i) {
                    if (seen[i] || !items[i]->isCollected) continue;
                    seen[i] = true;
                    SCOPED_TRACE(i);
                    engine::Transform* star = items[i]->transform().Find("Star");
                    engine::Transform* sparkle = items[i]->transform().Find("Sparkle");
                    EXPECT_TRUE(star && sparkle);
                    if (!star || !sparkle) continue;
                    EXPECT_FLOAT_EQ(star->localScale().x, 0.0f);
                    EXPECT_TRUE(
                        sparkle->gameObject()->GetComponent<engine::ParticleSystem>()->isPlaying());
                }
                return Decided();
            },
            20.0f));
        for (size_t i = 0; i < items.size(); ++i) {
            EXPECT_TRUE(items[i]->isCollected) << "item " << i;
            EXPECT_TRUE(seen[i]) << "item " << i << " taken before it was drawn";
        }
        EXPECT_TRUE(level()->isWin);
        EXPECT_FALSE(level()->isLose);
    }
    const auto errors = Events("log_error");
    EXPECT_TRUE(errors.empty()) << errors.front().dump();
}

TEST_F(ItemLevelTest, MissingAnItemAtTheGoalLosesWithTheCollectEnding) {
    Start();
    for (const ItemLevel& c : kItemLevels) {
        SCOPED_TRACE(c.level);
        LoadAndUncover(c.level);
        const auto items = Items();
        ASSERT_EQ(items.size(), c.takenByMiss.size());
        Draw(c.missStroke);
        ASSERT_TRUE(RunUntil([&] { return Decided(); }, 20.0f));
        EXPECT_TRUE(level()->isLose);
        EXPECT_FALSE(level()->isWin);
        // Reached the goal: not released by a hazard, and no hazard's lose animation.
        ASSERT_TRUE(level()->character);
        EXPECT_FALSE(level()->character->isDrop) << "the character stopped in the win zone";
        const auto outcomes = Events("outcome");
        ASSERT_FALSE(outcomes.empty());
        EXPECT_EQ(outcomes.back()["kind"], "lose");
        EXPECT_EQ(outcomes.back()["level"], c.level);
        const std::string animation = outcomes.back().value("animation", "");
        for (const char* hazard : {"lose_", "boom_", "zap_"})
            EXPECT_NE(animation.rfind(hazard, 0), 0u) << animation;

        // The slots stay up until the reload: what they show last, once the copies have landed.
        // The items go with the level at the reload: read them only while it is on stage.
        Level* attempt = level();
        std::vector<const engine::Sprite*> shown(items.size()), itemPicture(items.size()),
            missingPicture(items.size());
        std::vector<bool> taken(items.size());
        for (size_t i = 0; i < items.size(); ++i) {
            itemPicture[i] = items[i]->sprite.get();
            missingPicture[i] = items[i]->spriteCollectSuggest.get();
        }
        const double lost = engine().time().time;
        while (level() == attempt && engine().time().time < lost + 10.0) {
            for (size_t i = 0; i < items.size(); ++i) {
                shown[i] = SlotPicture(*items[i]);
                taken[i] = items[i]->isCollected;
            }
            app->Frame();
        }
        for (size_t i = 0; i < items.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(taken[i], c.takenByMiss[i]);
            EXPECT_EQ(shown[i], c.takenByMiss[i] ? itemPicture[i] : missingPicture[i]);
        }
        // Then the same level comes back, every item waiting again.
        ASSERT_TRUE(
            RunUntil([&] { return level() && level() != attempt && !level()->isLose; }, 5.0f));
        EXPECT_EQ(app->watch().levelNumber(), c.level);
        for (ItemCollect* item : Items()) EXPECT_FALSE(item->isCollected);
    }
}

TEST_F(ItemLevelTest, LevelFoursFirstStarIsTakenByTheScarfAlone) {
    // Without the scarf the hint's body passes beside the first star.
    Start();
    Load(4);
    engine::GameObject* scarf = nullptr;
    for (engine::Transform* child : level()->rootObject->transform().children())
        if (child->gameObject()->CompareTag("Towel")) scarf = child->gameObject();
    ASSERT_NE(scarf, nullptr) << "level 4's root carries a Towel";
    scarf->SetActive(false);
    const auto items = Items();
    Draw(app->watch().hintRoute());
    ASSERT_TRUE(RunUntil([&] { return Decided(); }, 20.0f));
    EXPECT_FALSE(items[0]->isCollected);
    EXPECT_TRUE(items[1]->isCollected);
    EXPECT_TRUE(level()->isLose);
    EXPECT_FALSE(level()->isWin);
}

}  // namespace
}  // namespace apptest
