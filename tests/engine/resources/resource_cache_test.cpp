// The template and asset caches: sharing, UnloadUnused and data assets.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "engine/resources/resource_paths.h"
#include "tests/engine/resources/resource_test_types.h"
#include "tests/support/test_support.h"

namespace restest {
namespace {

using engine::AssetCache;
using engine::Resources;
using engine::log::Level;

// Checks who keeps loaded templates and assets alive: a second load must give back the same shared
// pointer, and an unload may drop an entry only when nothing outside the cache still needs it. The
// tests watch lifetimes through weak_ptr, which adds no owner, and compare pointers rather than
// contents to tell a cached result from a new parse. Paths resolve against the resource root that
// the base fixture adds. The reload tests put a scratch root in front of it and take one file
// through good, broken and deleted states.
class ResourceCacheTest : public ResourcesTest {};

TEST_F(ResourceCacheTest, LoadReturnsTheSameTemplate) {
    auto first = Resources::Load("Tests/Prop");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(Resources::Load("Tests/Prop"), first);
    EXPECT_EQ(Resources::cachedTemplateCount(), 1u);
}

TEST_F(ResourceCacheTest, NestedTemplatesComeFromTheCache) {
    auto level = Resources::Load("Tests/Level_Sample");
    ASSERT_NE(level, nullptr);
    auto prop = Resources::Load("Tests/Prop");
    EXPECT_EQ(level->root().children[1].instanceOf, prop);
    EXPECT_EQ(level->root().children[2].instanceOf, prop);
}

TEST_F(ResourceCacheTest, UnloadUnusedDropsOnlyTemplatesNobodyHolds) {
    // The temporary shared_ptr from Load ends with this statement, so the test itself never owns
    // the prop.
    std::weak_ptr<const engine::Template> prop = Resources::Load("Tests/Prop");
    auto level = Resources::Load("Tests/Level_Sample");
    // Two entries, not one per instance: both prop children of the level share a single cached
    // template.
    ASSERT_EQ(Resources::cachedTemplateCount(), 2u);

    Resources::UnloadUnused();  // the level holds the prop it instances
    EXPECT_EQ(Resources::cachedTemplateCount(), 2u);
    EXPECT_FALSE(prop.expired());

    level.reset();
    // The prop becomes unused only once the level is gone, yet one call must free both, whichever
    // entry is visited first.
    Resources::UnloadUnused();
    EXPECT_EQ(Resources::cachedTemplateCount(), 0u);
    EXPECT_TRUE(prop.expired());
}

TEST_F(ResourceCacheTest, UnloadUnusedAssetsKeepsParsedTemplates) {
    std::weak_ptr<const engine::Template> level = Resources::Load("Tests/Level_Sample");
    std::weak_ptr<TestSprite> loose = Resources::LoadAsset<TestSprite>("Sprites/loose");
    Resources::UnloadUnusedAssets();
    EXPECT_FALSE(level.expired());
    // Pointer equality shows the template was kept and not parsed again.
    EXPECT_EQ(Resources::Load("Tests/Level_Sample"), level.lock());
    EXPECT_TRUE(loose.expired());
}

TEST_F(ResourceCacheTest, AssetsStayWhileAnInstanceHoldsThem) {
    auto level = Resources::Load("Tests/Level_Sample");
    ASSERT_NE(level, nullptr);
    level.reset();
    // The temporary template lives to the end of this statement, long enough for Instantiate to
    // read it through the reference; after that the test holds no template.
    engine::GameObject* root = Resources::Instantiate(*Resources::Load("Tests/Level_Sample"));
    ASSERT_NE(root, nullptr);
    std::weak_ptr<TestSprite> head = MoverAt(root, "")->sprite();

    Resources::UnloadUnused();
    // A live instance does not keep its template cached. Its sprite survives because the Mover has
    // its own shared_ptr to it.
    EXPECT_EQ(Resources::cachedTemplateCount(), 0u);
    EXPECT_FALSE(head.expired());
    EXPECT_EQ(Resources::LoadAsset<TestSprite>("Sprites/head"), head.lock());

    scene().DestroyImmediate(root);
    // The Mover has to be gone, and its sprite reference with it, before the unload runs;
    // otherwise the sprite would still count as used.
    scene().FlushDestroys();
    Resources::UnloadUnused();
    EXPECT_TRUE(head.expired());
    EXPECT_EQ(AssetCache::size(), 0u);
}

TEST_F(ResourceCacheTest, ClearCacheLeavesHoldersTheirCopies) {
    auto prop = Resources::Load("Tests/Prop");
    auto sprite = Resources::LoadAsset<TestSprite>("Sprites/a");
    Resources::ClearCache();
    EXPECT_EQ(Resources::cachedTemplateCount(), 0u);
    EXPECT_EQ(AssetCache::size(), 0u);
    // Since `prop` still owns the old template, a new one cannot land on the same address, so the
    // inequality is reliable.
    EXPECT_NE(Resources::Load("Tests/Prop"), prop);  // a fresh parse
    EXPECT_EQ(sprite->path, "Sprites/a");
}

TEST_F(ResourceCacheTest, FailedAssetLoadsAreLoggedAndNotCached) {
    EXPECT_EQ(Resources::LoadAsset<TestSprite>("Missing/x"), nullptr);
    EXPECT_TRUE(
        log.ContainsFragment(Level::Error, R"(cannot load asset "Missing/x": no such sprite)"));
    // With nothing stored for the failure, a later load of the same path starts over.
    EXPECT_EQ(AssetCache::size(), 0u);
}

TEST_F(ResourceCacheTest, RecordsLoadAsDataAssets) {
    auto line = Resources::LoadAsset<LineRecord>("Tests/Line_Data");
    ASSERT_NE(line, nullptr);
    EXPECT_FLOAT_EQ(line->width, 0.2f);
    // Each channel is a byte over 255, for example 0x33 is 51 and 51 / 255 is 0.2.
    EXPECT_EQ(line->color, Color(0x11 / 255.0f, 0x22 / 255.0f, 0x33 / 255.0f, 1));
    ASSERT_NE(line->texture, nullptr);
    EXPECT_EQ(line->texture->path, "Sprites/line");
    EXPECT_EQ(Resources::LoadAsset<LineRecord>("Tests/Line_Data"), line);
}

TEST_F(ResourceCacheTest, BadDataAssetNamesItsFileAndField) {
    EXPECT_EQ(Resources::LoadAsset<LineRecord>("Tests/Line_Bad"), nullptr);
    EXPECT_TRUE(log.ContainsFragment(
        Level::Error, R"(Tests/Line_Bad.json: /width: expected a number, got "wide")"));
    // Through a template field the message also says where the field is.
    std::string error;
    EXPECT_EQ(Resources::ParseTemplate(
                  R"({"components": [{"type": "Mover", "line": "Tests/Line_Bad"}]})", "T", error),
              nullptr);
    EXPECT_NE(
        error.find(
            R"(T: /components/0/line: cannot load asset "Tests/Line_Bad": Tests/Line_Bad.json: /width)"),
        std::string::npos)
        << error;
}

}  // namespace
}  // namespace restest

namespace restest {
namespace {

// A template file in a root of its own that the test rewrites.
class TemplateReloadTest : public ResourcesTest {
protected:
    void SetUp() override {
        ResourcesTest::SetUp();
        root = engine::testing::ScratchPath("reload");
        // Leftovers of an earlier run go first, then the folder is made, because ofstream does not
        // create missing directories.
        std::filesystem::remove_all(root);
        std::filesystem::create_directories(root / "Edited");
        engine::ResourcePaths::PrependRoot(root);
    }
    void TearDown() override { std::filesystem::remove_all(root); }
    /// Writes the file and moves its time on, as a later save would.
    void WriteFile(const std::string& text) {
        const auto file = root / "Edited" / "Level.json";
        std::ofstream(file) << text;
        // The temporary stream above has closed by now, so its final flush cannot overwrite the
        // time set here. The step grows with each save: writes made at about time t are stamped
        // t+1, t+2 and t+3 seconds, so they differ even on a file system with coarse timestamps.
        std::filesystem::last_write_time(
            file, std::filesystem::last_write_time(file) + std::chrono::seconds(++saves));
    }
    std::filesystem::path root;
    int saves = 0;
    std::string error;
};

TEST_F(TemplateReloadTest, AChangedFileIsReadAgainAndABrokenOneKeepsTheLastGoodVersion) {
    WriteFile(R"({"name": "First"})");
    auto first = Resources::Load("Edited/Level");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(Resources::ReloadIfChanged("Edited/Level", error), engine::ReloadResult::Unchanged);

    WriteFile(R"({"name": "Second"})");
    EXPECT_EQ(Resources::ReloadIfChanged("Edited/Level", error), engine::ReloadResult::Reloaded);
    // The reload replaces the cached entry and leaves the old template to whoever holds it.
    EXPECT_EQ(Resources::Load("Edited/Level")->root().name, "Second");
    EXPECT_EQ(first->root().name, "First") << "a template already handed out never changes";

    WriteFile(R"({"name": "Third", "components": [{"type": "NoSuchType"}]})");
    EXPECT_EQ(Resources::ReloadIfChanged("Edited/Level", error), engine::ReloadResult::Failed);
    EXPECT_NE(error.find("Edited/Level.json"), std::string::npos) << error;
    EXPECT_NE(error.find("NoSuchType"), std::string::npos) << error;
    EXPECT_EQ(Resources::Load("Edited/Level")->root().name, "Second");
    EXPECT_EQ(Resources::ReloadIfChanged("Edited/Level", error), engine::ReloadResult::Unchanged)
        << "the same broken file is reported once";

    // A deleted file counts as a failed reload, not as a reason to drop the cached template.
    std::filesystem::remove(root / "Edited" / "Level.json");
    EXPECT_EQ(Resources::ReloadIfChanged("Edited/Level", error), engine::ReloadResult::Failed);
    EXPECT_EQ(Resources::Load("Edited/Level")->root().name, "Second");
}

TEST_F(TemplateReloadTest, ATemplateNeverLoadedIsLeftToLoad) {
    // The file does not exist here either, so a reload that looked at the disk first would report
    // Failed.
    EXPECT_EQ(Resources::ReloadIfChanged("Edited/Level", error), engine::ReloadResult::Unchanged);
}

}  // namespace
}  // namespace restest
