/*
 * Finds component types by registered name or by C++ type, and turns types back into names. types_
 * owns the entries by name while byType_ points into them, so a type registered under two names is
 * found by either but reports the first. Instance picks the registry of the current Context.
 */
#include "engine/resources/type_registry.h"

#include <cxxabi.h>

#include <cstdlib>

#include "engine/core/context.h"

namespace engine {

const FieldInfo* ComponentTypeInfo::FindField(std::string_view field) const {
    // If two fields share a name, the one declared first is found.
    for (const FieldInfo& f : fields_)
        if (f.name == field) return &f;
    return nullptr;
}

std::string ComponentTypeInfo::FieldList() const {
    std::string list;
    for (const FieldInfo& f : fields_) list += (list.empty() ? "" : ", ") + f.name;
    return list.empty() ? "none" : list;
}

TypeRegistry& TypeRegistry::Instance() {
    // The hook only forwards to the live registry; installing it once is enough.
    static const bool hooked = (Component::SetTypeNameLookup(&TypeRegistry::NameOf), true);
    (void)hooked;
    return Context::Current().Get<TypeRegistry>();
}

ComponentTypeInfo& TypeRegistry::Add(std::unique_ptr<ComponentTypeInfo> type) {
    // Taken before the move empties `type`; the entry itself stays put, so pointers to it remain
    // valid.
    ComponentTypeInfo& ref = *type;
    byType_.emplace(ref.type(), &ref);  // a second name for the same type keeps the first
    types_.emplace(ref.name(), std::move(type));
    return ref;
}

const ComponentTypeInfo* TypeRegistry::Find(std::string_view name) const {
    auto it = types_.find(name);
    return it == types_.end() ? nullptr : it->second.get();
}

const ComponentTypeInfo* TypeRegistry::Find(std::type_index type) const {
    auto it = byType_.find(type);
    return it == byType_.end() ? nullptr : it->second;
}

std::vector<std::string> TypeRegistry::Names() const {
    std::vector<std::string> names;
    names.reserve(types_.size());
    for (const auto& entry : types_) names.push_back(entry.first);
    return names;
}

std::string_view TypeRegistry::NameOf(const Component& component) {
    // typeid gives the dynamic type, so an unregistered subclass yields "" rather than its base's
    // name.
    const ComponentTypeInfo* info = Instance().Find(std::type_index(typeid(component)));
    return info ? std::string_view(info->name()) : std::string_view{};
}

std::string RegisteredTypeName(const std::type_info& type) {
    if (const ComponentTypeInfo* info = TypeRegistry::Instance().Find(std::type_index(type)))
        return info->name();
    int status = 0;
    // The result is malloc'ed, hence the free below, which accepts null when demangling fails.
    char* demangled = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    std::string name = status == 0 && demangled ? demangled : type.name();
    std::free(demangled);
    return name;
}

}  // namespace engine
