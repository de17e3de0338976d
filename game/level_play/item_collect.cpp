#include "game/level_play/item_collect.h"

#include "engine/resources/type_registry.h"

void ItemCollect::Reflect(engine::ComponentType<ItemCollect>& type) {
    type.Field("isCollected", &ItemCollect::isCollected)
        .Field("sprite", &ItemCollect::sprite)
        .Field("spriteCollectSuggest", &ItemCollect::spriteCollectSuggest);
}
