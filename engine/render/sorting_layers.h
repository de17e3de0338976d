// Sorting layers: named draw groups, drawn in the order of this table (the
// first name is drawn first, under the others). Within a layer, renderers
// draw by their sortingOrder. "Default" always exists. The engine starts
// with Background, Default, Foreground, Effects; the game may set its own
// list at start-up. Main thread only.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace engine {

class SortingLayers {
public:
    /// The layer every renderer is on unless it names another.
    static constexpr std::string_view kDefault = "Default";

    /// Replaces the table (back to front). Empty and repeated names are
    /// dropped with a warning; "Default" is put first if it is missing.
    static void SetNames(std::vector<std::string> names);
    /// The table, back to front.
    static const std::vector<std::string>& Names();
    /// Draw position of layer `name`, or -1 if there is no such layer.
    static int IndexOf(std::string_view name);
    /// Draw position of `name`, with unknown names on the Default layer
    /// (warned once per name).
    static int ResolveOrDefault(std::string_view name);
    /// Increases whenever the table changes, so renderers can cache IndexOf.
    static unsigned version();
    /// Restores the engine's table (tests).
    static void ResetToDefaults();
};

}  // namespace engine
