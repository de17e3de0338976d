/*
 * Pairs the components written in an object's JSON with the fields that their registered types
 * declare. InspectObject leaves a field's value empty where the JSON does not set it, and
 * StartingValue gives the editor something to begin from in that case.
 */
#include "app/editor/field_list.h"

#include "engine/resources/type_registry.h"

std::vector<InspectorComponent> InspectObject(const nlohmann::ordered_json& object) {
    std::vector<InspectorComponent> out;
    if (!object.is_object() || !object.contains("components")) return out;
    for (const auto& c : object["components"]) {
        if (!c.is_object()) continue;
        InspectorComponent shown;
        shown.type = c.value("type", std::string());
        const engine::ComponentTypeInfo* info = engine::TypeRegistry::Instance().Find(shown.type);
        shown.registered = info != nullptr;
        // An unregistered type has no field list, so all its keys except type end up among the
        // unknown ones below.
        if (info)
            for (const engine::FieldInfo& f : info->fields()) {
                // The value is carried over as text because the level's JSON keeps its key order
                // and InspectorField holds the plain nlohmann type.
                InspectorField field{f.name, f.type, std::nullopt};
                if (c.contains(f.name)) field.value = nlohmann::json::parse(c[f.name].dump());
                shown.fields.push_back(std::move(field));
            }
        for (const auto& [key, value] : c.items())
            if (key != "type" && (!info || !info->FindField(key))) shown.unknownKeys.push_back(key);
        out.push_back(std::move(shown));
    }
    return out;
}

// Nothing here is written to the level by itself; the value matters only once an edit of it is
// committed.
nlohmann::json StartingValue(const engine::FieldType& type) {
    using engine::FieldKind;
    switch (type.kind) {
        case FieldKind::Bool:
            return false;
        case FieldKind::Int:
            return 0;
        case FieldKind::Float:
            return 0.0;
        case FieldKind::String:
            return "";
        case FieldKind::Vector2:
            return {0, 0};
        case FieldKind::Vector3:
            return {0, 0, 0};
        case FieldKind::Color:
            return "#FFFFFFFF";
        case FieldKind::Enum:
            // An enum type without names has no first one to offer, so it starts as null.
            return type.enumNames.empty() ? nlohmann::json() : nlohmann::json(type.enumNames[0]);
        case FieldKind::List:
            return nlohmann::json::array();
        case FieldKind::Record:
            return nlohmann::json::object();
        case FieldKind::AssetReference:
        case FieldKind::ObjectReference:
        case FieldKind::ComponentReference:
        case FieldKind::Custom:
            return nullptr;
    }
    return nullptr;
}
