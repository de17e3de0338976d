/*
 * Reads keyframe timelines at a given time and moves a skeleton's bones and slots toward the
 * values found. ApplyAnimation measures from a PoseSnapshot captured beforehand and adds weighted
 * differences to the live pose, so the snapshot must stay unchanged while several animations are
 * applied over it. Key lists are searched by halving, so they must be sorted by time.
 */
#include "engine/anim/animation_pose.h"

#include <algorithm>

namespace engine {

namespace {

float Lerp(float a, float b, float t) { return a + (b - a) * t; }
Vec2 Lerp(Vec2 a, Vec2 b, float t) { return Vec2::Lerp(a, b, t); }
Color Lerp(Color a, Color b, float t) { return Color::Lerp(a, b, t); }

/// Index of the last key at or before `time`, -1 when `time` is before the first.
template <typename T>
int KeyAtOrBefore(const std::vector<Key<T>>& keys, float time) {
    // Finds the first key later than `time`, so a key exactly at `time` counts as reached and, of
    // several keys at one time, the last wins.
    auto it = std::upper_bound(keys.begin(), keys.end(), time,
                               [](float t, const Key<T>& k) { return t < k.time; });
    return static_cast<int>(it - keys.begin()) - 1;
}

template <typename T>
T Sample(const std::vector<Key<T>>& keys, float time) {
    int i = KeyAtOrBefore(keys, time);
    if (i < 0) return keys.front().value;
    if (i + 1 >= static_cast<int>(keys.size())) return keys.back().value;
    const Key<T>& a = keys[i];
    const Key<T>& b = keys[i + 1];
    // The search leaves a.time <= time < b.time, so the divisor is above zero. The earlier key's
    // curve shapes the stretch up to the next key.
    float progress = (time - a.time) / (b.time - a.time);
    return Lerp(a.value, b.value, a.curve.Apply(progress));
}

float BlendAngle(float base, float target, float weight) {
    // At full weight the authored value is kept exactly (a spin of 720 stays 720).
    if (weight >= 1.0f) return target;
    // From 350 to 10 the difference of -340 wraps to 20, so half weight gives 360, not 180.
    return base + WrapAngle(target - base) * weight;
}

}  // namespace

void PoseSnapshot::Capture(const Skeleton& skeleton) {
    bones.resize(skeleton.bones().size());
    for (size_t i = 0; i < bones.size(); ++i) bones[i] = skeleton.bones()[i].local;
    slotColors.resize(skeleton.slots().size());
    for (size_t i = 0; i < slotColors.size(); ++i) slotColors[i] = skeleton.slots()[i].color;
}

float SampleKeys(const std::vector<Key<float>>& keys, float time) { return Sample(keys, time); }
Vec2 SampleKeys(const std::vector<Key<Vec2>>& keys, float time) { return Sample(keys, time); }
Color SampleKeys(const std::vector<Key<Color>>& keys, float time) { return Sample(keys, time); }

int SampleAttachment(const std::vector<Key<int>>& keys, float time, int fallback) {
    int i = KeyAtOrBefore(keys, time);
    return i < 0 ? fallback : keys[i].value;
}

void ApplyAnimation(const Animation& animation, float time, float weight, bool applyAttachments,
                    const PoseSnapshot& base, Skeleton& skeleton) {
    if (weight <= 0.0f) return;
    for (const BoneTimeline& t : animation.bones) {
        Bone& bone = skeleton.bones()[t.bone];
        const BoneData& setup = *bone.data;
        const BonePose& from = base.bones[t.bone];
        BonePose& pose = bone.local;
        if (!t.rotate.empty()) {
            float target = setup.rotation + Sample(t.rotate, time);
            // Subtracting the base rotation leaves this animation's share alone, which adds to
            // what others already put into the pose.
            pose.rotation += BlendAngle(from.rotation, target, weight) - from.rotation;
        }
        if (!t.translate.empty()) {
            Vec2 offset = Sample(t.translate, time);
            pose.x += (setup.x + offset.x - from.x) * weight;
            pose.y += (setup.y + offset.y - from.y) * weight;
        }
        if (!t.scale.empty()) {
            // Scale keys multiply the setup scale: setup 2, key 1.5, base 2 and weight 0.5 add (3
            // - 2) * 0.5 = 0.5.
            Vec2 factor = Sample(t.scale, time);
            pose.scaleX += (setup.scaleX * factor.x - from.scaleX) * weight;
            pose.scaleY += (setup.scaleY * factor.y - from.scaleY) * weight;
        }
    }
    for (const SlotTimeline& t : animation.slots) {
        Slot& slot = skeleton.slots()[t.slot];
        const Color& from = base.slotColors[t.slot];
        if (!t.color.empty()) {
            Color target = Sample(t.color, time);
            slot.color.r += (target.r - from.r) * weight;
            slot.color.g += (target.g - from.g) * weight;
            slot.color.b += (target.b - from.b) * weight;
            // A slot with its own alpha keys takes its alpha from them alone.
            if (t.alpha.empty()) slot.color.a += (target.a - from.a) * weight;
        }
        if (!t.alpha.empty()) slot.color.a += (Sample(t.alpha, time) - from.a) * weight;
        // An index cannot be blended, so the weight plays no part; the current attachment as
        // fallback leaves the slot alone before the first key.
        if (applyAttachments && !t.attachment.empty())
            slot.attachment = SampleAttachment(t.attachment, time, slot.attachment);
    }
}

}  // namespace engine
