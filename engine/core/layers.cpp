/*
 * Translates between layer names and indices through a 32-entry name table held in the current
 * Context. Every lookup goes through Names(), so a rename shows at once in later lookups and
 * masks.
 */
#include "engine/core/layers.h"

#include <array>

#include "engine/core/context.h"

namespace engine {
namespace {

std::array<std::string, Layers::kCount> DefaultNames() {
    std::array<std::string, Layers::kCount> n;
    n[0] = "Default";
    n[1] = "TransparentFX";
    n[2] = "Ignore Raycast";
    n[4] = "Water";
    n[5] = "UI";
    return n;
}

struct LayerNames {
    std::array<std::string, Layers::kCount> names = DefaultNames();
};

std::array<std::string, Layers::kCount>& Names() {
    return Context::Current().Get<LayerNames>().names;
}

}  // namespace

int Layers::NameToLayer(std::string_view name) {
    // Unnamed slots, such as index 3 in the defaults, hold an empty string, so an empty query
    // would otherwise match one of them.
    if (name.empty()) return -1;
    auto& n = Names();
    for (int i = 0; i < kCount; ++i)
        if (n[static_cast<size_t>(i)] == name) return i;
    return -1;
}

const std::string& Layers::LayerToName(int layer) {
    static const std::string empty;
    if (layer < 0 || layer >= kCount) return empty;
    return Names()[static_cast<size_t>(layer)];
}

bool Layers::SetName(int layer, std::string name) {
    if (layer < 0 || layer >= kCount) return false;
    Names()[static_cast<size_t>(layer)] = std::move(name);
    return true;
}

uint32_t Layers::GetMask(std::initializer_list<std::string_view> names) {
    uint32_t mask = 0;
    // With the default names, "Water" and "UI" set bits 4 and 5, giving 16 + 32 = 48.
    for (auto name : names)
        if (int l = NameToLayer(name); l >= 0) mask |= 1u << l;
    return mask;
}

void Layers::ResetToDefaults() { Names() = DefaultNames(); }

}  // namespace engine
