/*
 * Keeps the ordered sorting layer names in a table that belongs to the current Context, and finds
 * a name's draw position by linear search. SetNames filters a new list and then replaces the old
 * one whole, raising the version so that callers can tell when stored positions are stale.
 */
#include "engine/render/sorting_layers.h"

#include <algorithm>
#include <set>

#include "engine/core/context.h"
#include "engine/core/log.h"

namespace engine {
namespace {

std::vector<std::string> Defaults() { return {"Background", "Default", "Foreground", "Effects"}; }

struct Table {
    std::vector<std::string> names = Defaults();
    unsigned version = 1;
    std::set<std::string, std::less<>> warnedUnknown;
};

Table& GetTable() { return Context::Current().Get<Table>(); }

}  // namespace

void SortingLayers::SetNames(std::vector<std::string> names) {
    std::vector<std::string> kept;
    for (std::string& name : names) {
        if (name.empty()) {
            log::Warning("render", "sorting layer with an empty name dropped");
            continue;
        }
        if (std::find(kept.begin(), kept.end(), name) != kept.end()) {
            log::Warning("render", "sorting layer \"{}\" is listed twice; the first place is kept",
                         name);
            continue;
        }
        kept.push_back(std::move(name));
    }
    // ResolveOrDefault needs this name to exist, or its fallback would return -1. Putting it in
    // front shifts the rest: {"Sky", "Game"} becomes Default 0, Sky 1, Game 2.
    if (std::find(kept.begin(), kept.end(), kDefault) == kept.end())
        kept.insert(kept.begin(), std::string(kDefault));
    Table& t = GetTable();
    t.names = std::move(kept);
    // A name that is unknown in the new table too is warned about again.
    t.warnedUnknown.clear();
    ++t.version;
}

const std::vector<std::string>& SortingLayers::Names() { return GetTable().names; }

int SortingLayers::IndexOf(std::string_view name) {
    const auto& names = GetTable().names;
    auto it = std::find(names.begin(), names.end(), name);
    return it == names.end() ? -1 : static_cast<int>(it - names.begin());
}

int SortingLayers::ResolveOrDefault(std::string_view name) {
    const int index = IndexOf(name);
    if (index >= 0) return index;
    Table& t = GetTable();
    // insert reports true only for a name not yet in the set, which limits the warning to the
    // first use.
    if (t.warnedUnknown.insert(std::string(name)).second)
        log::Warning("render", "unknown sorting layer \"{}\"; drawn on \"Default\"", name);
    return IndexOf(kDefault);
}

unsigned SortingLayers::version() { return GetTable().version; }

void SortingLayers::ResetToDefaults() { SetNames(Defaults()); }

}  // namespace engine
