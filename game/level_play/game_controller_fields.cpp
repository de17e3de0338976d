// The template fields of GameController, the Pen and their data records.
#include <string>

#include "engine/core/layers.h"
#include "engine/physics/physics.h"
#include "engine/render/line_renderer.h"
#include "engine/resources/template_field.h"
#include "engine/resources/type_registry.h"
#include "game/level_play/game_controller.h"
#include "game/level_play/line_data.h"
#include "game/level_play/pen.h"

namespace {

/// The layer mask as a number or a list of layer names; an unknown name is an error.
bool ParseLayerMask(uint32_t& mask, const nlohmann::json& v, engine::LoadContext& ctx,
                    std::string& error) {
    // A value that is not an array must be an integer, which the parser for unsigned fields reads;
    // a fraction, string or object ends in the error below, which quotes it.
    if (!v.is_array()) {
        if (v.is_number_integer()) return engine::FieldTraits<unsigned>::Parse(v, mask, ctx, error);
        error = "expected a layer mask (a number or a list of layer names), got " + v.dump();
        return false;
    }
    // The bits gather in a local, so a bad entry halfway through the list leaves `mask` as it was.
    // An empty list gives 0.
    uint32_t result = 0;
    for (const auto& name : v) {
        if (!name.is_string()) {
            error = "expected a layer name, got " + name.dump();
            return false;
        }
        int layer = engine::Layers::NameToLayer(name.get<std::string>());
        // This test must come before the shift, since shifting by a negative count is undefined.
        if (layer < 0) {
            error = "unknown layer \"" + name.get<std::string>() + "\"";
            return false;
        }
        // Layer n becomes bit n: names on layers 3 and 5 give 8 | 32 = 40. A name listed twice
        // changes nothing.
        result |= 1u << layer;
    }
    mask = result;
    return true;
}

}  // namespace

void LineData::Reflect(engine::RecordType<LineData>& t) {
    t.Field("colorGradient", &LineData::colorGradient).Field("particle", &LineData::particle);
}

void LevelBonusData::Reflect(engine::RecordType<LevelBonusData>& t) {
    t.Field("isPass", &LevelBonusData::isPass)
        .Field("position", &LevelBonusData::position)
        .Field("resourcesPath", &LevelBonusData::resourcesPath);
}

// Only authored settings are registered; run-time state such as currentLevel and currentLevelID is
// left out, so a template has no field for it.
void GameController::Reflect(engine::ComponentType<GameController>& type) {
    type.Field("levelParent", &GameController::levelParent)
        .Field("showLevelBonus", &GameController::showLevelBonus)
        .Field("listLevelBonusData", &GameController::listLevelBonusData)
        .Field("currentSwingObject", &GameController::currentSwingObject);
}

void Pen::Reflect(engine::ComponentType<Pen>& type) {
    type.Field("speedMovement", &Pen::speedMovement)
        .Field("line", &Pen::line)
        .Field("lineCollision", &Pen::lineCollision)
        .Setter<std::vector<std::string>>(
            "blockDrawLayer",
            [](Pen& c, const nlohmann::json& v, engine::LoadContext& ctx, std::string& error) {
                // A setter takes the place of a plain field here so that templates may name the
                // layers; a false result leaves the reason in `error`.
                return ParseLayerMask(c.blockDrawLayer, v, ctx, error);
            })
        .Field("lengthLineLimit", &Pen::lengthLineLimit);
}
