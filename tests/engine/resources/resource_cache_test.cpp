// The template and asset caches: sharing, UnloadUnused and data assets.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "tests/engine/resources/resource_test_types.h"

namespace restest {
namespace {

using engine::AssetCache;
using engine::Resources;
using engine::log::Level;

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
    std::weak_ptr<const engine::Template> prop = Resources::Load("Tests/Prop");
    auto level = Resources::Load("Tests/Level_Sample");
    ASSERT_EQ(Resources::cachedTemplateCount(), 2u);

    Resources::UnloadUnused();  // the level holds the prop it instances
    EXPECT_EQ(Resources::cachedTemplateCount(), 2u);
    EXPECT_FALSE(prop.expired());

    level.reset();
    Resources::UnloadUnused();
    EXPECT_EQ(Resources::cachedTemplateCount(), 0u);
    EXPECT_TRUE(prop.expired());
}

TEST_F(ResourceCacheTest, UnloadUnusedAssetsKeepsParsedTemplates) {
    std::weak_ptr<const engine::Template> level = Resources::Load("Tests/Level_Sample");
    std::weak_ptr<TestSprite> loose = Resources::LoadAsset<TestSprite>("Sprites/loose");
    Resources::UnloadUnusedAssets();
    EXPECT_FALSE(level.expired());
    EXPECT_EQ(Resources::Load("Tests/Level_Sample"), level.lock());
    EXPECT_TRUE(loose.expired());
}

TEST_F(ResourceCacheTest, AssetsStayWhileAnInstanceHoldsThem) {
    auto level = Resources::Load("Tests/Level_Sample");
    ASSERT_NE(level, nullptr);
    level.reset();
    engine::GameObject* root = Resources::Instantiate(*Resources::Load("Tests/Level_Sample"));
    ASSERT_NE(root, nullptr);
    std::weak_ptr<TestSprite> head = MoverAt(root, "")->sprite();

    Resources::UnloadUnused();
    EXPECT_EQ(Resources::cachedTemplateCount(), 0u);
    EXPECT_FALSE(head.expired());
    EXPECT_EQ(Resources::LoadAsset<TestSprite>("Sprites/head"), head.lock());

    scene().DestroyImmediate(root);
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
    EXPECT_NE(Resources::Load("Tests/Prop"), prop);  // a fresh parse
    EXPECT_EQ(sprite->path, "Sprites/a");
}

TEST_F(ResourceCacheTest, FailedAssetLoadsAreLoggedAndNotCached) {
    EXPECT_EQ(Resources::LoadAsset<TestSprite>("Missing/x"), nullptr);
    EXPECT_TRUE(
        log.ContainsFragment(Level::Error, R"(cannot load asset "Missing/x": no such sprite)"));
    EXPECT_EQ(AssetCache::size(), 0u);
}

TEST_F(ResourceCacheTest, RecordsLoadAsDataAssets) {
    auto line = Resources::LoadAsset<LineRecord>("Tests/Line_Data");
    ASSERT_NE(line, nullptr);
    EXPECT_FLOAT_EQ(line->width, 0.2f);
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
