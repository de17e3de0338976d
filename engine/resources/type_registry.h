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
// A subclass reuses its base's fields with `t.Inherit<Base>()` in its own
// Reflect. Fields are set in the order they are declared here, whatever
// their order in the template.
//
// Registration is explicit (each module offers a Register...Types()
// function that the app and the tests call), never by static initialisers,
// which a static library would silently drop. Main thread only.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/log.h"
#include "engine/resources/field_traits.h"
#include "engine/resources/record_type.h"

namespace engine {

/// One settable field of a component type.
struct FieldInfo {
    std::string name;
    /// What a template writes for it (Custom for a setter that names no type).
    FieldType type;
    /// Sets the field of `target` from `value`; false with `error` on a bad value.
    std::function<bool(Component& target, const nlohmann::json& value, LoadContext& ctx,
                       std::string& error)>
        set;
    /// Checks `value` without a component (parses into a scratch value), so
    /// Load can refuse a bad template before anything is built. Empty for
    /// custom setters, which are checked when they run.
    std::function<bool(const nlohmann::json& value, LoadContext& ctx, std::string& error)> check;
};

/// A registered component type: how to create it and which fields it has.
class ComponentTypeInfo {
public:
    virtual ~ComponentTypeInfo() = default;
    const std::string& name() const { return name_; }
    /// The C++ type registered under name().
    std::type_index type() const { return type_; }
    std::unique_ptr<Component> Create() const { return factory_(); }
    const FieldInfo* FindField(std::string_view field) const;
    const std::vector<FieldInfo>& fields() const { return fields_; }
    /// "a, b, c": the field names, for messages.
    std::string FieldList() const;
    /// True for types the physics engine simulates (bodies, colliders,
    /// joints); templates may hold only so many (kMaxTemplateSimulated).
    bool simulated() const { return simulated_; }
    void MarkSimulated() { simulated_ = true; }

protected:
    std::string name_;
    std::type_index type_ = typeid(void);
    std::function<std::unique_ptr<Component>()> factory_;
    std::vector<FieldInfo> fields_;
    bool simulated_ = false;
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
        FieldInfo info{
            std::move(name), FieldTypeOf<F>(),
            [member](Component& c, const nlohmann::json& v, LoadContext& ctx, std::string& err) {
                return FieldTraits<F>::Parse(v, static_cast<T&>(c).*member, ctx, err);
            },
            nullptr};
        if constexpr (std::is_default_constructible_v<F>) {
            info.check = [](const nlohmann::json& v, LoadContext& ctx, std::string& err) {
                F scratch{};
                return FieldTraits<F>::Parse(v, scratch, ctx, err);
            };
        }
        fields_.push_back(std::move(info));
        return *this;
    }
    /// Declares a geometry field (float, Vec2, Vec3 or a point list) whose
    /// numbers must lie within +-kMaxGeometry; larger ones are refused when
    /// the template loads.
    template <typename F, typename Owner>
    ComponentType& GeometryField(std::string name, F Owner::*member) {
        static_assert(std::is_base_of_v<Owner, T>);
        auto parse = [](const nlohmann::json& v, F& out, LoadContext& ctx, std::string& err) {
            F value = out;
            if (!FieldTraits<F>::Parse(v, value, ctx, err)) return false;
            err = GeometryProblem(value);
            if (!err.empty()) return false;
            out = std::move(value);
            return true;
        };
        fields_.push_back(
            FieldInfo{std::move(name), FieldTypeOf<F>(),
                      [member, parse](Component& c, const nlohmann::json& v, LoadContext& ctx,
                                      std::string& err) {
                          return parse(v, static_cast<T&>(c).*member, ctx, err);
                      },
                      [parse](const nlohmann::json& v, LoadContext& ctx, std::string& err) {
                          F scratch{};
                          return parse(v, scratch, ctx, err);
                      }});
        return *this;
    }
    /// Declares a field with a custom setter (for values that need work on
    /// set). `Shown` is the C++ type of the value it reads, which gives the
    /// field's type for tools (`t.Setter<float>("fontSize", ...)`); without
    /// one the field is Custom.
    template <typename Shown = void>
    ComponentType& Setter(
        std::string name,
        std::function<bool(T&, const nlohmann::json&, LoadContext&, std::string&)> fn) {
        FieldType type;
        if constexpr (!std::is_void_v<Shown>) type = FieldTypeOf<Shown>();
        fields_.push_back(FieldInfo{
            std::move(name), std::move(type),
            [fn = std::move(fn)](Component& c, const nlohmann::json& v, LoadContext& ctx,
                                 std::string& err) { return fn(static_cast<T&>(c), v, ctx, err); },
            nullptr});
        return *this;
    }
    /// Adds the fields that base class B declares in its own Reflect.
    template <typename B>
    ComponentType& Inherit() {
        static_assert(std::is_base_of_v<B, T> && std::is_base_of_v<Component, B>);
        ComponentType<B> base;
        B::Reflect(base);
        // B's setters cast the Component to B&, which a T is.
        for (const FieldInfo& f : base.fields()) fields_.push_back(f);
        return *this;
    }
};

/// Table of component types by name; one per engine::Context.
class TypeRegistry {
public:
    static TypeRegistry& Instance();

    /// Registers T under `name`; calls T::Reflect if T has one. Registering
    /// the same name again replaces nothing and returns the existing entry
    /// (with a warning if it names another type).
    template <typename T>
    ComponentTypeInfo& Register(std::string name);

    const ComponentTypeInfo* Find(std::string_view name) const;
    /// The entry registered for C++ type `type` (its first name), or null.
    const ComponentTypeInfo* Find(std::type_index type) const;
    /// Registered names, sorted.
    std::vector<std::string> Names() const;

    /// Registered name of the dynamic type of `component`, or "" when its
    /// type is not registered. Matches the signature of a type-name hook
    /// for Component::typeName().
    static std::string_view NameOf(const Component& component);

private:
    ComponentTypeInfo& Add(std::unique_ptr<ComponentTypeInfo> type);

    std::map<std::string, std::unique_ptr<ComponentTypeInfo>, std::less<>> types_;
    std::map<std::type_index, const ComponentTypeInfo*> byType_;
};

template <typename T>
ComponentTypeInfo& TypeRegistry::Register(std::string name) {
    static_assert(std::is_base_of_v<Component, T> && std::is_default_constructible_v<T>,
                  "registered components derive from Component and are default-constructible");
    if (auto it = types_.find(name); it != types_.end()) {
        if (it->second->type() != typeid(T))
            log::Warning(
                "resources",
                "Component type name \"{}\" is already registered for another type; kept the first",
                name);
        return *it->second;
    }
    auto type = std::make_unique<ComponentType<T>>();
    type->name_ = std::move(name);
    type->type_ = typeid(T);
    type->factory_ = [] { return std::unique_ptr<Component>(std::make_unique<T>()); };
    if constexpr (requires(ComponentType<T> & t) { T::Reflect(t); }) T::Reflect(*type);
    return Add(std::move(type));
}

}  // namespace engine
