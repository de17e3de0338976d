// Project physics settings: which layers collide (a symmetric 32x32 matrix)
// and the layer names, read from resources/Settings/physics.json:
//
//   {
//     "layers": { "8": "Player", "9": "BlockDraw" },
//     "ignoredLayerPairs": [ ["Player", "Water"], ["UI", "Default"] ]
//   }
//
// "layers" names layers by index (0..31) on top of the engine's defaults;
// "ignoredLayerPairs" lists pairs of layers (by name or index) that never
// collide; every other pair collides. Both keys are optional.
// One set per engine::Context, main thread only. Load the settings before building scenes:
// a changed matrix applies to contacts that begin afterwards (use
// Physics2D::IgnoreLayerCollision to change it for a running world).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace engine {

/// The layer collision matrix.
class CollisionMatrix {
public:
    /// True if colliders on layers `a` and `b` (0..31) may touch; false for out-of-range layers.
    static bool LayersCollide(int a, int b);
    /// Sets whether layers `a` and `b` collide (both directions); ignores out-of-range layers.
    static void SetLayersCollide(int a, int b, bool collide);
    /// Bit mask of the layers that `layer` collides with (0 for an out-of-range layer).
    static uint32_t CollisionMask(int layer);
    /// Every layer collides with every layer again.
    static void ResetToDefaults();
};

/// Reads the settings file at `pathOrResource`: a file path (used as given
/// when it exists) or a resource path without extension ("Settings/physics").
/// On success the layer names and the matrix are replaced (starting from the
/// defaults) and true is returned. On any problem nothing changes, the error
/// ("<file>: <where>: <problem>") is logged under "physics", copied to
/// `error` if given, and false is returned.
bool LoadPhysicsSettings(std::string_view pathOrResource, std::string* error = nullptr);

}  // namespace engine
