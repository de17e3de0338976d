// Loading and instantiating templates, and the shared asset cache.
//
//   auto level = engine::Resources::Load("Levels/Level_3");   // Levels/Level_3.json
//   if (level) GameObject* root = engine::Resources::Instantiate(*level, levelParent);
//
// Instantiate builds in this order, so that Awake sees a finished tree:
//   1. the whole tree is created inactive (the root detached from `parent`),
//   2. every component is added, then every field is set,
//   3. deferred references are resolved,
//   4. the root joins `parent` and each object takes its "active" flag; the
//      components of active objects wake (Awake, OnEnable) at this point.
// Any error before step 4 destroys the half-built tree at once: no hook ran
// and the scene holds what it held before.
//
// Failures are logged under subsystem "resources" as one line naming the
// file, the JSON pointer and the problem, and the call returns null; the
// overloads taking `std::string& error` report instead of logging.
// Main thread only.
#pragma once

#include <cstddef>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>

#include "engine/core/log.h"
#include "engine/resources/asset_cache.h"
#include "engine/resources/template.h"

namespace engine {

class GameObject;
class Scene;
class Transform;

/// What ReloadIfChanged did.
enum class ReloadResult { Unchanged, Reloaded, Failed };

class Resources {
public:
    /// The template at `<root>/<path>.json` (see ResourcePaths), parsed and
    /// validated once and then cached; null after logging an error.
    static std::shared_ptr<const Template> Load(std::string_view path);
    /// Load, reporting a failure in `error` instead of logging it.
    static std::shared_ptr<const Template> Load(std::string_view path, std::string& error);

    /// Parses a template from JSON text, uncached. `name` names it in
    /// messages and gives the root's default object name (its last segment).
    static std::shared_ptr<const Template> ParseTemplate(std::string_view text,
                                                         std::string_view name, std::string& error);
    /// The same from a JSON value.
    static std::shared_ptr<const Template> ParseTemplateJson(const nlohmann::json& json,
                                                             std::string_view name,
                                                             std::string& error);

    /// Builds an instance of `t` under `parent` (or at the root of the
    /// scene) in the scene of `parent`, else of Engine::Current(). Returns
    /// the instance's root, or null after logging an error.
    static GameObject* Instantiate(const Template& t, Transform* parent = nullptr);
    /// The same into `scene`; `parent`, if given, must belong to it.
    static GameObject* Instantiate(const Template& t, Scene& scene, Transform* parent = nullptr);
    /// The same, reporting a failure in `error` instead of logging it.
    static GameObject* Instantiate(const Template& t, Scene& scene, Transform* parent,
                                   std::string& error);

    /// Parses and instantiates JSON text in one step (tests and tools); the
    /// template is not cached. Null after logging an error.
    static GameObject* InstantiateFromJson(std::string_view text, std::string_view name,
                                           Transform* parent = nullptr);
    /// The same from a JSON value.
    static GameObject* InstantiateFromJsonValue(const nlohmann::json& json, std::string_view name,
                                                Transform* parent = nullptr);

    /// The shared asset of type T at `path` (needs an AssetLoader<T>); null
    /// after logging an error.
    template <typename T>
    static std::shared_ptr<T> LoadAsset(std::string_view path);

    /// When the file of the cached template at `path` changed on disk since it
    /// was read, reads it again so the next Load gets the new version. A new
    /// version that does not load leaves the old one cached (Failed, with
    /// `error`); until the file changes again it is not read or reported anew.
    /// Templates that it instances are not looked at.
    static ReloadResult ReloadIfChanged(std::string_view path, std::string& error);

    /// Caches `t` under `path` in place of its file (a level being edited and
    /// not saved yet): Load answers it until another is provided or the file
    /// changes on disk after this call (ReloadIfChanged then reads the file).
    static void Provide(std::string_view path, std::shared_ptr<const Template> t);
    /// True when `path` is cached (loaded or provided) or has a file in a root.
    static bool Exists(std::string_view path);

    /// Drops cached templates and assets that nothing outside the cache holds.
    static void UnloadUnused();
    /// Drops only the assets nothing holds (cached templates included), and
    /// keeps every parsed template, so loading one again costs no parse.
    static void UnloadUnusedAssets();
    /// Drops every cached template and asset (holders keep theirs).
    static void ClearCache();
    /// Number of cached templates.
    static size_t cachedTemplateCount();
};

template <typename T>
std::shared_ptr<T> Resources::LoadAsset(std::string_view path) {
    std::string error;
    std::shared_ptr<T> asset = AssetCache::Load<T>(path, error);
    if (!asset) log::Error("resources", "cannot load asset \"{}\": {}", path, error);
    return asset;
}

}  // namespace engine
