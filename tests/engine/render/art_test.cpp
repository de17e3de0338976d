// The generated sprite set (target `sprites`): every sprite the game names
// loads from the build's resources at a sensible world size. Skipped when
// the sprites have not been built next to this test.
#include <SDL.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/render/sprite.h"
#include "tests/engine/render/render_test_support.h"

namespace rendertest {
namespace {

// The build's resources folder, found from this executable (<build>/tests/..).
std::filesystem::path BuildResources() {
    char* base = SDL_GetBasePath();
    if (!base) return {};
    std::filesystem::path dir(base);
    SDL_free(base);
    return (dir / ".." / "resources").lexically_normal();
}

class ArtTest : public RenderTest {};

TEST_F(ArtTest, EverySpriteOfTheSetLoadsAtAWorldSize) {
    const auto resources = BuildResources();
    if (!std::filesystem::exists(resources / "Sprites" / "character_head.png"))
        GTEST_SKIP() << "generated sprites not found under " << resources
                     << " (build the target sprites)";
    engine::ResourcePaths::PrependRoot(resources);

    engine::log::Capture capture;
    for (const char* name : {"character_head",
                             "character_body",
                             "character_arm",
                             "character_leg",
                             "swing_balloon",
                             "swing_propeller",
                             "goal_zone",
                             "tile_wall",
                             "tile_platform",
                             "spike",
                             "water",
                             "collectible_star",
                             "cursor_pencil",
                             "cursor_hand",
                             "particle_square",
                             "particle_circle",
                             "runner_run_1",
                             "runner_run_2",
                             "runner_run_3",
                             "runner_run_4",
                             "runner_jump",
                             "runner_crate_small",
                             "runner_crate_tall",
                             "runner_crate_wide",
                             "runner_bird_1",
                             "runner_bird_2",
                             "runner_cloud_big",
                             "runner_cloud_small",
                             "runner_earth"}) {
        SCOPED_TRACE(name);
        auto sprite = engine::Sprite::Load(std::string("Sprites/") + name);
        ASSERT_FALSE(sprite->isPlaceholder());
        EXPECT_FLOAT_EQ(sprite->pixelsPerUnit(), 100.0f);
        const Vec2 size = sprite->size();
        EXPECT_GE(std::max(size.x, size.y), 0.3f);
        EXPECT_LE(std::max(size.x, size.y), 3.0f);
        EXPECT_TRUE(sprite->pivot().x >= 0 && sprite->pivot().x <= 1 && sprite->pivot().y >= 0 &&
                    sprite->pivot().y <= 1);
    }
    EXPECT_EQ(capture.Count(engine::log::Level::Error), 0u);
    // Tiles are whole units, so they line up in a grid.
    EXPECT_EQ(engine::Sprite::Load("Sprites/tile_wall")->size(), (Vec2{1.0f, 1.0f}));
    EXPECT_FLOAT_EQ(engine::Sprite::Load("Sprites/tile_platform")->size().x, 2.0f);
    EXPECT_FLOAT_EQ(engine::Sprite::Load("Sprites/water")->size().x, 2.0f);
    // Scrolling strips are one unit wide: their x scale is the strip's width.
    for (const char* strip : {"runner_ground", "runner_hills"})
        EXPECT_FLOAT_EQ(engine::Sprite::Load(std::string("Sprites/") + strip)->size().x, 1.0f)
            << strip;
}

}  // namespace
}  // namespace rendertest
