// Sampling timelines and applying an animation to a skeleton with a weight.
//
// A timeline holds its first key's value before that key and its last
// key's value after the last (attachment timelines leave the slot alone
// before their first key). Applying with weight w moves each animated
// property from its value in `base` toward the animation's value by w, so
// several weighted applications over the same base add up to a blend:
//   value = base + sum of w_i * (animation_i - base).
// Rotations blended with a weight below 1 take the shorter way round.
#pragma once

#include <vector>

#include "engine/anim/skeleton.h"
#include "engine/anim/skeleton_data.h"

namespace engine {

/// Bone poses and slot colours of a skeleton at one moment: the pose a
/// track is applied over.
struct PoseSnapshot {
    std::vector<BonePose> bones;
    std::vector<Color> slotColors;

    /// Copies the skeleton's current local pose (reuses the vectors' memory).
    void Capture(const Skeleton& skeleton);
};

/// Value of the keys at animation time `time` (seconds); keys must not be empty.
float SampleKeys(const std::vector<Key<float>>& keys, float time);
Vec2 SampleKeys(const std::vector<Key<Vec2>>& keys, float time);
Color SampleKeys(const std::vector<Key<Color>>& keys, float time);
/// Attachment index in force at `time`; `fallback` before the first key.
int SampleAttachment(const std::vector<Key<int>>& keys, float time, int fallback);

/// Applies `animation` at animation time `time` with `weight` (0..1) over
/// `base` (see the header comment). Attachment switches are applied only
/// when `applyAttachments`.
void ApplyAnimation(const Animation& animation, float time, float weight, bool applyAttachments,
                    const PoseSnapshot& base, Skeleton& skeleton);

}  // namespace engine
