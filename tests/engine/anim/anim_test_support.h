// Shared pieces of the animation tests: a small rig parsed from text, a
// journal of notifications, and helpers to step a state.
#pragma once

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/anim/animation_state.h"
#include "engine/anim/skeleton.h"
#include "engine/anim/skeleton_data.h"

namespace animtest {

using engine::AnimationState;
using engine::Color;
using engine::Skeleton;
using engine::SkeletonData;
using engine::TrackEntry;
using engine::TrackEntryPtr;
using engine::Vec2;

/// A rig of three bones (root, arm rotated 90 at x 1, hand at the arm's
/// x 2), one slot with two attachments, two events, and animations:
///   swing   arm rotate 0 -> 90 over 1 s (linear), translate (0,0) -> (2,4)
///   left    arm rotate 0 held, 1 s          right  arm rotate 40 held, 1 s
///   pulse   1 s, events "hit" at 0.25 and "mark" at 1.0
///   fade    slot alpha 1 -> 0 over 1 s, attachment "b" at 0.5
///   flash   0 s long, no keys
inline constexpr std::string_view kRigJson = R"({
  "version": 1,
  "bones": [
    {"name": "root"},
    {"name": "arm", "parent": "root", "x": 1, "rotation": 90},
    {"name": "hand", "parent": "arm", "x": 2, "length": 0.5}
  ],
  "slots": [
    {"name": "body", "bone": "hand", "attachment": "a", "color": [1, 1, 1, 0.5],
     "attachments": {"a": {"sprite": "Sprites/anim_white", "width": 1, "height": 1},
                     "b": {"sprite": "Sprites/anim_white", "width": 2, "height": 2}}}
  ],
  "events": {"hit": {"int": 7, "float": 0.5, "string": "pow"}, "mark": {}},
  "animations": {
    "swing": {"bones": {"arm": {
      "rotate": [{"time": 0, "value": 0}, {"time": 1, "value": 90}],
      "translate": [{"time": 0, "x": 0, "y": 0}, {"time": 1, "x": 2, "y": 4}]}}},
    "left": {"duration": 1, "bones": {"arm": {"rotate": [{"time": 0, "value": 0}]}}},
    "right": {"duration": 1, "bones": {"arm": {"rotate": [{"time": 0, "value": 40}]}}},
    "pulse": {"duration": 1, "events": [{"time": 0.25, "name": "hit"}, {"time": 1, "name": "mark", "int": 3}]},
    "fade": {"slots": {"body": {
      "alpha": [{"time": 0, "value": 1}, {"time": 1, "value": 0}],
      "attachment": [{"time": 0.5, "name": "b"}]}}},
    "flash": {}
  }
})";

/// Parses `text` as skeleton JSON named `name`; fails the test on an error.
inline std::shared_ptr<SkeletonData> ParseOk(std::string_view text,
                                             std::string_view name = "rig.json") {
    std::string error;
    auto data = engine::ParseSkeletonText(text, name, error);
    EXPECT_NE(data, nullptr) << error;
    return data;
}

inline std::shared_ptr<SkeletonData> Rig() { return ParseOk(kRigJson); }

/// Lines like "complete pulse" and "event hit@0.25 7 0.5 pow", in order.
class Journal {
public:
    /// Records every state-wide notification of `state`.
    void Listen(AnimationState& state) {
        state.AddStartListener([this](TrackEntry& e) { Add("start " + e.animationName()); });
        state.AddCompleteListener([this](TrackEntry& e) { Add("complete " + e.animationName()); });
        state.AddEndListener([this](TrackEntry& e) { Add("end " + e.animationName()); });
        state.AddEventListener([this](TrackEntry&, const engine::AnimationEvent& ev) {
            Add(fmt::format("event {}@{:g} {} {:g} {}", ev.name, ev.time, ev.intValue,
                            ev.floatValue, ev.stringValue));
        });
    }
    void Add(std::string line) { lines.push_back(std::move(line)); }
    /// Lines that start with `prefix`.
    std::vector<std::string> Only(std::string_view prefix) const {
        std::vector<std::string> out;
        for (const auto& l : lines)
            if (std::string_view(l).starts_with(prefix)) out.push_back(l);
        return out;
    }

    std::vector<std::string> lines;
};

/// Advances `state` in steps of `step` seconds for `seconds` in total.
inline void Advance(AnimationState& state, float seconds, float step = 1.0f / 60.0f) {
    int steps = static_cast<int>(seconds / step + 0.5f);
    for (int i = 0; i < steps; ++i) state.Update(step);
}

/// Poses `skeleton` from `state` the way the components do.
inline void Pose(AnimationState& state, Skeleton& skeleton) {
    skeleton.SetToSetupPose();
    state.Apply(skeleton);
    skeleton.UpdateWorldTransform();
}

/// Local rotation of bone `name` after posing.
inline float Rotation(AnimationState& state, Skeleton& skeleton, std::string_view name) {
    Pose(state, skeleton);
    return skeleton.FindBone(name)->local.rotation;
}

}  // namespace animtest
