// What the editor's inspector shows for a level object: each of its own
// components with every field the component type declares in the type
// registry, the field's type, and the value the level sets (if any).
#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "engine/resources/field_type.h"

struct InspectorField {
    std::string name;
    engine::FieldType type;
    /// What the level writes for it; empty when the component's default applies.
    std::optional<nlohmann::json> value;
};

struct InspectorComponent {
    std::string type;
    /// False when the type is not registered (the level would not load).
    bool registered = false;
    std::vector<InspectorField> fields;
    /// Keys the level sets that the type does not declare.
    std::vector<std::string> unknownKeys;
};

/// The components of `object` (a level object's JSON) in the order it lists them.
std::vector<InspectorComponent> InspectObject(const nlohmann::ordered_json& object);

/// A value of `type` to start editing from when the level sets none: 0,
/// false, "", [0, 0], white, the first enum name, null for references and
/// assets, [] for lists, {} for records; null for custom fields.
nlohmann::json StartingValue(const engine::FieldType& type);
