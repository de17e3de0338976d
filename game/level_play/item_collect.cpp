/*
 * Takes a collectible item when the character or a towel touches it, and sends a copy of its
 * picture to the matching slot on screen. The trigger entry marks the item, emits the signal and
 * then starts the visible part. The slot is looked up at that moment, so it has to be assigned
 * before the touch. What happens on arrival runs later from the tween, through references that may
 * have become empty.
 */
#include "game/level_play/item_collect.h"

#include <string>

#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/physics/collider_2d.h"
#include "engine/render/particle_system.h"
#include "engine/render/sprite_renderer.h"
#include "engine/resources/type_registry.h"
#include "engine/tween/ease.h"
#include "engine/tween/transform_tweens.h"
#include "engine/ui/rect_transform.h"
#include "game/events/game_events.h"
#include "game/level_play/character_collision.h"
#include "game/level_play/fade_util.h"
#include "game/level_play/item_collect_suggest.h"
#include "game/level_play/level.h"
#include "game/level_play/play_links.h"

void ItemCollect::Reflect(engine::ComponentType<ItemCollect>& type) {
    type.Field("isCollected", &ItemCollect::isCollected)
        .Field("sprite", &ItemCollect::sprite)
        .Field("spriteCollectSuggest", &ItemCollect::spriteCollectSuggest)
        .Field("item", &ItemCollect::item)
        .Field("effect", &ItemCollect::effect)
        .Field("orderSorting", &ItemCollect::orderSorting)
        .Field("ratioScale", &ItemCollect::ratioScale);
}

void ItemCollect::OnTriggerEnter2D(engine::Collider2D& other) {
    // Several colliders can enter the trigger, one after another; the flag lets only the first one
    // count.
    if (isCollected) return;
    const engine::GameObject* object = other.gameObject();
    if (!object->CompareTag(level_tags::kPlayer) && !object->CompareTag(level_tags::kTowel)) return;
    // Set before the signal goes out, so listeners that count the items already find this one
    // taken.
    isCollected = true;
    game_events::itemCollected.Emit(game_events::ItemCollected{*this, gameObject()->name()});
    Collected();
}

bool ItemCollect::InBonusLevel() const {
    // An item with no Level above it counts as belonging to a numbered level.
    const Level* level = gameObject()->GetComponentInParent<Level>();
    return level && level->isLevelBonus;
}

engine::GameObject* ItemCollect::CreateFlyingCopy() {
    engine::GameObject* copy = scene().CreateObject(std::string(kFlyName), &transform());
    engine::Transform& t = copy->transform();
    // Local scale 1 gives the copy the size of the item's own object, its parent.
    t.SetLocalScale({1.0f, 1.0f, 1.0f});
    t.SetPosition(transform().position());
    auto* renderer = copy->AddComponent<engine::SpriteRenderer>();
    renderer->SetSprite(sprite);
    renderer->SetSortingOrder(orderSorting);
    return copy;
}

void ItemCollect::Collected() {
    if (item) item->transform().SetLocalScale({0.0f, 0.0f, 0.0f});
    if (effect) effect->Play(true);
    if (SoundController* sound = scene_links::Sound()) sound->PlayAudioClip(sound->earnItem);

    ItemCollectSuggest* slot = targetCollectSuggest.get();
    // The item already counts as collected here; only the flight is skipped.
    if (!slot) return;  // no slot on screen: nothing to fly to
    // A slot made during this frame is laid out when first drawn; read its place now.
    if (auto* rect = slot->gameObject()->GetComponent<engine::RectTransform>())
        rect->EnsureLaidOut();
    const engine::Vec3 end = slot->transform().position();

    engine::GameObject* copy = CreateFlyingCopy();
    // Measured in x and y only, so a slot at another depth does not lengthen the flight: 4 units
    // apart gives 4 * 0.15 = 0.6 s.
    const float distance = engine::Vec2::Distance(copy->transform().position().xy(), end.xy());
    // The tween ends later, when the slot or the copy may be destroyed, so the callback holds
    // references rather than raw pointers.
    engine::Ref<ItemCollectSuggest> target(slot);
    engine::Ref<engine::SpriteRenderer> picture(copy->GetComponent<engine::SpriteRenderer>());
    engine::TweenPosition(*copy, end, distance * kFlySecondsPerUnit)
        .SetEase(engine::Ease::Linear)
        .OnComplete([target, picture] {
            if (target) target->EnableImage();
            levelplay::FadeSprite(picture, 0.0f, kFadeSeconds);
        });
    // Runs beside the flight with its own fixed time; a ratioScale of 0.5 takes the copy from
    // scale 1 to 0.5.
    if (!InBonusLevel())
        engine::TweenLocalScale(*copy, copy->transform().localScale() * ratioScale, kScaleSeconds);
}
