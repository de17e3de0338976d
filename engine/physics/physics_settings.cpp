/*
 * Keeps one 32-bit collision mask per layer in the current Context and fills these masks, along
 * with the layer names, from a JSON document. Bit b of mask a says whether layers a and b collide,
 * and changes are written to both rows so that the matrix stays symmetric. Loading works on local
 * copies that start from the defaults: the document is read, its layer names are applied, then its
 * ignored pairs are resolved against those names. Only when all of that succeeds are the names and
 * masks put into use, so a rejected document leaves the earlier settings in force.
 */
#include "engine/physics/physics_settings.h"

#include <array>
#include <charconv>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/core/context.h"
#include "engine/core/layers.h"
#include "engine/core/log.h"
#include "engine/resources/json_text.h"

namespace engine {
namespace {

using nlohmann::json;
using Masks = std::array<uint32_t, Layers::kCount>;
using Names = std::array<std::string, Layers::kCount>;

// Starts with every bit set, so all layers collide until something clears a pair.
struct CollisionMasks {
    Masks masks = [] {
        Masks m;
        m.fill(~0u);
        return m;
    }();
};

// Looks up the Context on each call, so the reference belongs to the context that is current at
// that moment.
Masks& GlobalMasks() { return Context::Current().Get<CollisionMasks>().masks; }

bool InRange(int layer) { return layer >= 0 && layer < Layers::kCount; }

// The engine's default layer names, without disturbing the current ones.
Names DefaultNames() {
    // The defaults can be read only after a reset, so the names in use are saved first and put
    // back afterwards.
    Names current, defaults;
    for (int i = 0; i < Layers::kCount; ++i)
        current[static_cast<size_t>(i)] = Layers::LayerToName(i);
    Layers::ResetToDefaults();
    for (int i = 0; i < Layers::kCount; ++i)
        defaults[static_cast<size_t>(i)] = Layers::LayerToName(i);
    for (int i = 0; i < Layers::kCount; ++i) Layers::SetName(i, current[static_cast<size_t>(i)]);
    return defaults;
}

// A layer index written as a JSON object key ("8").
bool ParseLayerKey(const std::string& key, int& out) {
    const char* end = key.data() + key.size();
    // from_chars accepts no leading space or plus sign and stops at the first character that is
    // not a digit. For "8x" it reads 8 but leaves `ptr` before the end, so the key is refused;
    // "-1" parses and then fails the range check.
    auto [ptr, ec] = std::from_chars(key.data(), end, out);
    return ec == std::errc() && ptr == end && !key.empty() && InRange(out);
}

// A layer named in a pair: its name, or its index as a number.
bool ParseLayerRef(const json& v, const Names& names, int& out, std::string& error) {
    if (v.is_number_integer()) {
        long long n = v.get<long long>();
        // Checked while still a long long, so that a large number cannot be narrowed into a valid
        // index.
        if (n < 0 || n >= Layers::kCount) {
            error = "layer " + std::to_string(n) + " is outside 0..31";
            return false;
        }
        out = static_cast<int>(n);
        return true;
    }
    if (!v.is_string()) {
        error = ExpectedButGot("a layer name or index", v);
        return false;
    }
    const std::string& name = v.get_ref<const std::string&>();
    for (int i = 0; i < Layers::kCount; ++i) {
        // Unnamed layers hold an empty string; skipping empty names keeps "" from matching the
        // first of them.
        if (!name.empty() && names[static_cast<size_t>(i)] == name) {
            out = i;
            return true;
        }
    }
    error = "no layer is named \"" + name + "\"";
    return false;
}

// Reads the settings document into `names` and `masks`; on failure `pointer`
// and `error` say where and what.
bool ParseSettings(const json& doc, Names& names, Masks& masks, std::string& pointer,
                   std::string& error) {
    if (!doc.is_object()) {
        error = ExpectedButGot("an object", doc);
        return false;
    }
    for (const auto& [key, value] : doc.items()) {
        // Unknown keys are errors, so a misspelled key is reported instead of being silently
        // ignored.
        if (key != "layers" && key != "ignoredLayerPairs") {
            pointer = PointerSegment(key);
            error = "unknown key (expected \"layers\" or \"ignoredLayerPairs\")";
            return false;
        }
    }
    // Must run before the pairs are read, because they may use names defined here.
    if (auto it = doc.find("layers"); it != doc.end()) {
        pointer = "/layers";
        if (!it->is_object()) {
            error = ExpectedButGot("an object of layer index to name", *it);
            return false;
        }
        for (const auto& [key, value] : it->items()) {
            pointer = "/layers" + PointerSegment(key);
            int layer = -1;
            if (!ParseLayerKey(key, layer)) {
                error = "layer index must be a whole number 0..31";
                return false;
            }
            if (!value.is_string()) {
                error = ExpectedButGot("a layer name", value);
                return false;
            }
            names[static_cast<size_t>(layer)] = value.get<std::string>();
        }
        // Runs after all names are in place, so it also catches a new name that equals a default
        // kept by another layer. Several layers may stay unnamed.
        for (int i = 0; i < Layers::kCount; ++i) {
            for (int j = i + 1; j < Layers::kCount; ++j) {
                const std::string& a = names[static_cast<size_t>(i)];
                if (!a.empty() && a == names[static_cast<size_t>(j)]) {
                    pointer = "/layers";
                    error = "layers " + std::to_string(i) + " and " + std::to_string(j) +
                            " are both named \"" + a + "\"";
                    return false;
                }
            }
        }
    }
    if (auto it = doc.find("ignoredLayerPairs"); it != doc.end()) {
        pointer = "/ignoredLayerPairs";
        if (!it->is_array()) {
            error = ExpectedButGot("an array of layer pairs", *it);
            return false;
        }
        for (size_t i = 0; i < it->size(); ++i) {
            const json& pair = (*it)[i];
            pointer = "/ignoredLayerPairs" + PointerSegment(i);
            if (!pair.is_array() || pair.size() != 2) {
                error = ExpectedButGot("a pair of layers [\"A\", \"B\"]", pair);
                return false;
            }
            int layers[2] = {-1, -1};
            for (size_t k = 0; k < 2; ++k) {
                if (!ParseLayerRef(pair[k], names, layers[k], error)) {
                    // Extends the pointer to the failing element: a bad second layer in the first
                    // pair gives /ignoredLayerPairs/0/1.
                    pointer += PointerSegment(k);
                    return false;
                }
            }
            // For the pair 8 and 4, mask 8 loses bit 4 and mask 4 loses bit 8. Listing a pair
            // twice has no further effect, and naming one layer twice stops it colliding with
            // itself.
            masks[static_cast<size_t>(layers[0])] &= ~(1u << layers[1]);
            masks[static_cast<size_t>(layers[1])] &= ~(1u << layers[0]);
        }
    }
    return true;
}

// Reads the JSON document from a file path or a resource path.
bool ReadDocument(std::string_view pathOrResource, json& doc, std::string& label,
                  std::string& error) {
    std::filesystem::path file(pathOrResource);
    std::error_code ec;
    // With the error_code overload, a failed lookup counts as "not a file" instead of throwing,
    // and the argument is then tried as a resource path.
    if (!std::filesystem::is_regular_file(file, ec))
        return ReadJsonResource(pathOrResource, doc, label, error);
    label = file.string();
    return ReadJsonFile(file, label, doc, error);
}

}  // namespace

bool CollisionMatrix::LayersCollide(int a, int b) {
    // The check has to come before the shift, since shifting a 32-bit value by a negative amount
    // or by 32 or more is undefined.
    if (!InRange(a) || !InRange(b)) return false;
    return (GlobalMasks()[static_cast<size_t>(a)] >> b) & 1u;
}

void CollisionMatrix::SetLayersCollide(int a, int b, bool collide) {
    if (!InRange(a) || !InRange(b)) return;
    Masks& m = GlobalMasks();
    if (collide) {
        m[static_cast<size_t>(a)] |= 1u << b;
        m[static_cast<size_t>(b)] |= 1u << a;
    } else {
        m[static_cast<size_t>(a)] &= ~(1u << b);
        m[static_cast<size_t>(b)] &= ~(1u << a);
    }
}

uint32_t CollisionMatrix::CollisionMask(int layer) {
    return InRange(layer) ? GlobalMasks()[static_cast<size_t>(layer)] : 0u;
}

void CollisionMatrix::ResetToDefaults() { GlobalMasks().fill(~0u); }

bool LoadPhysicsSettings(std::string_view pathOrResource, std::string* errorOut) {
    json doc;
    std::string label, error, pointer;
    Names names = DefaultNames();
    Masks masks;
    masks.fill(~0u);
    bool ok = ReadDocument(pathOrResource, doc, label, error);
    if (ok && !ParseSettings(doc, names, masks, pointer, error)) {
        // Only parse errors get the label and pointer added here; an error from ReadDocument is
        // passed on as it came.
        error = LocatedError(label, pointer, error);
        ok = false;
    }
    if (!ok) {
        log::Error("physics", "Physics settings not loaded, previous settings kept: {}", error);
        if (errorOut) *errorOut = error;
        return false;
    }
    // Nothing can be rejected from here on, so names and masks are replaced together.
    for (int i = 0; i < Layers::kCount; ++i) Layers::SetName(i, names[static_cast<size_t>(i)]);
    GlobalMasks() = masks;
    return true;
}

}  // namespace engine
