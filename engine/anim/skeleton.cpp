/*
 * Keeps the changing pose of a skeleton apart from its shared, constant data. The constructor
 * makes one Bone and one Slot per data entry at the same index, which lets the name lookups use
 * the data's index directly. Posing writes local values only; world matrices keep their old values
 * until UpdateWorldTransform runs, so call it after changing local poses or flips.
 */
#include "engine/anim/skeleton.h"

#include <cassert>
#include <cmath>

namespace engine {

float Bone::worldRotation() const { return std::atan2(world.b, world.a) * kRadToDeg; }

Skeleton::Skeleton(std::shared_ptr<const SkeletonData> data) : data_(std::move(data)) {
    assert(data_ && "Skeleton: needs skeleton data");
    bones_.resize(data_->bones.size());
    for (size_t i = 0; i < bones_.size(); ++i) {
        // These raw pointers reach into vectors owned by the data; data_ shares ownership and so
        // keeps them valid for the skeleton's lifetime.
        bones_[i].data = &data_->bones[i];
        bones_[i].parent = data_->bones[i].parent;
    }
    slots_.resize(data_->slots.size());
    for (size_t i = 0; i < slots_.size(); ++i) slots_[i].data = &data_->slots[i];
    SetToSetupPose();
    UpdateWorldTransform();
}

Bone* Skeleton::FindBone(std::string_view name) {
    int index = data_->FindBone(name);
    return index < 0 ? nullptr : &bones_[index];
}

const Bone* Skeleton::FindBone(std::string_view name) const {
    int index = data_->FindBone(name);
    return index < 0 ? nullptr : &bones_[index];
}

Slot* Skeleton::FindSlot(std::string_view name) {
    int index = data_->FindSlot(name);
    return index < 0 ? nullptr : &slots_[index];
}

const Slot* Skeleton::FindSlot(std::string_view name) const {
    int index = data_->FindSlot(name);
    return index < 0 ? nullptr : &slots_[index];
}

void Skeleton::SetToSetupPose() {
    SetBonesToSetupPose();
    SetSlotsToSetupPose();
}

void Skeleton::SetBonesToSetupPose() {
    for (Bone& bone : bones_) {
        const BoneData& d = *bone.data;
        bone.local = {d.x, d.y, d.rotation, d.scaleX, d.scaleY};
    }
}

void Skeleton::SetSlotsToSetupPose() {
    for (Slot& slot : slots_) {
        slot.color = slot.data->color;
        slot.attachment = slot.data->attachment;
    }
}

void Skeleton::UpdateWorldTransform() {
    // The flips act as a scale above the parentless bones, so children inherit them and local
    // poses stay unmirrored.
    Affine2D root = Affine2D::FromTRS({}, 0.0f, {flipX ? -1.0f : 1.0f, flipY ? -1.0f : 1.0f});
    // Parents are declared before their children, so one pass in order suffices.
    for (Bone& bone : bones_) {
        const BonePose& p = bone.local;
        Affine2D local = Affine2D::FromTRS({p.x, p.y, 0.0f}, p.rotation, {p.scaleX, p.scaleY});
        // The parent's matrix is already this pass's. An unrotated, unscaled root at x = 10 with a
        // child at x = 5 puts the child at 15, or at -15 with flipX.
        bone.world = (bone.parent < 0 ? root : bones_[bone.parent].world) * local;
    }
}

Color Skeleton::DrawColor(const Slot& slot) const {
    return {color.r * slot.color.r, color.g * slot.color.g, color.b * slot.color.b,
            color.a * slot.color.a};
}

const AttachmentData* Skeleton::AttachmentOf(const Slot& slot) const {
    // Covers -1 for none as well as an index past the list. The cast keeps the comparison signed;
    // unsigned, -1 would become a huge number.
    if (slot.attachment < 0 || slot.attachment >= static_cast<int>(slot.data->attachments.size()))
        return nullptr;
    return &slot.data->attachments[slot.attachment];
}

}  // namespace engine
