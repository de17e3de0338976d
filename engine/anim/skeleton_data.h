// SkeletonData: the shared, read-only description of a skeleton (bones,
// slots, attachments, events, animations), loaded from one JSON file per
// skeleton by resource path: "Skeletons/character_head" reads
// Skeletons/character_head.json. docs/skeletons.md has the full reference
// and an example; in short:
//
//   {
//     "version": 1,
//     "bones": [                                  parents before children
//       {"name": "root"},
//       {"name": "head", "parent": "root", "x": 0, "y": 0.1,
//        "rotation": 0, "scaleX": 1, "scaleY": 1, "length": 0.6}
//     ],
//     "slots": [                                  draw order, back to front
//       {"name": "eyes", "bone": "head", "attachment": "open", "color": "#FFFFFF",
//        "attachments": {
//          "open":   {"sprite": "Sprites/skel_eyes_open", "x": 0, "y": 0.1},
//          "closed": {"sprite": "Sprites/skel_eyes_closed", "width": 0.5, "height": 0.1}
//        }}
//     ],
//     "events": {"landed": {"int": 0, "float": 0, "string": ""}},
//     "mix": {"default": 0.1, "pairs": [{"from": "idle", "to": "win", "duration": 0.2}]},
//     "animations": {
//       "idle": {
//         "duration": 2,                            optional: else the last key
//         "bones": {"head": {
//           "rotate":    [{"time": 0, "value": 0, "curve": "InOutSine"}, {"time": 1, "value": 5}],
//           "translate": [{"time": 0, "x": 0, "y": 0}],
//           "scale":     [{"time": 0, "x": 1, "y": 1, "curve": [0.3, 0, 0.7, 1]}]}},
//         "slots": {"eyes": {
//           "color":      [{"time": 0, "color": "#FFFFFFFF"}],
//           "alpha":      [{"time": 0, "value": 1}],
//           "attachment": [{"time": 1.8, "name": "closed"}, {"time": 1.9, "name": "open"}]}},
//         "events": [{"time": 1.5, "name": "landed", "int": 2}]
//       }
//     }
//   }
//
// Units: world units (100 art pixels per unit), degrees counter-clockwise,
// seconds. Bone timelines are relative to the setup pose: rotate adds
// degrees, translate adds units, scale multiplies. Slot colour and alpha
// timelines are absolute. Every key names the curve from it to the next
// key (see curve.h). Unknown keys are errors, so typos do not pass silently.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/anim/curve.h"
#include "engine/core/math.h"
#include "engine/resources/asset_cache.h"

namespace engine {

class Sprite;

/// One bone of the setup pose.
struct BoneData {
    /// Unique within the skeleton.
    std::string name;
    /// Index of the parent bone (always lower than this bone's), -1 for a root.
    int parent = -1;
    /// Setup pose relative to the parent: units, degrees, factors.
    float x = 0.0f, y = 0.0f, rotation = 0.0f, scaleX = 1.0f, scaleY = 1.0f;
    /// Length along the bone's +x axis, for tools and debug drawing (units).
    float length = 0.0f;
};

/// A picture a slot can show, placed relative to the slot's bone.
struct AttachmentData {
    /// Unique within its slot; attachment keys name it.
    std::string name;
    /// Resource path of the sprite ("Sprites/skel_head_face").
    std::string sprite;
    /// Placement of the sprite's pivot in bone space: units, degrees, factors.
    float x = 0.0f, y = 0.0f, rotation = 0.0f, scaleX = 1.0f, scaleY = 1.0f;
    /// Drawn size in units; 0 takes the sprite's own size.
    float width = 0.0f, height = 0.0f;
    /// Overrides the sprite's pixels per unit when no size is given; 0 keeps it.
    float pixelsPerUnit = 0.0f;
};

/// A place in the draw order that shows one of its attachments on a bone.
struct SlotData {
    /// Unique within the skeleton.
    std::string name;
    /// Index of the bone the slot follows.
    int bone = 0;
    /// Attachment shown in the setup pose, -1 for none.
    int attachment = -1;
    /// Setup colour; its alpha fades the slot.
    Color color = Color::White();
    /// The pictures this slot can show.
    std::vector<AttachmentData> attachments;

    /// Index of the attachment named `name`, or -1.
    int FindAttachment(std::string_view name) const;
};

/// A named event with default payload values.
struct EventData {
    /// Unique within the skeleton.
    std::string name;
    /// Default payload.
    int intValue = 0;
    float floatValue = 0.0f;
    std::string stringValue;
};

/// One event fired by an animation, with its payload.
struct AnimationEvent {
    /// The EventData's name.
    std::string name;
    /// Animation time of the key, in seconds.
    float time = 0.0f;
    /// Payload: the key's values, else the EventData's defaults.
    int intValue = 0;
    float floatValue = 0.0f;
    std::string stringValue;
};

/// One key of a timeline: its time, its value and the curve to the next key.
template <typename T>
struct Key {
    /// Seconds from the start of the animation.
    float time = 0.0f;
    /// Degrees, offsets, factors, colours or an attachment index, by timeline.
    T value{};
    /// Shape of the segment from this key to the next.
    SegmentCurve curve;
};

/// The keys of one bone in one animation; empty lists are not animated.
struct BoneTimeline {
    /// Index of the animated bone.
    int bone = 0;
    /// Degrees added to the setup rotation.
    std::vector<Key<float>> rotate;
    /// Units added to the setup position.
    std::vector<Key<Vec2>> translate;
    /// Factors of the setup scale.
    std::vector<Key<Vec2>> scale;
};

/// The keys of one slot in one animation; empty lists are not animated.
struct SlotTimeline {
    /// Index of the animated slot.
    int slot = 0;
    /// Absolute colour.
    std::vector<Key<Color>> color;
    /// Absolute alpha (wins over the colour keys' alpha).
    std::vector<Key<float>> alpha;
    /// Index into the slot's attachments, -1 hiding the slot; always stepped.
    std::vector<Key<int>> attachment;
};

/// A named animation: timelines and events over its duration.
struct Animation {
    /// Unique within the skeleton.
    std::string name;
    /// Seconds; one loop of a looping animation.
    float duration = 0.0f;
    /// Animated bones and slots.
    std::vector<BoneTimeline> bones;
    std::vector<SlotTimeline> slots;
    /// Sorted by time.
    std::vector<AnimationEvent> events;
};

/// Cross-fade time between two animations, by name.
struct MixPair {
    /// Animation being replaced, and the one replacing it.
    std::string from;
    std::string to;
    /// Seconds of the cross-fade.
    float duration = 0.0f;
};

/// The whole skeleton, shared read-only by every instance (Skeleton,
/// AnimationState) made from it.
class SkeletonData {
public:
    /// Resource path or the name given at parse time, for messages.
    std::string name;
    /// Bones, parents first.
    std::vector<BoneData> bones;
    /// Slots in draw order, back to front.
    std::vector<SlotData> slots;
    /// Events the animations may fire.
    std::vector<EventData> events;
    /// Animations in name order.
    std::vector<Animation> animations;
    /// Cross-fade seconds when no pair matches.
    float defaultMix = 0.0f;
    std::vector<MixPair> mixes;

    /// Index of the bone, slot or event of that name, or -1.
    int FindBone(std::string_view boneName) const;
    int FindSlot(std::string_view slotName) const;
    int FindEvent(std::string_view eventName) const;
    /// Null when there is no animation of that name.
    const Animation* FindAnimation(std::string_view animationName) const;
    /// "idle, win, lose_cry": the animation names, for messages.
    std::string AnimationList() const;
    /// Authored cross-fade seconds from `from` to `to` (defaultMix when no pair matches).
    float MixDuration(std::string_view from, std::string_view to) const;

    /// The sprite of an attachment, loaded through the asset cache on first
    /// use and kept (a placeholder if the picture is missing). Main thread only.
    const Sprite* SpriteOf(int slot, int attachment) const;

private:
    mutable std::vector<std::vector<std::shared_ptr<Sprite>>> sprites_;
};

/// Parses skeleton JSON already read into `json`; `source` names the file
/// in messages. Null with `error` ("<source>: <JSON pointer>: <problem>")
/// when the skeleton is malformed.
std::shared_ptr<SkeletonData> ParseSkeletonData(const nlohmann::json& json, std::string_view source,
                                                std::string& error);
/// Parses skeleton JSON text (tests and tools).
std::shared_ptr<SkeletonData> ParseSkeletonText(std::string_view text, std::string_view source,
                                                std::string& error);

/// Loads "<path>.json" for the asset cache, so skeletons are shared by path
/// and settable from templates (a std::shared_ptr<SkeletonData> field).
template <>
struct AssetLoader<SkeletonData> {
    static std::shared_ptr<SkeletonData> Load(const std::string& path, std::string& error);
};

}  // namespace engine
