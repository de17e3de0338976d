// Shared assets (sprites, clips, data records) loaded by resource path and
// kept once per (type, path), so two fields naming the same sprite share it.
// The cache holds a strong reference until Resources::UnloadUnused finds no
// one else holding the asset. Main thread only.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>

#include "engine/resources/resource_paths.h"

namespace engine {

/// Loads shared assets of type T by resource path ("Sprites/character_head").
/// Modules that own an asset type specialise it; a field of type
/// std::shared_ptr<T> is then settable from a template by that path.
///   static std::shared_ptr<T> Load(const std::string& path, std::string& error);
/// Load returns null and fills `error` when the asset cannot be made.
template <typename T>
struct AssetLoader;

class AssetCache {
public:
    /// The cached asset of type T at `path`, loading it through
    /// AssetLoader<T> on first use. Null with `error` set on failure; a
    /// failure is not cached, so a fixed file loads on the next try.
    template <typename T>
    static std::shared_ptr<T> Load(std::string_view path, std::string& error);

    /// Drops assets held by nothing but the cache; returns how many went.
    static size_t UnloadUnused();
    /// Drops every cached asset (holders keep theirs).
    static void Clear();
    /// Number of cached assets.
    static size_t size();

private:
    static std::shared_ptr<void> Find(std::type_index type, std::string_view path);
    static void Store(std::type_index type, std::string_view path, std::shared_ptr<void> asset);
};

template <typename T>
std::shared_ptr<T> AssetCache::Load(std::string_view path, std::string& error) {
    if (!ResourcePaths::IsSafe(path)) {
        error = ResourcePaths::kUnsafeMessage;
        return nullptr;
    }
    if (std::shared_ptr<void> hit = Find(typeid(T), path)) return std::static_pointer_cast<T>(hit);
    std::string loadError;
    std::shared_ptr<T> asset = AssetLoader<T>::Load(std::string(path), loadError);
    if (!asset) {
        error = loadError.empty() ? "the loader gave no reason" : loadError;
        return nullptr;
    }
    Store(typeid(T), path, asset);
    return asset;
}

}  // namespace engine
