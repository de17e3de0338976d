/*
 * Loads JSON templates through a cache held by the current Context and instantiates them in a
 * scene. LoadCached does the work behind Load: it answers from the cache, or parses the file and
 * records its stamp, and the parser calls back into it through NestedLoader for each template that
 * a file instances. ReloadIfChanged later compares stamps to see whether the file is different.
 * The Instantiate overloads end in the one taking an error string, which checks the parent and
 * hands over to BuildTemplate.
 */
#include "engine/resources/resources.h"

#include <fmt/format.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <optional>
#include <system_error>
#include <vector>

#include "engine/core/context.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/resources/json_text.h"
#include "engine/resources/resource_paths.h"
#include "engine/resources/template_builder.h"

namespace engine {
namespace {

/// Deepest chain of templates instancing templates.
constexpr size_t kMaxTemplateNesting = 16;

// Which file a cached template was read from, and how it looked then.
struct FileStamp {
    std::filesystem::path file;
    std::filesystem::file_time_type time;
    std::uintmax_t size = 0;
    bool operator==(const FileStamp&) const = default;
};

// Returns nothing when no root has the file, or when its time or size cannot be read. Callers
// store that empty result too: two empty stamps are equal, so an entry that never had a file
// counts as unchanged.
std::optional<FileStamp> StampOf(std::string_view path) {
    std::optional<std::filesystem::path> file = ResourcePaths::Resolve(path, ".json");
    if (!file) return std::nullopt;
    std::error_code ec;
    FileStamp stamp{*file, std::filesystem::last_write_time(*file, ec), 0};
    // Skipped after a failed time query, since a successful file_size would clear ec and hide the
    // failure.
    if (!ec) stamp.size = std::filesystem::file_size(*file, ec);
    if (ec) return std::nullopt;
    return stamp;
}

struct TemplateCache {
    std::map<std::string, std::shared_ptr<const Template>, std::less<>> entries;
    std::map<std::string, std::optional<FileStamp>, std::less<>> stamps;
    // Paths being loaded right now, outermost first: finds include cycles.
    std::vector<std::string> loading;
};

TemplateCache& Cache() { return Context::Current().Get<TemplateCache>(); }

std::shared_ptr<const Template> LoadCached(std::string_view path, std::string& error);

// Static because TemplateParser keeps only a reference to the loader. The lambda captures nothing
// and finds the cache anew on each call, so it follows whichever Context is current.
const TemplateLoader& NestedLoader() {
    static const TemplateLoader loader = [](std::string_view path, std::string& error) {
        return LoadCached(path, error);
    };
    return loader;
}

std::shared_ptr<const Template> LoadCached(std::string_view path, std::string& error) {
    TemplateCache& cache = Cache();
    if (auto it = cache.entries.find(path); it != cache.entries.end()) return it->second;
    // If A instances B and B instances A, loading holds [A, B] when A comes round again, and the
    // message ends in "A -> B -> A".
    if (std::find(cache.loading.begin(), cache.loading.end(), path) != cache.loading.end()) {
        std::string chain;
        for (const std::string& p : cache.loading) chain += p + " -> ";
        error = fmt::format("template includes itself: {}{}", chain, path);
        return nullptr;
    }
    if (cache.loading.size() >= kMaxTemplateNesting) {
        error = fmt::format("templates nest deeper than {} levels", kMaxTemplateNesting);
        return nullptr;
    }
    nlohmann::json json;
    std::string file;
    if (!ReadJsonResource(path, json, file, error)) return nullptr;
    // The path must be listed while Parse runs, because Parse re-enters this function for nested
    // templates. It must come off after a failure too, or the next load would look like a cycle.
    cache.loading.emplace_back(path);
    std::shared_ptr<const Template> t =
        Template::Parse(json, std::string(path), file, NestedLoader(), error);
    cache.loading.pop_back();
    // A failure is not cached, so the next load reads the file again. Nested templates that did
    // load stay cached.
    if (t) {
        cache.entries.emplace(std::string(path), t);
        cache.stamps[std::string(path)] = StampOf(path);
    }
    return t;
}

Scene* SceneFor(Transform* parent, std::string& error) {
    if (parent) return &parent->gameObject()->scene();
    if (Engine* engine = Engine::Current()) return &engine->scene();
    error = "no engine is running to instantiate into";
    return nullptr;
}

// Taking error by reference lets callers fill it in the same argument list that produces object.
GameObject* LogIfNull(GameObject* object, const std::string& error) {
    if (!object) log::Error("resources", "{}", error);
    return object;
}

}  // namespace

std::shared_ptr<const Template> Resources::Load(std::string_view path) {
    std::string error;
    std::shared_ptr<const Template> t = Load(path, error);
    if (!t) log::Error("resources", "{}", error);
    return t;
}

std::shared_ptr<const Template> Resources::Load(std::string_view path, std::string& error) {
    return LoadCached(path, error);
}

std::shared_ptr<const Template> Resources::ParseTemplate(std::string_view text,
                                                         std::string_view name,
                                                         std::string& error) {
    nlohmann::json json;
    if (!ParseJsonText(text, name, json, error)) return nullptr;
    return ParseTemplateJson(json, name, error);
}

std::shared_ptr<const Template> Resources::ParseTemplateJson(const nlohmann::json& json,
                                                             std::string_view name,
                                                             std::string& error) {
    // The name also serves as the source in messages, as there is no file. Nested templates still
    // go through the cache.
    return Template::Parse(json, std::string(name), std::string(name), NestedLoader(), error);
}

GameObject* Resources::Instantiate(const Template& t, Transform* parent) {
    std::string error;
    Scene* scene = SceneFor(parent, error);
    return LogIfNull(scene ? Instantiate(t, *scene, parent, error) : nullptr, error);
}

GameObject* Resources::Instantiate(const Template& t, Scene& scene, Transform* parent) {
    std::string error;
    return LogIfNull(Instantiate(t, scene, parent, error), error);
}

GameObject* Resources::Instantiate(const Template& t, Scene& scene, Transform* parent,
                                   std::string& error) {
    if (parent) {
        GameObject* owner = parent->gameObject();
        if (!owner->IsAlive()) {
            error = fmt::format("{}: the parent \"{}\" is destroyed", t.source(), owner->name());
            return nullptr;
        }
        if (&owner->scene() != &scene) {
            error = fmt::format("{}: the parent \"{}\" belongs to another scene", t.source(),
                                owner->name());
            return nullptr;
        }
    }
    return BuildTemplate(t, scene, parent, error);
}

GameObject* Resources::InstantiateFromJson(std::string_view text, std::string_view name,
                                           Transform* parent) {
    std::string error;
    std::shared_ptr<const Template> t = ParseTemplate(text, name, error);
    if (!t) return LogIfNull(nullptr, error);
    return Instantiate(*t, parent);
}

GameObject* Resources::InstantiateFromJsonValue(const nlohmann::json& json, std::string_view name,
                                                Transform* parent) {
    std::string error;
    std::shared_ptr<const Template> t = ParseTemplateJson(json, name, error);
    if (!t) return LogIfNull(nullptr, error);
    return Instantiate(*t, parent);
}

void Resources::UnloadUnused() {
    // Dropping a template can release the templates it instances, and
    // assets can hold assets: repeat until nothing more goes.
    for (;;) {
        std::vector<std::shared_ptr<const Template>> gone;
        auto& entries = Cache().entries;
        for (auto it = entries.begin(); it != entries.end();) {
            // A count of 1 is the cache's own reference. If A instances B and nothing else holds
            // either, the first pass takes A while B still counts 2; gone then releases A, and the
            // second pass takes B.
            if (it->second.use_count() == 1) {
                gone.push_back(std::move(it->second));
                it = entries.erase(it);
            } else {
                ++it;
            }
        }
        size_t assets = AssetCache::UnloadUnused();
        if (gone.empty() && assets == 0) return;
    }
}

void Resources::UnloadUnusedAssets() { AssetCache::UnloadUnused(); }

ReloadResult Resources::ReloadIfChanged(std::string_view path, std::string& error) {
    TemplateCache& cache = Cache();
    auto it = cache.entries.find(path);
    if (it == cache.entries.end()) return ReloadResult::Unchanged;  // Load reads it fresh
    std::optional<FileStamp> now = StampOf(path);
    std::optional<FileStamp>& before = cache.stamps[std::string(path)];
    // A deleted file gives an empty stamp, which differs from a recorded one and so leads to the
    // failure path below.
    if (now == before) return ReloadResult::Unchanged;
    // The entry has to leave the map, or LoadCached would just answer with it. The local pointer
    // keeps the old template alive in case it must go back.
    std::shared_ptr<const Template> previous = std::move(it->second);
    cache.entries.erase(it);
    if (LoadCached(path, error)) return ReloadResult::Reloaded;
    // Keep playing what loaded last; the same broken file is reported once.
    cache.entries.emplace(std::string(path), std::move(previous));
    cache.stamps[std::string(path)] = std::move(now);
    return ReloadResult::Failed;
}

void Resources::Provide(std::string_view path, std::shared_ptr<const Template> t) {
    TemplateCache& cache = Cache();
    cache.entries.insert_or_assign(std::string(path), std::move(t));
    // Stamped with the file as it is now, so only a later change on disk replaces t. With no file
    // yet the stamp is empty, and saving one counts as a change.
    cache.stamps[std::string(path)] = StampOf(path);
}

bool Resources::Exists(std::string_view path) {
    return Cache().entries.contains(path) || ResourcePaths::Resolve(path, ".json").has_value();
}

void Resources::ClearCache() {
    std::map<std::string, std::shared_ptr<const Template>, std::less<>> gone;
    // The swap empties the map before any template is destroyed, which happens when gone leaves
    // scope. The stamps can stay: ReloadIfChanged ignores a path without an entry, and the next
    // load overwrites its stamp.
    gone.swap(Cache().entries);
    AssetCache::Clear();
}

size_t Resources::cachedTemplateCount() { return Cache().entries.size(); }

}  // namespace engine
