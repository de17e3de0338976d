// Templates: parsed, validated descriptions of an object tree, read from
// JSON and instantiated any number of times (see resources.h).
//
//   {
//     "name": "Level_3", "tag": "Untagged", "layer": "Default", "active": true,
//     "transform": {"position": [0, 1, 0], "rotation": 90, "scale": [1, 1]},
//     "components": [{"type": "Level", "enabled": true, "rootObject": {"ref": "Rig"}}],
//     "children": [
//       {"name": "Rig", "children": [...]},
//       {"template": "Props/Saw", "name": "Saw_2", "transform": {"position": [3, 0]}}
//     ]
//   }
//
// Every key is optional. "layer" is a number 0..31 or a layer name;
// "rotation" is z degrees or [x, y, z]; "scale" [x, y] keeps z = 1. A child
// with "template" is an instance of another template file, of which it may
// override name, tag, layer, active and transform. Component entries hold
// "type" (a registered name), "enabled" and the type's fields.
//
// Load validates everything it can: JSON shape, keys, component types and
// field names, layer names, every field value that can be checked without a
// scene (assets load), reference paths, and nested templates (no cycles).
// A Template never changes once made and is shared through shared_ptr.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/math.h"

namespace engine {

class ComponentTypeInfo;
class Template;

/// Most objects one template may create, nested templates included (the
/// main scene, the largest, makes about 500).
inline constexpr size_t kMaxTemplateObjects = 20000;
/// Most components one template may hold, nested templates included (the
/// main scene holds about 1,100).
inline constexpr size_t kMaxTemplateComponents = 20000;
/// Most physics bodies, colliders and joints one template may hold, nested
/// templates included (a level holds a few dozen). Bodies piled on one spot
/// cost the physics engine time with the square of their number: 70
/// character rigs in one place take seconds a level, 450 take seconds a frame.
inline constexpr size_t kMaxTemplateSimulated = 500;
/// Deepest nesting of objects within one template file.
inline constexpr int kMaxTemplateDepth = 64;
/// Most components one object of a template may hold. Far beyond what a
/// level needs; thousands of colliders on one spot cost the physics
/// engine's pair search time and memory that grow with their square.
inline constexpr size_t kMaxObjectComponents = 1000;

/// One field value of a component in a template.
struct TemplateField {
    /// Index into type->fields(); fields are kept in that (declaration) order.
    size_t fieldIndex = 0;
    nlohmann::json value;
    /// JSON pointer of the value in its file, for messages.
    std::string pointer;
};

/// One component entry of a template object.
struct TemplateComponent {
    const ComponentTypeInfo* type = nullptr;
    bool enabled = true;
    std::vector<TemplateField> fields;
    std::string pointer;
};

/// One object of a template, with its defaults applied.
struct TemplateNode {
    std::string name;
    std::string tag = "Untagged";
    int layer = 0;
    bool active = true;
    Vec3 position{};
    /// Euler angles in degrees; 2D uses z.
    Vec3 rotation{};
    Vec3 scale{1, 1, 1};
    std::vector<TemplateComponent> components;
    std::vector<TemplateNode> children;
    /// Set when this object is an instance of another template, which then
    /// supplies its components and children (the fields above are already
    /// merged with its root's).
    std::shared_ptr<const Template> instanceOf;
    std::string pointer;

    /// The template that finally supplies this object's components and
    /// children, following instances of instances; null for a plain object.
    const Template* contentTemplate() const;
    /// The node whose components and children this object gets.
    const TemplateNode& content() const;
    /// The descendant at `path` ("Body/Head"; "" or "." is this node), by
    /// the first child of each name; null if there is none.
    const TemplateNode* Find(std::string_view path) const;
};

/// Loads another template for an instance node ("template": path).
using TemplateLoader =
    std::function<std::shared_ptr<const Template>(std::string_view path, std::string& error)>;

class Template {
public:
    /// Validates `json` into a template. `name` is the resource path (the
    /// root's default object name is its last segment); `source` names the
    /// file in messages ("Levels/Level_3.json"). Nested templates come from
    /// `loadNested` (empty: they are refused). Null with `error` on failure.
    static std::shared_ptr<const Template> Parse(const nlohmann::json& json, std::string name,
                                                 std::string source,
                                                 const TemplateLoader& loadNested,
                                                 std::string& error);

    const std::string& name() const { return name_; }
    const std::string& source() const { return source_; }
    const TemplateNode& root() const { return root_; }
    /// Objects one instance creates, nested templates included.
    size_t objectCount() const { return objectCount_; }
    /// Components one instance creates, and how many of them are simulated
    /// by the physics engine, nested templates included.
    size_t componentCount() const { return componentCount_; }
    size_t simulatedCount() const { return simulatedCount_; }

private:
    friend class TemplateParser;
    Template() = default;

    std::string name_;
    std::string source_;
    TemplateNode root_;
    size_t objectCount_ = 0;
    size_t componentCount_ = 0;
    size_t simulatedCount_ = 0;
};

}  // namespace engine
