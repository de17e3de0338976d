// Collectible items: taking them by trigger, the copy that flies to the
// slot, the slot's pictures, and the win check with items missing.
#include "game/level_play/item_collect.h"

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/physics/colliders_2d.h"
#include "engine/render/particle_system.h"
#include "engine/render/sprite.h"
#include "engine/render/sprite_renderer.h"
#include "engine/ui/rect_transform.h"
#include "game/level_play/item_collect_suggest.h"
#include "tests/game/level_play/level_play_fixture.h"

namespace levelplaytest {
namespace {

// The slot template the game ships as Items/ItemCollectSuggest: a slot
// whose child image shows the item's pictures.
constexpr const char* kSlotTemplate = R"({
  "name": "ItemCollectSuggest",
  "components": [
    {"type": "RectTransform", "sizeDelta": [100, 100]},
    {"type": "ItemCollectSuggest", "image": {"ref": "Image"}}
  ],
  "children": [
    {
      "name": "Image",
      "components": [
        {"type": "RectTransform", "sizeDelta": [75, 75]},
        {"type": "Image", "raycastTarget": false}
      ]
    }
  ]
})";

// An item as levels author it: the visible part and the effect below it.
std::string ItemJson(float ratioScale) {
    // The scale is spliced between two raw strings as a bare JSON number, so 2.0 is written as
    // 2.000000. No pictures are named here; LoadWithItems assigns them. With playOnAwake off, a
    // playing effect later can only mean that the item was taken.
    return R"({"name": "Item", "components": [
        {"type": "BoxCollider2D", "size": [0.3, 0.3], "isTrigger": true},
        {"type": "ItemCollect", "item": {"ref": "Visible"}, "effect": {"ref": "Fx"},
         "ratioScale": )" +
           std::to_string(ratioScale) + R"(}],
      "children": [
        {"name": "Visible", "components": [{"type": "SpriteRenderer"}]},
        {"name": "Fx", "components": [{"type": "ParticleSystem", "settings": {"playOnAwake": false}}]}
      ]})";
}

// Adds to the level-play scene a temporary resource folder with the slot template, and swaps level
// 12's item list for items whose number and scale each test chooses.
class ItemCollectTest : public LevelPlayTest {
protected:
    // The base SetUp ends in Build, which clears the resource roots, so the temporary root has to
    // be added after it. Added earlier, it would be dropped and the slot template would not be
    // found there.
    void SetUp() override {
        // The process id keeps test processes that run side by side from writing to, or deleting,
        // each other's folder.
        slotRoot = std::filesystem::temp_directory_path() /
                   ("inkway_item_slots_" + std::to_string(::getpid()));
        std::filesystem::create_directories(slotRoot / "Items");
        // The stream is a temporary that closes at the end of this statement, so the whole
        // template is on disk before anything loads it.
        std::ofstream(slotRoot / "Items" / "ItemCollectSuggest.json") << kSlotTemplate;
        LevelPlayTest::SetUp();
        engine::ResourcePaths::PrependRoot(slotRoot);
    }
    // The folder goes last, so it still exists while the base class tears the scene down.
    void TearDown() override {
        LevelPlayTest::TearDown();
        std::filesystem::remove_all(slotRoot);
    }

    /// Level 12 with `count` authored items in place of its own, slots built.
    std::vector<ItemCollect*> LoadWithItems(int count, float ratioScale = 1.0f) {
        // Loading level 12 already builds a slot for its own item, so the slots are reset before
        // new ones are made; otherwise the slot counts would be one too high.
        Load(12);
        gamePlay->ResetItemCollectSuggest();
        std::vector<ItemCollect*> items;
        // Only the list is emptied; the level's own item object is left alone. Off the list it no
        // longer counts in the win check, which is why a test can win by taking just the new
        // items.
        level()->listItemCollect.clear();
        for (int i = 0; i < count; ++i) {
            // Parented to the level, the items go away with it when the next level loads, so the
            // returned pointers hold only until then.
            GameObject* object = engine::Resources::InstantiateFromJson(
                ItemJson(ratioScale), "Item", &level()->transform());
            auto* item = object->GetComponent<ItemCollect>();
            // Two differently named placeholders let the tests tell which picture a slot shows.
            // They are assigned before SetUpItemCollectSuggest, because the slots take their
            // pictures from the items.
            item->sprite = engine::Sprite::Placeholder("item");
            item->spriteCollectSuggest = engine::Sprite::Placeholder("missing");
            // Items stand one unit apart at y = -2; three of them get x = -2, -1 and 0.
            object->transform().SetPosition({-2.0f + static_cast<float>(i), -2.0f, 0.0f});
            level()->listItemCollect.emplace_back(item);
            items.push_back(item);
        }
        gamePlay->SetUpItemCollectSuggest();
        engine.Frame();
        return items;
    }

    /// A collider tagged `tag`, to touch items with.
    engine::Collider2D& Toucher(const std::string& tag) {
        // Tests pass this collider straight to OnTriggerEnter2D, so neither its position nor a
        // physics step matters, only its tag.
        GameObject* object = Make("Toucher_" + tag);
        object->SetTag(tag);
        return *object->AddComponent<engine::BoxCollider2D>();
    }

    // Null until the item is taken. The copy is a child of the item and stays there after it has
    // faded, so this also finds it once the flight is over.
    static GameObject* FlyingCopy(ItemCollect& item) {
        engine::Transform* t = item.transform().Find(std::string(ItemCollect::kFlyName));
        return t ? t->gameObject() : nullptr;
    }
    // Needs an item that has a slot, such as one from LoadWithItems; the target is dereferenced
    // without a check.
    static engine::UiImage& SlotImage(ItemCollect& item) {
        return *item.targetCollectSuggest->image;
    }

    std::filesystem::path slotRoot;
};

TEST_F(ItemCollectTest, SlotsShowTheMissingPictureAtTheLongerSideOf75) {
    auto items = LoadWithItems(2);
    engine::Transform& slots = gamePlay->parentItemCollectSuggest->transform();
    ASSERT_EQ(slots.childCount(), 2);
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        ItemCollectSuggest* slot =
            slots.GetChild(i)->gameObject()->GetComponent<ItemCollectSuggest>();
        ASSERT_TRUE(slot);
        EXPECT_EQ(items[i]->targetCollectSuggest.get(), slot)
            << "slots stand in the order of the items";
        EXPECT_EQ(slot->image->sprite(), items[i]->spriteCollectSuggest);
        EXPECT_EQ(slot->spriteEnable, items[i]->sprite);
        // Only the longer side is compared, so a picture that is not square may be smaller the
        // other way.
        const engine::Vec2 size = slot->image->rectTransform().size();
        EXPECT_FLOAT_EQ(std::max(size.x, size.y), ItemCollectSuggest::kImageSize);
    }
}

TEST_F(ItemCollectTest, SlotsStandInOneCentredRowInListOrder) {
    LoadWithItems(3);
    engine::Transform& slots = gamePlay->parentItemCollectSuggest->transform();
    ASSERT_EQ(slots.childCount(), 3);
    std::vector<float> xs;
    for (int i = 0; i < 3; ++i)
        xs.push_back(slots.GetChild(i)
                         ->gameObject()
                         ->GetComponent<engine::RectTransform>()
                         ->anchoredPosition()
                         .x);
    EXPECT_LT(xs[0], xs[1]);
    EXPECT_LT(xs[1], xs[2]);
    // With three slots the middle one sits at the centre, and the outer two mirror each other
    // around it.
    EXPECT_NEAR(xs[1], 0.0f, 1e-3f);
    EXPECT_NEAR(xs[0], -xs[2], 1e-3f);
}

TEST_F(ItemCollectTest, OnlyTheCharacterOrTheTowelTakesAnItemAndOnlyOnce) {
    struct Case {
        const char* tag;
        bool takes;
    };
    const Case cases[] = {
        {"Player", true}, {"Towel", true}, {"Untagged", false}, {"BoxWin", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tag);
        // Each case reloads the level, so the copy count starts at zero and no earlier touch
        // carries over.
        ItemCollect* item = LoadWithItems(1)[0];
        engine::Collider2D& toucher = Toucher(c.tag);
        // Both touches come with no frame between them, so the item has to be marked as collected
        // within the first call, or the second would make another copy.
        item->OnTriggerEnter2D(toucher);
        item->OnTriggerEnter2D(toucher);
        EXPECT_EQ(item->isCollected, c.takes);
        int copies = 0;
        // Children are counted by name because FlyingCopy stops at the first match and would not
        // reveal a second copy.
        for (engine::Transform* child : item->transform().children())
            if (child->gameObject()->name() == ItemCollect::kFlyName) ++copies;
        EXPECT_EQ(copies, c.takes ? 1 : 0) << "a second touch changes nothing";
        auto* visible = item->transform().Find("Visible")->gameObject();
        // A taken item's visible part is scaled to zero, not removed, so it can still be looked
        // up.
        EXPECT_FLOAT_EQ(visible->transform().localScale().x, c.takes ? 0.0f : 1.0f);
        EXPECT_EQ(item->transform()
                      .Find("Fx")
                      ->gameObject()
                      ->GetComponent<engine::ParticleSystem>()
                      ->isPlaying(),
                  c.takes);
    }
}

TEST_F(ItemCollectTest, TheCopyTakesPointFifteenSecondsPerUnitAndLightsTheSlotOnArrival) {
    ItemCollect* item = LoadWithItems(1)[0];
    // The slot's world position depends on the UI layout, so layout is forced before it is read as
    // the flight's target.
    engine::RectTransform::Of(*item->targetCollectSuggest->gameObject()).EnsureLaidOut();
    const Vec3 slot = item->targetCollectSuggest->transform().position();
    // The offset (6, 8) has length 10, so the flight takes 10 * 0.15 = 1.5 s.
    item->transform().SetPosition(slot + Vec3{6.0f, 8.0f, 0.0f});  // 10 units away
    item->OnTriggerEnter2D(Toucher("Player"));
    EXPECT_TRUE(item->isCollected) << "collected from the moment of the touch";
    GameObject* copy = FlyingCopy(*item);
    ASSERT_TRUE(copy);
    auto* picture = copy->GetComponent<engine::SpriteRenderer>();
    EXPECT_EQ(picture->sprite(), item->sprite);
    EXPECT_EQ(picture->sortingOrder(), 20);

    engine.RunSeconds(0.75f);  // half way, linear
    const Vec2 half = copy->transform().position().xy();
    // At 10 units in 1.5 s the copy moves about 0.11 units a frame, so the tolerance of 0.15
    // allows for one frame of drift.
    EXPECT_NEAR(Vec2::Distance(half, slot.xy()), 5.0f, 0.15f);
    // Now at 1.45 s, three frames before arrival; the next wait ends at 1.55 s, three frames after
    // it.
    engine.RunSeconds(0.7f);
    EXPECT_EQ(SlotImage(*item).sprite(), item->spriteCollectSuggest) << "not there yet";
    engine.RunSeconds(0.1f);
    EXPECT_NEAR(Vec2::Distance(copy->transform().position().xy(), slot.xy()), 0.0f, 1e-3f);
    EXPECT_EQ(SlotImage(*item).sprite(), item->sprite);
    EXPECT_LT(SlotImage(*item).alpha(), 1.0f) << "the item's picture fades in";
    engine.RunSeconds(0.3f);
    EXPECT_NEAR(SlotImage(*item).alpha(), 1.0f, 1e-4f);
    EXPECT_NEAR(picture->color().a, 0.0f, 1e-4f) << "the copy fades out and stays";
    EXPECT_TRUE(FlyingCopy(*item));
}

TEST_F(ItemCollectTest, TheCopyChangesSizeExceptInABonusLevel) {
    struct Case {
        const char* name;
        bool bonus;
        float expected;
    };
    const Case cases[] = {{"numbered level", false, 2.0f}, {"bonus level", true, 1.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both cases use a ratioScale of 2, so the bonus flag alone explains the different
        // results.
        ItemCollect* item = LoadWithItems(1, 2.0f)[0];
        level()->isLevelBonus = c.bonus;
        item->OnTriggerEnter2D(Toucher("Player"));
        // The two extra frames let the tween reach its end value, as it finishes on the first
        // frame at or past its time.
        engine.RunSeconds(ItemCollect::kScaleSeconds + 2 * kFrame);
        EXPECT_NEAR(FlyingCopy(*item)->transform().localScale().x, c.expected, 1e-4f);
    }
}

TEST_F(ItemCollectTest, TheGoalWithAnItemMissingLosesWithTheCollectEnding) {
    auto items = LoadWithItems(3);
    // A tracked reference keeps the checks on this attempt, whichever level the controller holds
    // later.
    engine::Ref<Level> attempt(level());
    items[0]->OnTriggerEnter2D(Toucher("Player"));
    items[2]->OnTriggerEnter2D(Toucher("Towel"));
    // Both copies land after 0.15 s per unit of their way to the slot.
    float longest = 0.0f;
    for (int i : {0, 2})
        longest = std::max(
            longest,
            engine::Vec2::Distance(items[i]->transform().position().xy(),
                                   items[i]->targetCollectSuggest->transform().position().xy()));
    // Both flights start together, so the longer one decides: 10 units would give 1.5 s, plus 0.5
    // s for the slot pictures to fade in.
    engine.RunSeconds(longest * 0.15f + 0.5f);
    controller->attempt().CheckWin();
    EXPECT_TRUE(attempt->isLose);
    EXPECT_FALSE(attempt->isWin);
    // The collect pose comes up after the ending's stage delay, so it is checked after a wait,
    // while the lost level is still on stage.
    engine.RunSeconds(0.55f);
    EXPECT_FLOAT_EQ(Find("PoseLoseCollect")->transform().localScale().x, 1.0f);
    EXPECT_EQ(SlotImage(*items[0]).sprite(), items[0]->sprite);
    EXPECT_EQ(SlotImage(*items[1]).sprite(), items[1]->spriteCollectSuggest);
    EXPECT_EQ(SlotImage(*items[2]).sprite(), items[2]->sprite);
}

TEST_F(ItemCollectTest, TheGoalWithEveryItemTakenWins) {
    auto items = LoadWithItems(2);
    // No frame runs before the win check: an item counts from the touch, even while its copy is
    // still on the way.
    for (ItemCollect* item : items) item->OnTriggerEnter2D(Toucher("Player"));
    controller->attempt().CheckWin();
    EXPECT_TRUE(level()->isWin);
}

TEST_F(ItemCollectTest, AnItemWithoutSlotPicturesOrParts) {
    // Level 12's own item has no pictures, parts or effect: taking it still counts.
    Load(12);
    ItemCollect* item = level()->listItemCollect[0].get();
    item->OnTriggerEnter2D(Toucher("Player"));
    // Long enough for a flight or fade to run, so a step that relied on the absent parts would
    // show up here.
    engine.RunSeconds(3.0f);
    EXPECT_TRUE(item->isCollected);
    controller->attempt().CheckWin();
    EXPECT_TRUE(level()->isWin);
}

}  // namespace
}  // namespace levelplaytest
