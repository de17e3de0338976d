// Plain records as field values: a struct that reflects its members can be a
// field, or a list element, written in JSON as an object of its fields.
//
//   struct WheelPiece {
//       std::shared_ptr<Sprite> sprite;
//       int weight = 1;
//       static void Reflect(engine::RecordType<WheelPiece>& t) {
//           t.Field("sprite", &WheelPiece::sprite).Field("weight", &WheelPiece::weight);
//       }
//   };
//   // a component field std::vector<WheelPiece> reads [{"sprite": "..", "weight": 3}, ...]
//
// Fields left out keep the record's defaults; unknown keys are errors.
// A record type can also be a data asset loaded from its own JSON file:
//   template <> struct engine::AssetLoader<LineData> : engine::JsonRecordLoader<LineData> {};
#pragma once

#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/resources/field_traits.h"
#include "engine/resources/field_type.h"

namespace engine {

template <typename T>
class RecordType;

/// The type a template writes for a field of C++ type F (Custom when F is
/// none of the kinds FieldTraits reads).
template <typename F>
FieldType FieldTypeOf();

/// True for structs with `static void Reflect(RecordType<T>&)`.
template <typename T>
concept ReflectedRecord = std::is_class_v<T> && requires(RecordType<T>& r) {
    T::Reflect(r);
};

template <typename T>
class RecordType {
public:
    /// Declares a field backed by a member of any type FieldTraits supports.
    template <typename F, typename Owner>
    RecordType& Field(std::string name, F Owner::*member) {
        static_assert(std::is_base_of_v<Owner, T>);
        fields_.push_back(Entry{std::move(name), [member](T& target, const nlohmann::json& v,
                                                          LoadContext& ctx, std::string& err) {
                                    return FieldTraits<F>::Parse(v, target.*member, ctx, err);
                                }});
        types_.push_back(NamedFieldType{fields_.back().name, FieldTypeOf<F>()});
        return *this;
    }

    /// The declared fields with their types, in declaration order.
    const std::vector<NamedFieldType>& fieldTypes() const { return types_; }

    /// The reflected fields of T (built once, on first use).
    static const RecordType& Get() {
        static const RecordType type = [] {
            RecordType t;
            T::Reflect(t);
            return t;
        }();
        return type;
    }

    /// Sets the fields of `out` named in the JSON object `v`.
    bool Parse(const nlohmann::json& v, T& out, LoadContext& ctx, std::string& error) const {
        if (!v.is_object()) {
            error = ExpectedButGot("an object", v);
            return false;
        }
        for (const auto& [key, value] : v.items()) {
            const Entry* entry = nullptr;
            for (const Entry& e : fields_)
                if (e.name == key) entry = &e;
            std::string segment = PointerSegment(key);
            if (!entry) {
                error = "unknown field \"" + key + "\" (fields: " + FieldList() + ")";
                NestError(error, segment);
                return false;
            }
            LoadContext::PathScope scope(ctx, segment);
            if (!entry->set(out, value, ctx, error)) {
                NestError(error, segment);
                return false;
            }
        }
        return true;
    }

private:
    struct Entry {
        std::string name;
        std::function<bool(T&, const nlohmann::json&, LoadContext&, std::string&)> set;
    };

    std::string FieldList() const {
        std::string list;
        for (const Entry& e : fields_) list += (list.empty() ? "" : ", ") + e.name;
        return list.empty() ? "none" : list;
    }

    std::vector<Entry> fields_;
    std::vector<NamedFieldType> types_;
};

template <ReflectedRecord T>
struct FieldTraits<T> {
    static bool Parse(const nlohmann::json& v, T& out, LoadContext& ctx, std::string& error) {
        return RecordType<T>::Get().Parse(v, out, ctx, error);
    }
};

namespace detail {
template <typename F>
struct IsVector : std::false_type {};
template <typename X>
struct IsVector<std::vector<X>> : std::true_type {
    using Element = X;
};
template <typename F>
struct IsRef : std::false_type {};
template <typename X>
struct IsRef<Ref<X>> : std::true_type {
    using Target = X;
};
template <typename F>
struct IsSharedPtr : std::false_type {};
template <typename X>
struct IsSharedPtr<std::shared_ptr<X>> : std::true_type {
    using Target = X;
};
}  // namespace detail

template <typename F>
FieldType FieldTypeOf() {
    FieldType type;
    if constexpr (std::is_same_v<F, bool>) {
        type.kind = FieldKind::Bool;
    } else if constexpr (std::is_same_v<F, int> || std::is_same_v<F, unsigned>) {
        type.kind = FieldKind::Int;
    } else if constexpr (std::is_same_v<F, float> || std::is_same_v<F, double>) {
        type.kind = FieldKind::Float;
    } else if constexpr (std::is_same_v<F, std::string>) {
        type.kind = FieldKind::String;
    } else if constexpr (std::is_same_v<F, Vec2>) {
        type.kind = FieldKind::Vector2;
    } else if constexpr (std::is_same_v<F, Vec3>) {
        type.kind = FieldKind::Vector3;
    } else if constexpr (std::is_same_v<F, Color>) {
        type.kind = FieldKind::Color;
    } else if constexpr (std::is_enum_v<F>) {
        type.kind = FieldKind::Enum;
        for (const auto& entry : EnumNames<F>::Table()) type.enumNames.emplace_back(entry.first);
    } else if constexpr (detail::IsVector<F>::value) {
        type.kind = FieldKind::List;
        type.element =
            std::make_shared<FieldType>(FieldTypeOf<typename detail::IsVector<F>::Element>());
    } else if constexpr (detail::IsRef<F>::value) {
        using Target = typename detail::IsRef<F>::Target;
        if constexpr (std::is_same_v<Target, GameObject>) {
            type.kind = FieldKind::ObjectReference;
        } else {
            type.kind = FieldKind::ComponentReference;
            type.target = ShortTypeName(typeid(Target));
        }
    } else if constexpr (detail::IsSharedPtr<F>::value) {
        type.kind = FieldKind::AssetReference;
        type.target = ShortTypeName(typeid(typename detail::IsSharedPtr<F>::Target));
    } else if constexpr (ReflectedRecord<F>) {
        type.kind = FieldKind::Record;
        type.fields = RecordType<F>::Get().fieldTypes();
    }
    return type;
}

/// LoadContext for a data file read on its own: it has no objects, so
/// references are refused; assets load as usual.
class DataLoadContext final : public LoadContext {
public:
    GameObject* ObjectAt(const std::string&) override { return nullptr; }
    void Defer(std::function<bool(std::string&)>) override {}
    bool CheckObjectPath(const std::string& path, std::string& error) override;
};

/// AssetLoader for a record stored as `<path>.json`; derive an AssetLoader
/// specialisation from it to make the record a shareable data asset.
template <ReflectedRecord T>
struct JsonRecordLoader {
    static std::shared_ptr<T> Load(const std::string& path, std::string& error) {
        nlohmann::json json;
        std::string file;
        if (!ReadJsonResource(path, json, file, error)) return nullptr;
        auto record = std::make_shared<T>();
        DataLoadContext ctx;
        std::string parseError;
        if (!FieldTraits<T>::Parse(json, *record, ctx, parseError)) {
            error = LocatedError(file, "", parseError);
            return nullptr;
        }
        return record;
    }
};

}  // namespace engine
