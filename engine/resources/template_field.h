// Templates as field values: a field (or record member) of type
// std::shared_ptr<const engine::Template> reads a resource path
// ("Skins/Swing_2") or null, and holds the parsed template (Resources::Load).
#pragma once

#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "engine/resources/field_traits.h"
#include "engine/resources/template.h"

namespace engine {

/// A template by resource path, or null.
template <>
struct FieldTraits<std::shared_ptr<const Template>> {
    /// False with `error` naming the path when the template cannot be loaded.
    static bool Parse(const nlohmann::json& v, std::shared_ptr<const Template>& out,
                      LoadContext& ctx, std::string& error);
};

}  // namespace engine
