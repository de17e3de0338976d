// How one field value is read from template JSON. A field of type F is
// settable from a template when FieldTraits<F> is specialised; the engine
// provides int, float, double, bool, std::string, Vec2, Vec3, Color,
// registered enums, std::vector<X> of any supported X, Ref<GameObject> and
// Ref<T> of a component type (resolved by path inside the same template
// after the whole tree is built), and asset handles (AssetRef<T>) by resource
// path. Modules add their own types by specialising FieldTraits.
#pragma once

#include <nlohmann/json.hpp>

#include <functional>
#include <string>
#include <vector>

namespace engine {

class GameObject;
class Component;

/// State of one Instantiate call that field parsers may use: resolving
/// references by path and loading assets.
class LoadContext {
public:
    virtual ~LoadContext() = default;
    /// Object at `path` relative to the template root ("" or "." is the root);
    /// null when there is no such object.
    virtual GameObject* ObjectAt(const std::string& path) = 0;
    /// Runs `fn` after every object and component of the tree exists and
    /// before anything wakes (for references). Errors it reports fail the load.
    virtual void Defer(std::function<bool(std::string& error)> fn) = 0;
};

/// Parse(json, out, ctx, error) returns false and fills `error` (without the
/// JSON path; the caller adds it) when the value is of the wrong shape.
template <typename F, typename Enable = void>
struct FieldTraits;  // specialised per supported type

/// Name/value table of an enum, for templates that write enum fields by name
/// ("Boom") or by number (1).
template <typename E>
struct EnumNames {
    static const std::vector<std::pair<const char*, E>>& Table();  // specialise
};

}  // namespace engine

namespace engine {

/// Loads shared assets of type T by resource path ("Sprites/character_head").
/// Modules that own an asset type specialise it; a field of type
/// std::shared_ptr<T> is then settable from a template by that path.
///   static std::shared_ptr<T> Load(const std::string& path, std::string& error);
template <typename T>
struct AssetLoader;

}  // namespace engine
