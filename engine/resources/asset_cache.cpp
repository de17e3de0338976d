#include "engine/resources/asset_cache.h"

#include <map>
#include <utility>
#include <vector>

#include "engine/core/context.h"

namespace engine {
namespace {

using Key = std::pair<std::type_index, std::string>;

struct Entries_ {
    std::map<Key, std::shared_ptr<void>> entries;
};

std::map<Key, std::shared_ptr<void>>& Entries() {
    return Context::Current().Get<Entries_>().entries;
}

}  // namespace

std::shared_ptr<void> AssetCache::Find(std::type_index type, std::string_view path) {
    auto& entries = Entries();
    auto it = entries.find(Key{type, std::string(path)});
    return it == entries.end() ? nullptr : it->second;
}

void AssetCache::Store(std::type_index type, std::string_view path, std::shared_ptr<void> asset) {
    Entries()[Key{type, std::string(path)}] = std::move(asset);
}

size_t AssetCache::UnloadUnused() {
    // An asset may hold others (a material its texture): repeat until stable.
    // Assets are destroyed outside the map, in case a destructor reaches the cache.
    size_t dropped = 0;
    for (;;) {
        std::vector<std::shared_ptr<void>> gone;
        auto& entries = Entries();
        for (auto it = entries.begin(); it != entries.end();) {
            if (it->second.use_count() == 1) {
                gone.push_back(std::move(it->second));
                it = entries.erase(it);
            } else {
                ++it;
            }
        }
        if (gone.empty()) return dropped;
        dropped += gone.size();
    }
}

void AssetCache::Clear() {
    // Destroy outside the map, in case an asset's destructor reaches the cache.
    std::map<Key, std::shared_ptr<void>> gone;
    gone.swap(Entries());
}

size_t AssetCache::size() { return Entries().size(); }

}  // namespace engine
