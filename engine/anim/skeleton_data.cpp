/*
 * Finds the parts of a skeleton by name with a linear scan in list order, so the first match wins.
 * The JSON reader calls these lookups while it is still filling the lists, so a result covers only
 * what has been read so far, and an index stays right only while the list keeps its order.
 */
#include "engine/anim/skeleton_data.h"

namespace engine {

namespace {

template <typename T>
int IndexByName(const std::vector<T>& items, std::string_view name) {
    for (size_t i = 0; i < items.size(); ++i)
        if (items[i].name == name) return static_cast<int>(i);
    return -1;
}

}  // namespace

int SlotData::FindAttachment(std::string_view attachmentName) const {
    return IndexByName(attachments, attachmentName);
}

int SkeletonData::FindBone(std::string_view boneName) const { return IndexByName(bones, boneName); }

int SkeletonData::FindSlot(std::string_view slotName) const { return IndexByName(slots, slotName); }

int SkeletonData::FindEvent(std::string_view eventName) const {
    return IndexByName(events, eventName);
}

const Animation* SkeletonData::FindAnimation(std::string_view animationName) const {
    int index = IndexByName(animations, animationName);
    return index < 0 ? nullptr : &animations[index];
}

std::string SkeletonData::AnimationList() const {
    std::string list;
    for (const Animation& a : animations) list += (list.empty() ? "" : ", ") + a.name;
    return list.empty() ? "none" : list;
}

float SkeletonData::MixDuration(std::string_view from, std::string_view to) const {
    // Direction matters: a pair from idle to win does not serve win to idle, which gets
    // defaultMix.
    for (const MixPair& pair : mixes)
        if (pair.from == from && pair.to == to) return pair.duration;
    return defaultMix;
}

}  // namespace engine
