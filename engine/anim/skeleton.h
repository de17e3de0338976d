// Skeleton: one posable instance of a SkeletonData. It holds every bone's
// local pose and its world matrix, and every slot's colour and attachment.
// "World" here is skeleton space: the space of the owning object, with the
// skeleton's flips applied; components map it to the scene's world.
//
// Posing a frame: SetToSetupPose(), AnimationState::Apply(skeleton), then
// UpdateWorldTransform(). The components do this once per frame.
#pragma once

#include <memory>
#include <string_view>
#include <vector>

#include "engine/anim/skeleton_data.h"
#include "engine/core/math.h"

namespace engine {

/// A bone's pose relative to its parent: units, degrees, factors.
struct BonePose {
    float x = 0.0f, y = 0.0f, rotation = 0.0f, scaleX = 1.0f, scaleY = 1.0f;
};

/// One bone of a Skeleton: its pose now.
struct Bone {
    /// The bone's setup data (in the skeleton's data).
    const BoneData* data = nullptr;
    /// Index of the parent bone, -1 for a root.
    int parent = -1;
    /// Pose relative to the parent, as animated.
    BonePose local;
    /// Bone space to skeleton space, valid after UpdateWorldTransform.
    Affine2D world;

    /// Origin of the bone in skeleton space.
    Vec2 worldPosition() const { return {world.tx, world.ty}; }
    /// Direction of the bone's +x axis in skeleton space, in degrees.
    float worldRotation() const;
};

/// One slot of a Skeleton: what it shows now.
struct Slot {
    /// The slot's setup data (in the skeleton's data).
    const SlotData* data = nullptr;
    /// Colour as animated (before the skeleton colour).
    Color color = Color::White();
    /// Index into data->attachments, -1 for none.
    int attachment = -1;
};

/// A posable instance of SkeletonData.
class Skeleton {
public:
    /// A skeleton in its setup pose; `data` must not be null.
    explicit Skeleton(std::shared_ptr<const SkeletonData> data);

    /// The data this skeleton poses.
    const SkeletonData& data() const { return *data_; }
    const std::shared_ptr<const SkeletonData>& sharedData() const { return data_; }

    /// Bones in the data's order (parents first).
    std::vector<Bone>& bones() { return bones_; }
    const std::vector<Bone>& bones() const { return bones_; }
    /// Slots in draw order (back to front).
    std::vector<Slot>& slots() { return slots_; }
    const std::vector<Slot>& slots() const { return slots_; }

    /// The bone or slot of that name, or null.
    Bone* FindBone(std::string_view name);
    const Bone* FindBone(std::string_view name) const;
    Slot* FindSlot(std::string_view name);
    const Slot* FindSlot(std::string_view name) const;

    /// Puts every bone and slot back to the pose of the data.
    void SetToSetupPose();
    void SetBonesToSetupPose();
    void SetSlotsToSetupPose();
    /// Recomputes every bone's world matrix from the local poses (parents first).
    void UpdateWorldTransform();

    /// Tint of the whole skeleton; its alpha multiplies every slot (fades set it).
    Color color = Color::White();
    /// Mirrors the skeleton around its origin.
    bool flipX = false;
    bool flipY = false;

    /// The colour a slot draws with: skeleton colour times slot colour.
    Color DrawColor(const Slot& slot) const;
    /// The attachment the slot shows, or null.
    const AttachmentData* AttachmentOf(const Slot& slot) const;

private:
    std::shared_ptr<const SkeletonData> data_;
    std::vector<Bone> bones_;
    std::vector<Slot> slots_;
};

}  // namespace engine
