/*
 * Builds the list of things the editor can place and carries out a placement. BuildPalette reads
 * no files itself: the three readers below it supply the levels, prop paths and hazard types, and
 * it takes one sample object for each kind of part found in the levels. Hazard types without a
 * sample get a bare object, and the result is sorted by group. PlaceEntry then turns a chosen
 * entry into the matching LevelDocument command.
 */
#include "app/editor/palette.h"

#include <algorithm>
#include <fstream>
#include <set>
#include <sstream>

#include "app/editor/level_document.h"
#include "app/level_verifier.h"
#include "engine/core/context.h"
#include "engine/resources/resource_paths.h"
#include "engine/resources/type_registry.h"
#include "game/hazards/hazards_types.h"

namespace {

using Json = nlohmann::ordered_json;

/// Hazard-folder types that only help another part (the lethal slot of a
/// skeleton, a tween, the camera's widening): never placed on their own.
const std::set<std::string> kHelperTypes = {"SlotCollider", "TweenAnimation", "ScaleScreen",
                                            "GroundDynamic"};

/// `object[key]` when it is a string, else "" (a layer or an enum may be written by number).
std::string StringAt(const Json& object, const char* key) {
    if (!object.is_object()) return {};
    auto it = object.find(key);
    return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
}

/// The first component type of `types` found in `object` or below it, depth first.
std::string FirstComponentOf(const Json& object, const std::set<std::string>& types) {
    // The object's own components are tried before its children, so a type on the parent wins over
    // one deeper down. The name returned also serves as the palette label.
    for (const Json& c : object.value("components", Json::array()))
        if (c.is_object() && types.contains(StringAt(c, "type"))) return StringAt(c, "type");
    for (const Json& child : object.value("children", Json::array()))
        if (std::string found = FirstComponentOf(child, types); !found.empty()) return found;
    return {};
}

// Looks at the object itself and not below it, unlike FirstComponentOf. The pointer leads into
// `object` and lives no longer than it does.
const Json* ComponentIn(const Json& object, const std::string& type) {
    auto list = object.find("components");
    if (list == object.end() || !list->is_array()) return nullptr;
    for (const Json& c : *list)
        if (c.is_object() && StringAt(c, "type") == type) return &c;
    return nullptr;
}

/// True when every reference inside `object` names it or something below it,
/// so a copy stands on its own in another level.
bool SelfContained(const Json& value, const std::string& name) {
    if (value.is_object()) {
        if (auto it = value.find("ref"); it != value.end() && it->is_string()) {
            const std::string path = it->get<std::string>();
            // The slash keeps longer names apart: for "Saw", the references "Saw" and "Saw/Blade"
            // pass, while "Sawmill" and "Root/Saw" do not.
            if (path != name && path.rfind(name + "/", 0) != 0) return false;
        }
        // Goes through the members of a reference object as well, since they may hold further
        // references.
        for (const auto& [key, child] : value.items())
            if (!SelfContained(child, name)) return false;
    } else if (value.is_array()) {
        for (const Json& child : value)
            if (!SelfContained(child, name)) return false;
    }
    return true;
}

/// The palette group and label of a top-level level object, or empty when
/// it is not a part the palette offers (Root, Hint, Tutorial, prop instances).
std::pair<std::string, std::string> RoleOf(const Json& object,
                                           const std::set<std::string>& hazards) {
    // The order of the tests decides the role. A hazard anywhere in the object comes first, then
    // an item, then the tag, and the layer last, so an object tagged "Trap" with a hazard
    // component in a child is listed as that hazard.
    if (!object.is_object() || object.contains("template")) return {};
    const std::string name = StringAt(object, "name");
    if (name == "Root" || name == "Hint" || name == "Tutorial") return {};
    if (std::string hazard = FirstComponentOf(object, hazards); !hazard.empty())
        return {"Hazards", hazard};
    if (!FirstComponentOf(object, {"ItemCollect"}).empty()) return {"Items", "Item"};
    const std::string tag = StringAt(object, "tag");
    const std::string layer = StringAt(object, "layer");
    if (tag == "Trap") {
        const Json* trap = ComponentIn(object, "Trap");
        // A trap without a Trap component, without a trapType, or with one written as a number is
        // labelled "Trap (Normal)".
        std::string type = trap ? StringAt(*trap, "trapType") : "";
        return {"Traps", "Trap (" + (type.empty() ? std::string("Normal") : type) + ")"};
    }
    if (tag == "BoxLose") return {"Walls and zones", "Lose box"};
    if (tag == "BoxDetect")
        return {"Walls and zones",
                layer == "BoxContainWin" ? "Detect box around the goal" : "Detect box"};
    if (tag == "BoxWater") return {"Walls and zones", "Water"};
    if (layer == "Wall" && ComponentIn(object, "BoxCollider2D")) return {"Walls and zones", "Wall"};
    return {};
}

}  // namespace

std::vector<PaletteEntry> BuildPalette(const LevelSources& levels,
                                       const std::vector<std::string>& propPaths,
                                       const std::vector<std::string>& hazardTypes) {
    std::vector<PaletteEntry> out;
    PaletteEntry hanging;
    // This entry carries no template or object, because placing it moves the Root the level
    // already has.
    hanging.kind = PaletteEntry::Kind::HangingPoint;
    hanging.group = "Character";
    hanging.label = "Hanging point";
    hanging.source = "Root";
    out.push_back(std::move(hanging));
    for (const std::string& path : propPaths) {
        PaletteEntry prop;
        prop.kind = PaletteEntry::Kind::Prop;
        prop.group = "Props";
        // Without a slash find_last_of gives npos, and npos + 1 wraps to 0, so the whole path
        // becomes the label.
        prop.label = path.substr(path.find_last_of('/') + 1);
        prop.templatePath = path;
        prop.source = "Levels/Props";
        out.push_back(std::move(prop));
    }
    const std::set<std::string> hazards(hazardTypes.begin(), hazardTypes.end());
    // Labels already offered. The first usable object of each label becomes its sample, so the
    // order of `levels` decides which level it comes from.
    std::set<std::string> found;
    for (const auto& [levelName, level] : levels)
        for (const Json& object : level.value("children", Json::array())) {
            auto [group, label] = RoleOf(object, hazards);
            if (label.empty() || found.contains(label)) continue;
            // Tested before the label is marked as found, so an object with references to the rest
            // of its level leaves the place open for a later one that stands alone.
            if (!SelfContained(object, StringAt(object, "name"))) continue;
            found.insert(label);
            PaletteEntry part;
            part.group = group;
            part.label = label;
            part.object = object;
            part.source = levelName;
            out.push_back(std::move(part));
        }
    for (const std::string& type : hazardTypes) {
        // Works because RoleOf labels a hazard with its component type, so the two loops compare
        // the same names.
        if (found.contains(type)) continue;
        PaletteEntry part;
        part.group = "Hazards";
        part.label = type;
        // The smallest object that can be placed: the type doubles as its name, and its one
        // component writes no fields and so takes its defaults.
        part.object = Json{{"name", type}, {"components", Json::array({Json{{"type", type}}})}};
        part.source = "component";
        out.push_back(std::move(part));
    }
    // Must be stable: within a group, entries keep the order they were added in, so hazards
    // sampled from levels stay ahead of the bare ones. A group missing from `order` gets rank 6
    // and goes last.
    std::stable_sort(out.begin(), out.end(), [](const PaletteEntry& a, const PaletteEntry& b) {
        static const std::vector<std::string> order = {"Character", "Props", "Walls and zones",
                                                       "Items",     "Traps", "Hazards"};
        auto rank = [](const std::string& g) {
            return std::find(order.begin(), order.end(), g) - order.begin();
        };
        return rank(a.group) < rank(b.group);
    });
    return out;
}

LevelSources ReadShippedLevels() {
    LevelSources out;
    const int last = LastLevelNumber();
    // Goes up by number, so BuildPalette takes its samples from the lowest level that has them. A
    // number without a file is skipped.
    for (int n = 1; n <= last; ++n) {
        const std::string name = "Level_" + std::to_string(n);
        auto file = engine::ResourcePaths::Resolve("Levels/" + name, ".json");
        if (!file) continue;
        std::ifstream in(*file, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        // With exceptions off, broken text gives a discarded value, which is not an object, so
        // that level is left out and the others still count.
        Json json = Json::parse(text.str(), nullptr, /*allow_exceptions=*/false);
        if (json.is_object()) out.emplace_back(name, std::move(json));
    }
    return out;
}

std::vector<std::string> PropTemplatePaths() {
    // A set, so a prop present under several roots is listed once, and the names come out in
    // alphabetical order.
    std::set<std::string> names;
    for (const std::filesystem::path& root : engine::ResourcePaths::Roots()) {
        std::error_code ec;
        // With ec a root that has no such folder gives an empty range instead of throwing.
        for (const auto& entry : std::filesystem::directory_iterator(root / "Levels" / "Props", ec))
            if (entry.path().extension() == ".json" && entry.path().stem() != "Character")
                names.insert(entry.path().stem().string());
    }
    std::vector<std::string> out;
    for (const std::string& n : names) out.push_back("Levels/Props/" + n);
    return out;
}

std::vector<std::string> HazardComponentTypes() {
    // A context of its own holds only what the hazards folder registers.
    engine::Context scratch;
    // Has to follow the construction of `scratch`, so that the types are registered there, and to
    // precede the Names() call that lists them.
    RegisterHazardsTypes();
    std::vector<std::string> out;
    // Leaving helpers out here works twice over: they get no bare entry, and an object whose only
    // hazard-folder component is a helper is not taken for a hazard by RoleOf. The names are
    // copied, so the list outlives `scratch`.
    for (const std::string& name : engine::TypeRegistry::Instance().Names())
        if (!kHelperTypes.contains(name)) out.push_back(name);
    return out;
}

// Every case reports a refused change through `error` and returns false.
bool PlaceEntry(LevelDocument& document, const PaletteEntry& entry, engine::Vec2 at,
                std::string& error) {
    switch (entry.kind) {
        case PaletteEntry::Kind::Prop:
            return document.Place(entry.templatePath, at, error);
        case PaletteEntry::Kind::Part:
            return document.PlaceObject(entry.object, at, error);
        case PaletteEntry::Kind::HangingPoint:
            // MoveTo acts on the selection, so Root has to be selected first. It stays selected
            // afterwards, even when the move is refused.
            if (!document.Select("Root")) {
                error = "the level has no Root object";
                return false;
            }
            return document.MoveTo(at, error);
    }
    return false;
}
