// The component registry: the small reflection layer that lets templates
// create components by type name and set their fields (public or private)
// by name.
//
//   class Spinner : public engine::Component {
//   public:
//       static void Reflect(engine::ComponentType<Spinner>& t) {
//           t.Field("speed", &Spinner::speed_)      // private fields too
//            .Field("target", &Spinner::target_);   // Ref<GameObject> by path
//       }
//   private:
//       float speed_ = 90.0f;
//       engine::Ref<engine::GameObject> target_;
//   };
//   engine::TypeRegistry::Instance().Register<Spinner>("Spinner");
//
// Registration is explicit (each module offers a Register...Types()
// function that the app and the tests call), never by static initialisers,
// which a static library would silently drop.
#pragma once

#include <nlohmann/json.hpp>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/component.h"
#include "engine/resources/field_traits.h"

namespace engine {

/// One settable field of a component type.
struct FieldInfo {
    std::string name;
    /// Sets the field of `target` from `value`; false with `error` on a bad value.
    std::function<bool(Component& target, const nlohmann::json& value, LoadContext& ctx,
                       std::string& error)>
        set;
};

/// A registered component type: how to create it and which fields it has.
class ComponentTypeInfo {
public:
    const std::string& name() const { return name_; }
    std::unique_ptr<Component> Create() const { return factory_(); }
    const FieldInfo* FindField(std::string_view field) const;
    const std::vector<FieldInfo>& fields() const { return fields_; }

protected:
    std::string name_;
    std::function<std::unique_ptr<Component>()> factory_;
    std::vector<FieldInfo> fields_;
    friend class TypeRegistry;
};

/// Typed builder used by T::Reflect to declare fields.
template <typename T>
class ComponentType : public ComponentTypeInfo {
public:
    /// Declares a field backed by a member of any type FieldTraits supports.
    template <typename F, typename Owner>
    ComponentType& Field(std::string name, F Owner::*member) {
        static_assert(std::is_base_of_v<Owner, T>);
        fields_.push_back(FieldInfo{
            std::move(name),
            [member](Component& c, const nlohmann::json& v, LoadContext& ctx, std::string& err) {
                return FieldTraits<F>::Parse(v, static_cast<T&>(c).*member, ctx, err);
            }});
        return *this;
    }
    /// Declares a field with a custom setter (for values that need work on set).
    ComponentType& Setter(std::string name,
                          std::function<bool(T&, const nlohmann::json&, LoadContext&, std::string&)> fn) {
        fields_.push_back(FieldInfo{
            std::move(name),
            [fn = std::move(fn)](Component& c, const nlohmann::json& v, LoadContext& ctx, std::string& err) {
                return fn(static_cast<T&>(c), v, ctx, err);
            }});
        return *this;
    }
};

/// Process-wide table of component types by name.
class TypeRegistry {
public:
    static TypeRegistry& Instance();

    /// Registers T under `name`; calls T::Reflect if T has one. Registering
    /// the same name again replaces nothing and returns the existing entry.
    template <typename T>
    ComponentTypeInfo& Register(std::string name);

    const ComponentTypeInfo* Find(std::string_view name) const;
    std::vector<std::string> Names() const;

private:
    std::map<std::string, std::unique_ptr<ComponentTypeInfo>, std::less<>> types_;
};

template <typename T>
ComponentTypeInfo& TypeRegistry::Register(std::string name) {
    if (auto it = types_.find(name); it != types_.end()) return *it->second;
    auto type = std::make_unique<ComponentType<T>>();
    type->name_ = name;
    type->factory_ = [] { return std::unique_ptr<Component>(std::make_unique<T>()); };
    if constexpr (requires(ComponentType<T>& t) { T::Reflect(t); }) T::Reflect(*type);
    ComponentTypeInfo& ref = *type;
    types_.emplace(std::move(name), std::move(type));
    return ref;
}

}  // namespace engine
