// Authoring mistakes in level templates and scene fields: a clear error
// naming the file or field, and a game that goes on.
#include <nlohmann/json.hpp>

#include "engine/resources/resources.h"
#include "tests/game/level_play/level_play_fixture.h"

namespace levelplaytest {
namespace {

using engine::log::Level::Error;

TEST_F(LevelPlayTest, BrokenLevelTemplatesAreReportedAndTheStageStaysPlayable) {
    struct Case {
        int id;
        const char* fragment;  // what the error names
    };
    const Case cases[] = {
        {98, "Levels/Level_98"},  // not valid JSON
        {96, "Missing/Root"},     // a reference to an object the template lacks
        {97, "has no Level"},     // no Level on the root
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        engine::log::Capture log;
        Load(3);
        controller->LoadLevel(c.id);
        EXPECT_TRUE(log.ContainsFragment(Error, c.fragment));
        EXPECT_FALSE(controller->currentLevel);
        // Drawing and the buttons do nothing harmful on the empty stage.
        Draw(Stroke({0, 3}, {1, 0}));
        EXPECT_FALSE(pen->isMousePressed);
        gamePlay->OnClickHint();
        controller->attempt().CheckWin();
        controller->attempt().DOLose();
        EXPECT_FALSE(controller->attempt().StayAtBoxWin());
        engine.RunSeconds(0.5f);
    }
    // Skip still moves on from the empty stage.
    controller->currentLevelID = 2;
    LocalStorage::SetCurrentLevelID(2);
    gamePlay->OnClickSkip();
    engine.RunSeconds(0.5f);
    ASSERT_NE(level(), nullptr);
    EXPECT_EQ(level()->gameObject()->name(), "Level_3");
}

TEST_F(LevelPlayTest, BlockDrawLayerReadsLayerNamesOrANumber) {
    struct Case {
        nlohmann::json value;
        bool ok;
        uint32_t mask;
    };
    const Case cases[] = {
        {nlohmann::json::array({"Wall", "BoxContainWin"}), true,
         engine::Layers::GetMask({"Wall", "BoxContainWin"})},
        {512, true, 512u},
        {nlohmann::json::array({"Wall", "NoSuchLayer"}), false, 0},
        {"Wall", false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value.dump());
        engine::log::Capture log;
        const nlohmann::json json = {
            {"components",
             {{{"type", "GameController"}},
              {{"type", "Pen"}, {"blockDrawLayer", c.value}, {"speedMovement", 4.5}}}}};
        GameObject* object = engine::Resources::InstantiateFromJsonValue(json, "Controller");
        if (!c.ok) {
            EXPECT_EQ(object, nullptr);
            EXPECT_TRUE(log.ContainsFragment(Error, "blockDrawLayer"));
            continue;
        }
        ASSERT_NE(object, nullptr);
        auto* made = object->GetComponent<Pen>();
        EXPECT_EQ(made->blockDrawLayer, c.mask);
        EXPECT_FLOAT_EQ(made->speedMovement, 4.5f);
        EXPECT_EQ(GameController::instance.get(),
                  controller);  // the first controller stays the one
        scene().DestroyImmediate(object);
    }
}

TEST_F(LevelPlayTest, BonusListAndSwingTemplateComeFromTheSceneTemplate) {
    const nlohmann::json json = {
        {"components",
         {{{"type", "GameController"},
           {"showLevelBonus", true},
           {"currentSwingObject", "Skins/Swing_Other"},
           {"listLevelBonusData",
            {{{"position", 5}, {"resourcesPath", "LevelsBonus/LevelBonus_1"}},
             {{"isPass", true}}}}}}}};
    GameObject* object = engine::Resources::InstantiateFromJsonValue(json, "Controller");
    ASSERT_NE(object, nullptr);
    auto* made = object->GetComponent<GameController>();
    ASSERT_EQ(made->listLevelBonusData.size(), 2u);
    EXPECT_EQ(made->listLevelBonusData[0].position, 5);
    EXPECT_EQ(made->listLevelBonusData[1].resourcesPath, "LevelsBonus/LevelBonus_");  // the default
    EXPECT_TRUE(made->listLevelBonusData[1].isPass);
    ASSERT_TRUE(made->currentSwingObject);
    EXPECT_EQ(made->currentSwingObject->root().name, "Swing_Other");

    // A bonus level kept as its own data file.
    auto data = engine::Resources::LoadAsset<LevelBonusData>("LevelsBonus/Bonus_Data");
    ASSERT_TRUE(data);
    EXPECT_EQ(data->position, 5);
    EXPECT_FALSE(data->isPass);

    engine::log::Capture log;
    const nlohmann::json bad = {
        {"components", {{{"type", "GameController"}, {"currentSwingObject", "Skins/Nope"}}}}};
    EXPECT_EQ(engine::Resources::InstantiateFromJsonValue(bad, "Controller"), nullptr);
    EXPECT_TRUE(log.ContainsFragment(Error, "Skins/Nope"));
}

}  // namespace
}  // namespace levelplaytest
