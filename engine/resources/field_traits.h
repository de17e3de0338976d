// How one field value is read from template JSON. A field of type F is
// settable from a template when FieldTraits<F> is specialised; the engine
// provides:
//   int, unsigned, float, double, bool   JSON numbers / true, false
//   std::string                          JSON string
//   Vec2                                 [x, y] or {"x": .., "y": ..}
//   Vec3                                 [x, y], [x, y, z] or {"x", "y", "z"?};
//                                        an omitted z keeps the field's value
//   Color                                [r, g, b] or [r, g, b, a], 0..1,
//                                        or "#RRGGBB" / "#RRGGBBAA"
//   enums with an EnumNames table        by name ("Boom") or number (1)
//   std::vector<X> of any supported X    JSON array
//   Ref<GameObject>, Ref<T> (component)  {"ref": "Path/To/Object"} relative to
//                                        the template root ("" is the root),
//                                        optionally "index": n (n-th T on
//                                        the object), or null; resolved after
//                                        the whole tree exists
//   std::shared_ptr<T> with an AssetLoader<T>   resource path string or null
//   records (record_type.h)              JSON object of the record's fields
// Modules add their own types by specialising FieldTraits.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <utility>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/math.h"
#include "engine/resources/asset_cache.h"
#include "engine/resources/json_text.h"

namespace engine {

/// Largest magnitude of a geometry number in world units (positions,
/// offsets, sizes, radii, scales, anchors). A level is about ten units
/// across; far beyond this the physics engine's arithmetic overflows or
/// loses all precision and trips its own assertions.
inline constexpr float kMaxGeometry = 10000.0f;

/// Empty when every number of `value` lies within +-kMaxGeometry, else the
/// problem ("/2: 1e+18 is beyond the geometry limit of +-10000" for a point list).
std::string GeometryProblem(float value);
std::string GeometryProblem(Vec2 value);
std::string GeometryProblem(Vec3 value);
std::string GeometryProblem(const std::vector<Vec2>& points);

/// State of one template read (Load) or build (Instantiate) that field
/// parsers may use: resolving references by path, and the JSON pointer of
/// the value being read so that deferred errors can name it.
class LoadContext {
public:
    virtual ~LoadContext() = default;
    /// Object at `path` relative to the template root ("" or "." is the root);
    /// null when there is no such object, and always null while a template is
    /// only being checked at Load (resolve references in Defer).
    virtual GameObject* ObjectAt(const std::string& path) = 0;
    /// Runs `fn` after every object and component of the tree exists and
    /// before anything wakes (for references). Errors it reports fail the load.
    /// While a template is only being checked at Load, `fn` never runs.
    virtual void Defer(std::function<bool(std::string& error)> fn) = 0;
    /// Early check that `path` names an object of the template, so a dangling
    /// reference fails at Load. The default accepts every path.
    virtual bool CheckObjectPath(const std::string& path, std::string& error);

    /// JSON pointer, within its file, of the value being parsed.
    const std::string& path() const { return path_; }

    /// Extends path() by one segment (see PointerSegment) while alive;
    /// parsers of arrays and records wrap each element in one.
    class PathScope {
    public:
        /// Appends `segment` ("/3", "/weight") to ctx.path() until destroyed.
        PathScope(LoadContext& ctx, std::string_view segment) : ctx_(ctx), size_(ctx.path_.size()) {
            ctx_.path_ += segment;
        }
        ~PathScope() { ctx_.path_.resize(size_); }
        PathScope(const PathScope&) = delete;
        PathScope& operator=(const PathScope&) = delete;

    private:
        LoadContext& ctx_;
        size_t size_;
    };

protected:
    /// Sets path() to the pointer of a top-level field (by the template reader and builder).
    void SetPath(std::string path) { path_ = std::move(path); }

private:
    std::string path_;
};

/// Parse(json, out, ctx, error) returns false and fills `error` (without the
/// JSON path; the caller adds it) when the value is of the wrong shape. An
/// error about a nested element starts with its pointer (see NestError).
template <typename F, typename Enable = void>
struct FieldTraits;  // specialised per supported type

/// Name/value table of an enum, for templates that write enum fields by name
/// ("Boom") or by number (1).
template <typename E>
struct EnumNames {
    static const std::vector<std::pair<const char*, E>>& Table();  // specialise
};

/// The table name of `value` ("" when the table does not list it).
template <typename E>
const char* EnumName(E value) {
    for (const auto& [name, v] : EnumNames<E>::Table())
        if (v == value) return name;
    return "";
}

/// Registered name of a component type (or its C++ name if unregistered), for messages.
std::string RegisteredTypeName(const std::type_info& type);

/// JSON integer (a whole float such as 3.0 too) within int range.
template <>
struct FieldTraits<int> {
    static bool Parse(const nlohmann::json& v, int& out, LoadContext& ctx, std::string& error);
};
/// Non-negative JSON integer within range (bit masks).
template <>
struct FieldTraits<unsigned> {
    static bool Parse(const nlohmann::json& v, unsigned& out, LoadContext& ctx, std::string& error);
};
/// Any finite JSON number.
template <>
struct FieldTraits<float> {
    static bool Parse(const nlohmann::json& v, float& out, LoadContext& ctx, std::string& error);
};
/// Any JSON number.
template <>
struct FieldTraits<double> {
    static bool Parse(const nlohmann::json& v, double& out, LoadContext& ctx, std::string& error);
};
/// JSON true or false.
template <>
struct FieldTraits<bool> {
    static bool Parse(const nlohmann::json& v, bool& out, LoadContext& ctx, std::string& error);
};
/// JSON string.
template <>
struct FieldTraits<std::string> {
    static bool Parse(const nlohmann::json& v, std::string& out, LoadContext& ctx,
                      std::string& error);
};
/// Vec2: [x, y] or {"x": .., "y": ..}.
template <>
struct FieldTraits<Vec2> {
    static bool Parse(const nlohmann::json& v, Vec2& out, LoadContext& ctx, std::string& error);
};
/// Vec3: [x, y], [x, y, z] or {"x", "y", "z"?}; an omitted z keeps out.z.
template <>
struct FieldTraits<Vec3> {
    static bool Parse(const nlohmann::json& v, Vec3& out, LoadContext& ctx, std::string& error);
};
/// Color: [r, g, b] (alpha 1) or [r, g, b, a], channels 0..1; "#RRGGBB" or "#RRGGBBAA".
template <>
struct FieldTraits<Color> {
    static bool Parse(const nlohmann::json& v, Color& out, LoadContext& ctx, std::string& error);
};

/// Most elements an array field may hold; longer arrays are refused.
inline constexpr size_t kMaxArrayElements = 1u << 20;

namespace detail {

/// A parsed {"ref": path, "index": n} value.
struct RefTarget {
    bool isNull = false;
    std::string path;
    size_t index = 0;
};
/// Reads the shape of a reference and checks its path early; `allowIndex`
/// is false for Ref<GameObject>.
bool ParseRefTarget(const nlohmann::json& v, bool allowIndex, RefTarget& out, LoadContext& ctx,
                    std::string& error);
/// Message for a reference path that names no object.
std::string NoObjectError(const std::string& path);
/// Message for a reference whose object has fewer than target.index + 1 components of the type.
std::string NoComponentError(const RefTarget& target, const std::string& typeName, size_t found);
/// Message for an enum value that is neither one of `names` nor one of their numbers.
std::string EnumError(const std::vector<const char*>& names, const nlohmann::json& v);

}  // namespace detail

/// Enums with an EnumNames<E> table: a name of the table or the number of one of its values.
template <typename E>
struct FieldTraits<E, std::enable_if_t<std::is_enum_v<E>>> {
    static bool Parse(const nlohmann::json& v, E& out, LoadContext&, std::string& error) {
        const auto& table = EnumNames<E>::Table();
        if (v.is_string()) {
            for (const auto& [name, value] : table)
                if (v.get_ref<const std::string&>() == name) {
                    out = value;
                    return true;
                }
        } else if (v.is_number_integer()) {
            for (const auto& [name, value] : table)
                if (static_cast<long long>(value) == v.get<long long>()) {
                    out = value;
                    return true;
                }
        }
        std::vector<const char*> names;
        for (const auto& entry : table) names.push_back(entry.first);
        error = detail::EnumError(names, v);
        return false;
    }
};

/// A JSON array of X; replaces the whole list.
template <typename X>
struct FieldTraits<std::vector<X>> {
    static bool Parse(const nlohmann::json& v, std::vector<X>& out, LoadContext& ctx,
                      std::string& error) {
        if (!v.is_array()) {
            error = ExpectedButGot("an array", v);
            return false;
        }
        if (v.size() > kMaxArrayElements) {
            error = "array of " + std::to_string(v.size()) +
                    " values is longer than the limit of " + std::to_string(kMaxArrayElements);
            return false;
        }
        // Elements are parsed in place: deferred references point into `out`.
        out.clear();
        out.resize(v.size());
        for (size_t i = 0; i < v.size(); ++i) {
            std::string segment = PointerSegment(i);
            LoadContext::PathScope scope(ctx, segment);
            bool ok;
            if constexpr (std::is_same_v<X, bool>) {
                bool element = false;
                ok = FieldTraits<bool>::Parse(v[i], element, ctx, error);
                out[i] = element;
            } else {
                ok = FieldTraits<X>::Parse(v[i], out[i], ctx, error);
            }
            if (!ok) {
                NestError(error, segment);
                return false;
            }
        }
        return true;
    }
};

/// {"ref": path} (plus "index" for components) or null; resolved in a deferred step.
template <typename T>
struct FieldTraits<Ref<T>> {
    static_assert(std::is_same_v<T, GameObject> || std::is_base_of_v<Component, T>,
                  "Ref fields name a GameObject or a component type");
    static constexpr bool kIsObject = std::is_same_v<T, GameObject>;

    static bool Parse(const nlohmann::json& v, Ref<T>& out, LoadContext& ctx, std::string& error) {
        detail::RefTarget target;
        if (!detail::ParseRefTarget(v, !kIsObject, target, ctx, error)) return false;
        if (target.isNull) {
            out.Reset();
            return true;
        }
        // `out` and `ctx` outlive the deferred call: both belong to the running Instantiate.
        ctx.Defer([&out, &ctx, target = std::move(target)](std::string& err) {
            GameObject* object = ctx.ObjectAt(target.path);
            if (!object) {
                err = detail::NoObjectError(target.path);
                return false;
            }
            if constexpr (kIsObject) {
                out = Ref<GameObject>(object);
            } else {
                std::vector<T*> found = object->GetComponents<T>();
                if (target.index >= found.size()) {
                    err = detail::NoComponentError(target, RegisteredTypeName(typeid(T)),
                                                   found.size());
                    return false;
                }
                out = Ref<T>(found[target.index]);
            }
            return true;
        });
        return true;
    }
};

/// A resource path, loaded through the asset cache (AssetLoader<T>), or null.
template <typename T>
struct FieldTraits<std::shared_ptr<T>> {
    static bool Parse(const nlohmann::json& v, std::shared_ptr<T>& out, LoadContext&,
                      std::string& error) {
        if (v.is_null()) {
            out.reset();
            return true;
        }
        if (!v.is_string()) {
            error = ExpectedButGot("a resource path or null", v);
            return false;
        }
        const auto& path = v.get_ref<const std::string&>();
        std::string loadError;
        std::shared_ptr<T> asset = AssetCache::Load<T>(path, loadError);
        if (!asset) {
            error = "cannot load asset \"" + path + "\": " + loadError;
            return false;
        }
        out = std::move(asset);
        return true;
    }
};

}  // namespace engine
