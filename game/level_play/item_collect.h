// ItemCollect: a collectible item of a level, listed in Level::listItemCollect
// (needs a trigger collider on its object).
//
// The character's body ("Player") or an object travelling with it
// ("Towel") takes the item on trigger entry: it counts as collected at once,
// the visible part vanishes, and a copy of its picture ("item_fly") flies
// linearly to the item's slot on the gameplay screen at 0.15 s per world
// unit. The slot switches to the item's picture when the copy arrives; the
// copy then fades out and stays, invisible, until the level is destroyed.
#pragma once

#include <memory>
#include <string_view>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/render/sprite.h"

namespace engine {
class Collider2D;
class GameObject;
class ParticleSystem;
template <typename T>
class ComponentType;
}  // namespace engine

class ItemCollectSuggest;

class ItemCollect : public engine::Component {
public:
    /// Seconds of flight per world unit between the item and its slot.
    static constexpr float kFlySecondsPerUnit = 0.15f;
    /// Seconds of the copy's change of size, and of its fade on arrival.
    static constexpr float kScaleSeconds = 0.25f;
    static constexpr float kFadeSeconds = 0.25f;
    /// Name of the flying copy.
    static constexpr std::string_view kFlyName = "item_fly";

    /// The item has been taken; never cleared (a retry loads a fresh level).
    bool isCollected = false;
    /// The item's picture (flying copy and the slot's collected picture).
    std::shared_ptr<engine::Sprite> sprite;
    /// The slot's missing-item picture.
    std::shared_ptr<engine::Sprite> spriteCollectSuggest;
    /// The item's slot, assigned by the gameplay screen when the level loads.
    engine::Ref<ItemCollectSuggest> targetCollectSuggest;

    /// Template fields: isCollected, sprite, spriteCollectSuggest, item,
    /// effect, orderSorting (default 20), ratioScale (default 1).
    static void Reflect(engine::ComponentType<ItemCollect>& type);
    std::string_view typeName() const override { return "ItemCollect"; }

    /// Takes the item when `other` is tagged "Player" or "Towel" and it is not taken yet.
    void OnTriggerEnter2D(engine::Collider2D& other) override;
    /// Hides the item, plays its effect and sound, and flies its copy to the slot.
    void Collected();

private:
    /// The flying copy of the picture, at the item's world position.
    engine::GameObject* CreateFlyingCopy();
    /// True when the item belongs to a bonus level (the copy keeps its size there).
    bool InBonusLevel() const;

    /// The item's visible part; scale 0 once collected. A child of the item's
    /// object, not the object itself: the flying copy is created under that object.
    engine::Ref<engine::GameObject> item;
    /// Played when collected.
    engine::Ref<engine::ParticleSystem> effect;
    /// Drawing order of the flying copy.
    int orderSorting = 20;
    /// Factor by which the copy's scale changes on the way.
    float ratioScale = 1.0f;
};
