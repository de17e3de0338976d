/*
 * Reads a template field by loading the resource path it names, or clears it on null; on failure
 * `out` keeps its old value.
 */
#include "engine/resources/template_field.h"

#include "engine/resources/resources.h"

namespace engine {

bool FieldTraits<std::shared_ptr<const Template>>::Parse(const nlohmann::json& v,
                                                         std::shared_ptr<const Template>& out,
                                                         LoadContext&, std::string& error) {
    if (v.is_null()) {
        out.reset();
        return true;
    }
    if (!v.is_string()) {
        error = ExpectedButGot("a template resource path or null", v);
        return false;
    }
    const auto& path = v.get_ref<const std::string&>();
    std::string loadError;
    // Component fields also run this as their load-time check, so a bad path is refused before any
    // object is built.
    std::shared_ptr<const Template> loaded = Resources::Load(path, loadError);
    if (!loaded) {
        error = "cannot load template \"" + path + "\": " + loadError;
        return false;
    }
    out = std::move(loaded);
    return true;
}

}  // namespace engine
