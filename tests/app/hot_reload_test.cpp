// A level edited on disk while the game runs: its next attempt plays the new
// version; a version that does not load is reported and the last good one plays.
#include <chrono>
#include <fstream>

#include "app/editor/level_document.h"
#include "engine/core/game_object.h"
#include "engine/resources/resource_paths.h"
#include "tests/app/app_fixture.h"

namespace apptest {
namespace {

// Edits level 1 through a LevelDocument, writes each version into a resource root of the test's
// own and loads the level after each write to see which one plays. The goal's x tells the versions
// apart: 1.0 first, then -1.5, and still -1.5 after a write that does not load.
TEST_F(AppTest, ALevelChangedOnDiskPlaysFromItsNextAttempt) {
    Start();
    const auto levels = dir / "resources" / "Levels";
    std::filesystem::create_directories(levels);
    engine::ResourcePaths::PrependRoot(dir / "resources");
    std::string error;
    auto doc = LevelDocument::Open(INKWAY_SOURCE_RESOURCES "/Levels/Level_1.json", error);
    ASSERT_TRUE(doc) << error;
    int saves = 0;
    auto save = [&](const std::string& text) {
        std::ofstream(levels / "Level_1.json") << text;
        // Writes in quick succession can get the same file time, so each save pushes it further
        // ahead, by 1, 2 and then 3 seconds, and a later version is also newer on disk.
        std::filesystem::last_write_time(levels / "Level_1.json",
                                         std::filesystem::last_write_time(levels / "Level_1.json") +
                                             std::chrono::seconds(++saves));
    };
    auto goalX = [&] {
        engine::Transform* goal =
            level() ? level()->gameObject()->transform().Find("Goal") : nullptr;
        return goal ? goal->localPosition().x : -100.0f;
    };

    ASSERT_TRUE(doc->Select("Goal") && doc->MoveTo({1.0f, -6.0f}, error)) << error;
    save(doc->Text());
    Load(1);
    EXPECT_FLOAT_EQ(goalX(), 1.0f);

    ASSERT_TRUE(doc->MoveTo({-1.5f, -6.0f}, error)) << error;
    save(doc->Text());
    EXPECT_FLOAT_EQ(goalX(), 1.0f) << "the attempt on stage plays on";
    Load(1);
    EXPECT_FLOAT_EQ(goalX(), -1.5f);

    // Here rootObject is a plain number, which is refused as the reference the field needs.
    save(R"({"name": "Level_1", "components": [{"type": "Level", "rootObject": 3}]})");
    Load(1);
    EXPECT_FLOAT_EQ(goalX(), -1.5f);
    const auto errors = Events("log_error");
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0]["message"].get<std::string>().find("rootObject"), std::string::npos)
        << errors[0].dump();
}

}  // namespace
}  // namespace apptest
