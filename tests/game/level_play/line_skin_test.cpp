// Line skins reach the path through UpdateLineData: the colours apply at
// once and the pen-tip effect of the previous skin goes entirely, also
// when its template holds the particle system on a child.
#include <gtest/gtest.h>

#include "engine/render/line_renderer.h"
#include "engine/render/particle_system.h"
#include "engine/resources/resources.h"
#include "game/level_play/line_data.h"
#include "tests/game/level_play/level_play_fixture.h"

namespace levelplaytest {
namespace {

class LineSkinTest : public LevelPlayTest {
protected:
    std::shared_ptr<LineData> Line(const char* path) {
        auto data = engine::Resources::LoadAsset<LineData>(path);
        EXPECT_TRUE(data) << path;
        return data;
    }
    int LineChildren() const { return pen->line->transform().childCount(); }
};

TEST_F(LineSkinTest, EachChangeReplacesTheWholeEffectObject) {
    auto childFx = Line("Lines/Line_ChildFx");
    auto rootFx = Line("Lines/Line_Test");
    ASSERT_TRUE(childFx && rootFx);
    struct Step {
        const char* what;
        std::shared_ptr<LineData> data;
        bool effect;
    } steps[] = {
        {"effect on a child", childFx, true}, {"the same again", childFx, true},
        {"effect on the root", rootFx, true}, {"effect on a child after the root", childFx, true},
        {"no effect", nullptr, false},
    };
    for (const Step& s : steps) {
        LineData none;
        pen->UpdateLineData(s.data ? *s.data : none);
        engine.Frame();
        EXPECT_EQ(LineChildren(), s.effect ? 1 : 0) << s.what;
        EXPECT_EQ(static_cast<bool>(pen->fxLine), s.effect) << s.what;
        if (s.effect) {
            EXPECT_FALSE(pen->fxLine->isPlaying()) << s.what;
        }
    }
    EXPECT_EQ(pen->line->startColor(), engine::Color::White());
}

}  // namespace
}  // namespace levelplaytest
