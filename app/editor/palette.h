// The editor's palette: every kind of level part there is, ready to place.
//
// Props are the templates of Levels/Props. Every other part (walls, lose,
// detect and water boxes, items, each trap, the cannon, moving objects and
// physics props) is written inline in the levels, so the palette takes its
// entry from the first shipped level that holds one (a working example with
// its skeletons, colliders and impact effect), and, for a hazard component
// no level uses yet, a plain object carrying that component. The character's
// hanging point (the level's Root) is an entry too: placing it moves Root.
#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/math.h"

class LevelDocument;

struct PaletteEntry {
    enum class Kind { Prop, Part, HangingPoint };
    Kind kind = Kind::Part;
    /// "Props", "Walls and zones", "Items", "Traps", "Hazards", "Character".
    std::string group;
    /// "Goal", "Wall", "Trap (Boom)", "TrapFire119"...
    std::string label;
    /// Prop: the template's resource path.
    std::string templatePath;
    /// Part: the object as a level writes it.
    nlohmann::ordered_json object;
    /// Where it came from: "Level_11", "Levels/Props", "component".
    std::string source;
};

/// Level files by name ("Level_3") with their JSON, in level order.
using LevelSources = std::vector<std::pair<std::string, nlohmann::ordered_json>>;

/// Builds the palette from `levels`, the prop template paths and the hazard
/// component types.
std::vector<PaletteEntry> BuildPalette(const LevelSources& levels,
                                       const std::vector<std::string>& propPaths,
                                       const std::vector<std::string>& hazardTypes);

/// The shipped levels (Levels/Level_1 up to the last one) read from the resources.
LevelSources ReadShippedLevels();
/// Resource paths of the prop templates in every resource root's Levels/Props,
/// but the character rig (every level has it under Root).
std::vector<std::string> PropTemplatePaths();
/// The component types the hazards folder registers that are level parts of
/// their own (not helpers such as SlotCollider), sorted.
std::vector<std::string> HazardComponentTypes();

/// Places `entry` at `at` (snapped) into `document`.
bool PlaceEntry(LevelDocument& document, const PaletteEntry& entry, engine::Vec2 at,
                std::string& error);
