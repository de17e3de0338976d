// ItemCollect: a collectible item of a level, listed in Level::listItemCollect.
//
// Only what the win check needs lives here for now: `isCollected`, set when
// the character takes the item, and the two pictures the gameplay screen's
// slot shows. Collection by trigger, the flying copy and the slot come with
// the items feature.
#pragma once

#include <memory>
#include <string_view>

#include "engine/core/component.h"
#include "engine/render/sprite.h"

namespace engine {
template <typename T>
class ComponentType;
}

class ItemCollect : public engine::Component {
public:
    /// The item has been taken; never cleared (a retry loads a fresh level).
    bool isCollected = false;
    /// The item's picture (flying copy and the slot's collected picture).
    std::shared_ptr<engine::Sprite> sprite;
    /// The slot's missing-item picture.
    std::shared_ptr<engine::Sprite> spriteCollectSuggest;

    /// Template fields: isCollected, sprite, spriteCollectSuggest.
    static void Reflect(engine::ComponentType<ItemCollect>& type);
    std::string_view typeName() const override { return "ItemCollect"; }
};
