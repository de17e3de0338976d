/*
 * Holds a level as JSON that keeps its key order and turns every edit into a function run on a
 * copy of it. Apply runs that function, has Check load the result, and only then keeps it and
 * stores the previous document and selection for Undo. The selection is a name, not a pointer, so
 * it survives the replacement of the document and is looked up afresh by each edit. Pointers from
 * Find, Selected and ComponentOf lead into the JSON they were given and last only until that JSON
 * is replaced or the list around them grows.
 */
#include "app/editor/level_document.h"

#include <fmt/format.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <system_error>

#include "engine/resources/file_write.h"
#include "engine/resources/json_text.h"
#include "engine/resources/resources.h"

namespace {

using Json = LevelDocument::Json;

/// The goal pad prop, with its win zone and its win pose (the child "PoseWin").
constexpr std::string_view kGoalProp = "Levels/Props/Goal";

/// Keeps a transform's keys in the order the hand-written levels use.
void SetTransformKey(Json& object, const char* key, Json value) {
    // Indexing creates a null entry when the object has no transform, and the next line turns it
    // into an object.
    Json& transform = object["transform"];
    if (!transform.is_object()) transform = Json::object();
    transform[key] = std::move(value);
    // The object is rebuilt because a new key would otherwise go to the end: adding position to
    // {"scale": ...} gives position first, then scale. Keys other than the three known ones follow
    // in the order they had.
    Json ordered = Json::object();
    for (const char* k : {"position", "rotation", "scale"})
        if (transform.contains(k)) ordered[k] = transform[k];
    for (auto& [k, v] : transform.items())
        if (!ordered.contains(k)) ordered[k] = v;
    transform = std::move(ordered);
}

// Gives the fallback for a missing key, a list shorter than two or an entry that is not a number.
// Numbers after the second are ignored.
engine::Vec2 ReadPair(const Json& object, const char* key, engine::Vec2 fallback) {
    const Json t = object.value("transform", Json::object());
    const Json v = t.value(key, Json());
    if (v.is_array() && v.size() >= 2 && v[0].is_number() && v[1].is_number())
        return {v[0].get<float>(), v[1].get<float>()};
    return fallback;
}

/// Numbers as a person would write them: whole numbers without a point, and
/// no float noise past four decimals.
Json Number(double v) {
    // A float 0.1 widened to double is about 0.1000000015; rounding to four decimals makes it 0.1
    // again. 2.34567 becomes 2.3457.
    const double rounded = std::round(v * 10000.0) / 10000.0;
    // A whole result is stored as an integer, so 3.00002 is written as 3 and not 3.0. The bound
    // keeps the cast well inside the range of int64_t.
    if (rounded == std::floor(rounded) && std::abs(rounded) < 1e9)
        return static_cast<int64_t>(rounded);
    return rounded;
}

/// Points every reference to `from` or below it ("from/Child") at `to` instead.
void RenameRefs(Json& value, const std::string& from, const std::string& to) {
    if (value.is_object()) {
        // With from "Spike" and to "Spike_2", "Spike/Effect" becomes "Spike_2/Effect". The test
        // for a slash right after the name leaves "Spikes" alone, which merely begins with the
        // same letters.
        if (auto it = value.find("ref"); it != value.end() && it->is_string()) {
            const std::string path = it->get<std::string>();
            if (path == from) {
                *it = to;
            } else if (path.size() > from.size() && path.compare(0, from.size(), from) == 0 &&
                       path[from.size()] == '/') {
                *it = to + path.substr(from.size());
            }
        }
        for (auto& [key, child] : value.items()) RenameRefs(child, from, to);
    } else if (value.is_array()) {
        for (Json& child : value) RenameRefs(child, from, to);
    }
}

/// True when `value` is {"ref": path} naming `name` or something below it.
bool RefersTo(const Json& value, const std::string& name) {
    if (!value.is_object() || !value.contains("ref") || !value["ref"].is_string()) return false;
    const std::string path = value["ref"].get<std::string>();
    // The slash is part of the prefix, so "Coin" matches "Coin/Glow" but not "Coin2".
    return path == name || path.rfind(name + "/", 0) == 0;
}

// Looks through a copy of the component list, which allows a const object but can only answer yes
// or no; ComponentOf gives a pointer for changing the component.
bool HasComponent(const Json& object, std::string_view type) {
    for (const Json& c : object.value("components", Json::array()))
        if (c.is_object() && c.value("type", std::string()) == type) return true;
    return false;
}

Json PointList(const std::vector<engine::Vec2>& points) {
    Json positions = Json::array();
    // Points are rounded but not snapped to the grid, so a drawn stroke keeps its shape.
    for (engine::Vec2 p : points) positions.push_back({Number(p.x), Number(p.y)});
    return positions;
}

}  // namespace

// Returns a document only after it has passed Check, so a change refused later is refused for what
// it did and not for something already in the file.
std::optional<LevelDocument> LevelDocument::Open(const std::filesystem::path& file,
                                                 std::string& error) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        error = fmt::format("{}: cannot open the level", file.string());
        return std::nullopt;
    }
    std::stringstream text;
    text << in.rdbuf();
    nlohmann::json plain;
    // The text is parsed twice. This pass supplies the error message for bad JSON and its result
    // is dropped; the next one builds the document that is kept, with the keys in the file's
    // order.
    if (!engine::ParseJsonText(text.str(), file.string(), plain, error)) return std::nullopt;
    Json doc = Json::parse(text.str(), nullptr, /*allow_exceptions=*/false);
    if (doc.is_discarded() || !doc.is_object()) {
        error = fmt::format("{}: a level is a JSON object", file.string());
        return std::nullopt;
    }
    LevelDocument out(std::move(doc));
    if (auto problem = out.Check()) {
        error = fmt::format("{}: {}", file.string(), *problem);
        return std::nullopt;
    }
    return out;
}

// The references have to agree with the names of the children made below: "Root/Rig" is the child
// Rig of the child Root. Renaming one means changing the other.
LevelDocument LevelDocument::New(std::string name) {
    Json doc = Json::object();
    doc["name"] = std::move(name);
    doc["components"] = Json::array({Json{{"type", "Level"},
                                          {"rootObject", {{"ref", "Root"}}},
                                          {"character", {{"ref", "Root/Rig"}}},
                                          {"endingSprite", "Sprites/goal_zone"},
                                          {"listItemCollect", Json::array()}}});
    doc["children"] = Json::array(
        {Json{{"name", "Root"},
              {"transform", {{"position", {-3, 4.5}}, {"scale", {1, 1}}}},
              {"children",
               Json::array({Json{{"template", "Levels/Props/Character"}, {"name", "Rig"}}})}}});
    return LevelDocument(std::move(doc));
}

// One space of indent and a final newline; Save writes exactly this text.
std::string LevelDocument::Text() const { return doc_.dump(1) + "\n"; }

bool LevelDocument::Save(const std::filesystem::path& file, std::string& error) const {
    return engine::ReplaceFileContents(file, Text(), error);
}

// An empty result means that the level loads; otherwise it holds the reason. It reads doc_ itself,
// which is why Apply has to swap a changed document in before calling it.
std::optional<std::string> LevelDocument::Check() const {
    std::string error;
    // ParseTemplateJson is given the plain JSON type, so the document is converted by way of its
    // text.
    const nlohmann::json plain = nlohmann::json::parse(doc_.dump());
    const std::string name = "Levels/" + doc_.value("name", std::string("Level"));
    if (engine::Resources::ParseTemplateJson(plain, name, error)) return std::nullopt;
    return error;
}

// Lists only the direct children of the level, the same ones that Find searches. A child without a
// name gives an empty string.
std::vector<std::string> LevelDocument::ObjectNames() const {
    std::vector<std::string> out;
    for (const Json& child : doc_.value("children", Json::array()))
        if (child.is_object()) out.push_back(child.value("name", std::string()));
    return out;
}

// An empty name clears the selection. An unknown name returns false and leaves the selection as it
// was.
bool LevelDocument::Select(std::string_view name) {
    if (!name.empty() && !Find(doc_, name)) return false;
    selection_ = std::string(name);
    return true;
}

// Takes the document as a parameter so that a change can search the working copy Apply gave it.
// Only direct children are compared, by their whole name, and the first match wins.
Json* LevelDocument::Find(Json& doc, std::string_view name) const {
    if (!doc.contains("children")) return nullptr;
    for (Json& child : doc["children"])
        if (child.is_object() && child.value("name", std::string()) == name) return &child;
    return nullptr;
}

// Looks up the selection_ member in the document passed in. While a change runs, the member still
// holds the old selection, because Apply assigns the new one only after the check.
Json* LevelDocument::Selected(Json& doc, std::string& error) const {
    if (selection_.empty()) {
        error = "nothing is selected";
        return nullptr;
    }
    Json* object = Find(doc, selection_);
    if (!object) error = fmt::format("the selected object {} is gone", selection_);
    return object;
}

// A taken "Spike" becomes "Spike_2", then "Spike_3". The numbering is added to the whole base, so
// a copy of "Spike_2" is called "Spike_2_2". Only direct children count as taken.
std::string LevelDocument::UniqueName(const Json& doc, std::string base) const {
    auto taken = [&](const std::string& n) {
        for (const Json& child : doc.value("children", Json::array()))
            if (child.is_object() && child.value("name", std::string()) == n) return true;
        return false;
    };
    if (!taken(base)) return base;
    for (int i = 2;; ++i)
        if (std::string n = fmt::format("{}_{}", base, i); !taken(n)) return n;
}

// With a grid of 0.5, 1.3 is 2.6 steps, which rounds to 3 and gives 1.5. A grid of 0 or less turns
// snapping off.
double LevelDocument::Snap(double v) const { return grid_ > 0 ? std::round(v / grid_) * grid_ : v; }

template <typename Change>
bool LevelDocument::Apply(Change change, std::string& error) {
    // Both the document and the selection are copied first. The change works on a second pair of
    // copies, so one that fails halfway leaves nothing behind.
    State before{doc_, selection_};
    Json doc = doc_;
    std::string selection = selection_;
    // A change that returns false must have set error itself, since nothing is added to it here.
    if (!change(doc, selection)) return false;
    // After the swap doc_ is the changed document, which Check reads, and doc holds the old one,
    // ready to be swapped back.
    std::swap(doc_, doc);
    if (auto problem = Check()) {
        std::swap(doc_, doc);  // the change would not load: keep what was there
        error = *problem;
        return false;
    }
    selection_ = std::move(selection);
    undo_.push_back(std::move(before));
    // The states in redo_ followed from the document that was just replaced, so they no longer
    // fit.
    redo_.clear();
    return true;
}

bool LevelDocument::Place(std::string_view resourcePath, engine::Vec2 at, std::string& error) {
    return Apply(
        [&](Json& doc, std::string& selection) {
            const std::string path(resourcePath);
            // The name is what follows the last slash: "Levels/Props/Goal" gives "Goal", and a
            // second one becomes "Goal_2". Without a slash find_last_of gives npos, and adding 1
            // wraps to 0, so the whole path is used.
            const std::string base = path.substr(path.find_last_of('/') + 1);
            Json object = Json::object();
            object["template"] = path;
            object["name"] = UniqueName(doc, base);
            SetTransformKey(object, "position", {Number(Snap(at.x)), Number(Snap(at.y))});
            // The name is read here because the object is moved into the children further down and
            // is empty after that.
            selection = object["name"];
            // The first goal of a level is where the win screen looks and the pose it shows.
            if (Json* level = ComponentOf(doc, "Level");
                level && path == kGoalProp && !level->contains("focusWin")) {
                (*level)["focusWin"] = Json{{"ref", selection}};
                (*level)["poseWin"] = Json{{"ref", selection + "/PoseWin"}};
            }
            // The goal's references were written before the goal itself is added. That is fine,
            // because Check runs only after the whole change is done.
            doc["children"].push_back(std::move(object));
            return true;
        },
        error);
}

// Makes an object with just a name and a position and no template, so AddComponent accepts it
// afterwards.
bool LevelDocument::PlacePlain(std::string_view name, engine::Vec2 at, std::string& error) {
    return Apply(
        [&](Json& doc, std::string& selection) {
            Json object = Json::object();
            object["name"] = UniqueName(doc, std::string(name));
            SetTransformKey(object, "position", {Number(Snap(at.x)), Number(Snap(at.y))});
            selection = object["name"];
            doc["children"].push_back(std::move(object));
            return true;
        },
        error);
}

bool LevelDocument::MoveTo(engine::Vec2 at, std::string& error) {
    return Apply(
        [&](Json& doc, std::string&) {
            Json* object = Selected(doc, error);
            if (!object) return false;
            // The target position is snapped, not the distance moved, so an object that was off
            // the grid lands on it.
            SetTransformKey(*object, "position", {Number(Snap(at.x)), Number(Snap(at.y))});
            return true;
        },
        error);
}

bool LevelDocument::RotateBy(float degrees, std::string& error) {
    return Apply(
        [&](Json& doc, std::string&) {
            Json* object = Selected(doc, error);
            if (!object) return false;
            const Json t = object->value("transform", Json::object());
            // A missing rotation counts as 0. A rotation that is not a single number is refused
            // below rather than overwritten.
            const Json r = t.value("rotation", Json(0));
            if (!r.is_number()) {
                error = fmt::format("{}: only a z rotation (a number) can be turned", selection_);
                return false;
            }
            // fmod keeps the sign of its first argument, so a negative result is brought up by a
            // full turn: 350 + 20 gives 10, and 10 - 20 gives -10 and then 350.
            double z = std::fmod(r.get<double>() + degrees, 360.0);
            if (z < 0) z += 360.0;
            SetTransformKey(*object, "rotation", Number(z));
            return true;
        },
        error);
}

bool LevelDocument::SetRotation(float degrees, std::string& error) {
    // Infinity has to be stopped here: fmod of it is NaN, which JSON cannot hold as a number.
    if (!std::isfinite(degrees)) {
        error = "a rotation must be a finite number of degrees";
        return false;
    }
    return Apply(
        [&](Json& doc, std::string&) {
            Json* object = Selected(doc, error);
            if (!object) return false;
            // The old rotation is replaced whatever its form, unlike in RotateBy, which has to
            // read it. -90 is stored as 270.
            double z = std::fmod(static_cast<double>(degrees), 360.0);
            if (z < 0) z += 360.0;
            SetTransformKey(*object, "rotation", Number(z));
            return true;
        },
        error);
}

bool LevelDocument::SetScale(engine::Vec2 scale, std::string& error) {
    // Negative numbers pass, since a negative x is how Mirror flips an object.
    if (!std::isfinite(scale.x) || !std::isfinite(scale.y) || scale.x == 0 || scale.y == 0) {
        error = fmt::format("a scale needs two finite numbers other than 0, got {}, {}", scale.x,
                            scale.y);
        return false;
    }
    return Apply(
        [&](Json& doc, std::string&) {
            Json* object = Selected(doc, error);
            if (!object) return false;
            SetTransformKey(*object, "scale", {Number(scale.x), Number(scale.y)});
            return true;
        },
        error);
}

std::optional<LevelDocument::Placement> LevelDocument::SelectedPlacement() const {
    if (selection_.empty()) return std::nullopt;
    // Find takes a non-const document because changes write through its result. Here the object is
    // only read, so the cast changes nothing.
    const Json* object = Find(const_cast<Json&>(doc_), selection_);
    if (!object) return std::nullopt;
    Placement out;
    out.position = ReadPair(*object, "position", {0, 0});
    out.scale = ReadPair(*object, "scale", {1, 1});
    const Json r = object->value("transform", Json::object()).value("rotation", Json(0));
    // A rotation that is not a number leaves the default that Placement starts with.
    if (r.is_number()) out.rotation = r.get<float>();
    return out;
}

bool LevelDocument::ScaleBy(float factor, std::string& error) {
    // Written as a negation so that NaN is refused as well: each comparison with NaN is false. A
    // negative factor is refused too, so scaling never flips an object.
    if (!(factor > 0) || !std::isfinite(factor)) {
        error = fmt::format("a scale factor must be above 0, got {}", factor);
        return false;
    }
    return Apply(
        [&](Json& doc, std::string&) {
            Json* object = Selected(doc, error);
            if (!object) return false;
            const engine::Vec2 s = ReadPair(*object, "scale", {1, 1});
            // Multiplying keeps the signs, so a mirrored scale of -1, 1 doubled is -2, 2.
            SetTransformKey(*object, "scale", {Number(s.x * factor), Number(s.y * factor)});
            return true;
        },
        error);
}

bool LevelDocument::Mirror(std::string& error) {
    return Apply(
        [&](Json& doc, std::string&) {
            Json* object = Selected(doc, error);
            if (!object) return false;
            const engine::Vec2 s = ReadPair(*object, "scale", {1, 1});
            // Only the sign of x changes, so mirroring twice brings the old scale back.
            SetTransformKey(*object, "scale", {Number(-s.x), Number(s.y)});
            return true;
        },
        error);
}

bool LevelDocument::Duplicate(std::string& error) {
    return Apply(
        [&](Json& doc, std::string& selection) {
            Json* object = Selected(doc, error);
            if (!object) return false;
            // A real copy is needed: object points into the children, and adding to that list
            // below may move its elements.
            Json copy = *object;
            const std::string base = copy.value("name", std::string("Object"));
            copy["name"] = UniqueName(doc, base);
            // The copy's own references (a trap's impact effect) name its own children.
            RenameRefs(copy, base, copy["name"].get<std::string>());
            // A copied item joins the Level's list of items as the original did; push_back starts
            // the list if the Level has none.
            if (HasComponent(copy, "ItemCollect"))
                if (Json* level = ComponentOf(doc, "Level"))
                    (*level)["listItemCollect"].push_back(Json{{"ref", copy["name"]}});
            const engine::Vec2 p = ReadPair(copy, "position", {0, 0});
            const double step = grid_ > 0 ? grid_ : 0.5;
            // The copy is shifted sideways by one grid step, or by 0.5 without a grid, so that it
            // does not cover the original. With a grid of 1, x = 2.3 becomes 3.3 and snaps to 3,
            // while y stays as it is.
            SetTransformKey(copy, "position", {Number(Snap(p.x + step)), Number(p.y)});
            selection = copy["name"];
            doc["children"].push_back(std::move(copy));
            return true;
        },
        error);
}

bool LevelDocument::Delete(std::string& error) {
    return Apply(
        [&](Json& doc, std::string& selection) {
            // Makes sure that the selected object exists, so the loop below finds something to
            // erase.
            if (!Selected(doc, error)) return false;
            Json& children = doc["children"];
            for (size_t i = 0; i < children.size(); ++i)
                if (children[i].value("name", std::string()) == selection) {
                    // Erasing shifts the later children down by one, so the loop stops here
                    // instead of going on with a stale index.
                    children.erase(i);
                    break;
                }
            // An item that goes leaves the list of items to collect; any
            // other reference to it still refuses the change.
            if (Json* level = ComponentOf(doc, "Level");
                level && level->contains("listItemCollect")) {
                // The list is rebuilt without the entries that name the deleted object or
                // something below it. Entries are moved only after the test has read them.
                Json kept = Json::array();
                for (Json& entry : (*level)["listItemCollect"])
                    if (!RefersTo(entry, selection)) kept.push_back(std::move(entry));
                (*level)["listItemCollect"] = std::move(kept);
            }
            // Cleared last, because both the search and the filter above compare against this
            // name.
            selection.clear();
            return true;
        },
        error);
}

bool LevelDocument::AddComponent(std::string_view type, std::string& error) {
    return Apply(
        [&](Json& doc, std::string&) {
            Json* object = Selected(doc, error);
            if (!object) return false;
            // An instance has no component list of its own to add to, so the change is refused
            // with the name of its template.
            if (object->contains("template")) {
                error = fmt::format("{} is an instance of {}: its components come from there",
                                    selection_, (*object)["template"].get<std::string>());
                return false;
            }
            (*object)["components"].push_back(Json{{"type", std::string(type)}});
            // The new component is written with its type alone; its fields keep their defaults
            // until SetField writes them.
            return true;
        },
        error);
}

// Writes to the first component of that type listed on the selected object itself. A null value is
// stored as null; taking the key out is what ClearField does.
bool LevelDocument::SetField(std::string_view type, std::string_view field,
                             const nlohmann::json& value, std::string& error) {
    return Apply(
        [&](Json& doc, std::string&) {
            Json* object = Selected(doc, error);
            if (!object) return false;
            if (object->contains("components"))
                for (Json& c : (*object)["components"])
                    if (c.value("type", std::string()) == type) {
                        // The caller's value is the plain JSON type and the document keeps key
                        // order, so it is converted through text.
                        c[std::string(field)] = Json::parse(value.dump());
                        return true;
                    }
            error = fmt::format("{} has no component {} of its own", selection_, type);
            return false;
        },
        error);
}

bool LevelDocument::ClearField(std::string_view type, std::string_view field, std::string& error) {
    return Apply(
        [&](Json& doc, std::string&) {
            Json* object = Selected(doc, error);
            if (!object) return false;
            Json* component = ComponentOf(*object, type);
            if (!component) {
                error = fmt::format("{} has no component {} of its own", selection_, type);
                return false;
            }
            // With the key gone, the component's own default applies again.
            component->erase(std::string(field));
            return true;
        },
        error);
}

// Works on any object with a component list. Given the whole document it finds the components of
// the level's root, which is how the Level component is reached.
Json* LevelDocument::ComponentOf(Json& object, std::string_view type) {
    if (!object.is_object() || !object.contains("components")) return nullptr;
    for (Json& c : object["components"])
        if (c.is_object() && c.value("type", std::string()) == type) return &c;
    return nullptr;
}

// The pointer leads into doc_, so callers must fetch it again after a change, an undo or a redo.
const LevelDocument::Json* LevelDocument::LevelComponent() const {
    return ComponentOf(const_cast<Json&>(doc_), "Level");
}

bool LevelDocument::SetLevelField(std::string_view field, const nlohmann::json& value,
                                  std::string& error) {
    // The Level is found by its type each time, so overwriting that key would make it unreachable
    // for the later edits.
    if (field == "type") {
        error = "\"type\" names the component; it is not a field";
        return false;
    }
    return Apply(
        [&](Json& doc, std::string&) {
            Json* level = ComponentOf(doc, "Level");
            if (!level) {
                error = "the level's root has no Level component";
                return false;
            }
            (*level)[std::string(field)] = Json::parse(value.dump());
            return true;
        },
        error);
}

bool LevelDocument::ClearLevelField(std::string_view field, std::string& error) {
    return Apply(
        [&](Json& doc, std::string&) {
            Json* level = ComponentOf(doc, "Level");
            // Refusing a field that is not set also keeps a change without effect from becoming an
            // undo step.
            if (!level || !level->contains(std::string(field))) {
                error = fmt::format("the Level sets no {}", field);
                return false;
            }
            level->erase(std::string(field));
            return true;
        },
        error);
}

// Puts a copy of a ready-made object into the level: the part itself stays as it is, while the
// copy gets a free name, its own references and a new position.
bool LevelDocument::PlaceObject(const Json& part, engine::Vec2 at, std::string& error) {
    if (!part.is_object() || part.contains("template")) {
        error = "a level part is an object of its own (a prop goes in with Place)";
        return false;
    }
    return Apply(
        [&](Json& doc, std::string& selection) {
            Json object = part;
            const std::string base = object.value("name", std::string("Object"));
            const std::string name = UniqueName(doc, base);
            object["name"] = name;
            // The part's references name its own children by its old name. If "Gate" goes in as
            // "Gate_2", "Gate/Door" has to become "Gate_2/Door", or it would point into the object
            // that already has the name.
            RenameRefs(object, base, name);
            // The name comes first, as in the hand-written levels.
            Json ordered = Json::object();
            ordered["name"] = name;
            for (auto& [k, v] : object.items())
                if (k != "name") ordered[k] = v;
            // Replaces the part's position and leaves the rest of its transform, such as a scale,
            // as it was.
            SetTransformKey(ordered, "position", {Number(Snap(at.x)), Number(Snap(at.y))});
            if (HasComponent(ordered, "ItemCollect"))
                if (Json* level = ComponentOf(doc, "Level"))
                    (*level)["listItemCollect"].push_back(Json{{"ref", name}});
            selection = name;
            doc["children"].push_back(std::move(ordered));
            return true;
        },
        error);
}

// Stores the route in the object called Tutorial and creates that object on first use. For the
// points (1, 2) and (3, 4), the line gets [[1, 2], [3, 4]] and Start is put at [1, 2].
bool LevelDocument::SetTutorial(const std::vector<engine::Vec2>& points, std::string& error) {
    if (points.size() < 2) {
        error = "a tutorial route needs at least two points";
        return false;
    }
    return Apply(
        [&](Json& doc, std::string&) {
            const Json start = {Number(points[0].x), Number(points[0].y)};
            Json* tutorial = Find(doc, "Tutorial");
            // The fixed name needs no UniqueName, as this branch runs only when no direct child is
            // called Tutorial. The references "Tutorial/Hand" and "Tutorial/Start" depend on it.
            if (!tutorial) {
                // The look of the first level's hand and route.
                doc["children"].push_back(Json{
                    {"name", "Tutorial"},
                    {"components", Json::array({Json{{"type", "Tutorial"},
                                                     {"hand", {{"ref", "Tutorial/Hand"}}},
                                                     {"handSprite", {{"ref", "Tutorial/Hand"}}},
                                                     {"startPoint", {{"ref", "Tutorial/Start"}}},
                                                     {"lineRenderer", {{"ref", "Tutorial"}}}},
                                                Json{{"type", "LineRenderer"},
                                                     {"positions", Json::array()},
                                                     {"startWidth", 0.08},
                                                     {"endWidth", 0.08},
                                                     {"startColor", "#3B4CCA55"},
                                                     {"endColor", "#3B4CCA55"},
                                                     {"sortingOrder", 17}}})},
                    {"children",
                     Json::array(
                         {Json{{"name", "Start"}, {"transform", {{"position", start}}}},
                          Json{{"name", "Hand"},
                               {"transform", {{"position", start}}},
                               {"components", Json::array({Json{{"type", "SpriteRenderer"},
                                                                {"sprite", "Sprites/cursor_hand"},
                                                                {"sortingOrder", 21}}})}}})}});
                // The pointer is taken after the push, since adding a child can move the whole
                // list.
                tutorial = &doc["children"].back();
            }
            Json* line = ComponentOf(*tutorial, "LineRenderer");
            if (!line) {
                error = "the Tutorial object has no LineRenderer";
                return false;
            }
            (*line)["positions"] = PointList(points);
            // An existing object keeps its look; besides the line's points, only the child Start
            // is moved to the new beginning.
            for (Json& child : (*tutorial)["children"])
                if (child.value("name", std::string()) == "Start")
                    SetTransformKey(child, "position", start);
            return true;
        },
        error);
}

// Works like SetTutorial for the object called Hint: a first line creates it, and a later one
// replaces only the points, so widths and colours set by hand are kept.
bool LevelDocument::SetHint(const std::vector<engine::Vec2>& points, std::string& error) {
    if (points.size() < 2) {
        error = "a hint line needs at least two points";
        return false;
    }
    return Apply(
        [&](Json& doc, std::string&) {
            Json positions = PointList(points);
            Json* hint = Find(doc, "Hint");
            if (!hint) {
                // The look every hand-written level's hint has.
                doc["children"].push_back(
                    Json{{"name", "Hint"},
                         {"components",
                          Json::array({Json{{"type", "LineRenderer"},
                                            {"positions", Json::array()},
                                            {"startWidth", 0.16},
                                            {"endWidth", 0.16},
                                            {"startColor", "#FFFFFFCC"},
                                            {"endColor", "#FFE066CC"},
                                            {"sortingOrder", 18}},
                                       Json{{"type", "Hint"}, {"animationDuration", 1.5}}})}});
                hint = &doc["children"].back();
            }
            if (hint->contains("components"))
                for (Json& c : (*hint)["components"])
                    if (c.value("type", std::string()) == "LineRenderer") {
                        // Moving the points out inside a loop is fine because the function returns
                        // right after, so only the first LineRenderer is filled.
                        c["positions"] = std::move(positions);
                        return true;
                    }
            error = "the Hint object has no LineRenderer";
            return false;
        },
        error);
}

// The current state goes to redo_ before it is overwritten, and the selection travels with the
// document so that it names an object of that state. No Check is needed, as the stored state was
// the document before.
bool LevelDocument::Undo() {
    if (undo_.empty()) return false;
    redo_.push_back({std::move(doc_), std::move(selection_)});
    doc_ = std::move(undo_.back().doc);
    selection_ = std::move(undo_.back().selection);
    undo_.pop_back();
    return true;
}

// The reverse of Undo. It does not go through Apply, which would clear redo_ and so lose the steps
// still to be redone.
bool LevelDocument::Redo() {
    if (redo_.empty()) return false;
    undo_.push_back({std::move(doc_), std::move(selection_)});
    doc_ = std::move(redo_.back().doc);
    selection_ = std::move(redo_.back().selection);
    redo_.pop_back();
    return true;
}
