// The 32 object layers and their names. Names are a project setting (the
// physics settings file fills them at start-up); the engine ships a few
// defaults so code and templates can refer to layers by name.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

namespace engine {

class Layers {
public:
    static constexpr int kCount = 32;

    /// Index of the layer named `name`, or -1 if no layer has that name.
    static int NameToLayer(std::string_view name);
    /// Name of layer `layer` ("" for an unnamed or out-of-range layer).
    static const std::string& LayerToName(int layer);
    /// Names a layer; returns false (and changes nothing) when out of range.
    static bool SetName(int layer, std::string name);
    /// Bit mask of the named layers; unknown names contribute nothing.
    static uint32_t GetMask(std::initializer_list<std::string_view> names);
    /// Restores the default names (tests).
    static void ResetToDefaults();
};

}  // namespace engine
