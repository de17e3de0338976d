// Every sound level play asks for, heard on the recording audio back end:
// each case does one thing on a fresh level and names the clip it must start.
#include <functional>
#include <string>

#include "engine/physics/collider_2d.h"
#include "game/level_play/item_collect.h"
#include "tests/game/level_play/level_play_fixture.h"

namespace levelplaytest {
namespace {

class LevelSoundsTest : public LevelPlayTest {
protected:
    /// Runs frames until `done` holds or `seconds` pass.
    void RunUntil(const std::function<bool()>& done, float seconds) {
        const double start = engine.time().time;
        while (!done() && engine.time().time - start < seconds) engine.Frame();
    }
};

TEST_F(LevelSoundsTest, EachLevelPlayEventStartsItsSound) {
    struct Case {
        const char* what;
        int level;
        std::function<void()> act;
        /// The clip, or with a trailing '_' any clip of that lis
        const char* clip;
    };
    const Case cases[] = {
        {"drawing", 3,
         [this] {
             const Vec2 s = RootPosition();
             Press(s);
             Move({s.x, s.y - 1.0f});
         },
         "draw"},
        {"releasing the path", 3,
         [this] {
             const Vec2 s = RootPosition();
             Press(s);
             Move({s.x, s.y - 1.0f});
             ClearPlayed();
             Release({s.x, s.y - 1.0f});
         },
         "fly"},
        {"a detect box catching the character", 6,
         [this] {
             Draw(Stroke(RootPosition(), {1.6f, 3.0f}));
             ClearPlayed();  // the drawing and the flight
             RunUntil([this] { return rig()->isDetected; }, 3.0f);
         },
         "detect"},
        {"losing", 3, [this] { controller->attempt().DOLose(); }, "lose_"},
        {"taking an item", 3,
         [this] {
             auto* item = Make("Item", &level()->transform())->AddComponent<ItemCollect>();
             GameObject* toucher = Make("Toucher");
             toucher->SetTag("Player");
             item->OnTriggerEnter2D(*toucher->AddComponent<engine::BoxCollider2D>());
         },
         "earn_item"},
        {"showing the hint", 3, [this] { controller->ShowHint(); }, "hint"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Load(c.level);
        ClearPlayed();
        c.act();
        EXPECT_TRUE(WasPlayed(c.clip)) << "started: " << testing::PrintToString(Played());
    }
}

}  // namespace
}  // namespace levelplaytest
