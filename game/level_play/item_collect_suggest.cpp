/*
 * Shows one item's state on screen by swapping two pictures in a single image. InitData stores
 * both and shows the missing one; EnableImage later fades in the other, so it needs the pictures
 * set first, by InitData or by the template.
 */
#include "game/level_play/item_collect_suggest.h"

#include "engine/core/game_object.h"
#include "engine/resources/type_registry.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_image.h"
#include "engine/ui/ui_tweens.h"
#include "game/common/task_util.h"

void ItemCollectSuggest::Reflect(engine::ComponentType<ItemCollectSuggest>& type) {
    type.Field("image", &ItemCollectSuggest::image)
        .Field("spriteDisable", &ItemCollectSuggest::spriteDisable)
        .Field("spriteEnable", &ItemCollectSuggest::spriteEnable);
}

void ItemCollectSuggest::InitData(std::shared_ptr<engine::Sprite> sEnable,
                                  std::shared_ptr<engine::Sprite> sDisable) {
    spriteEnable = std::move(sEnable);
    spriteDisable = std::move(sDisable);
    // Both pictures are kept even when there is no image to show them.
    if (!image) return;
    image->SetSprite(spriteDisable);
    ResizeItemCollectSuggest(*image);
}

void ItemCollectSuggest::ResizeItemCollectSuggest(engine::UiImage& target) {
    TaskUtil::ResizeImage(target, kImageSize);
}

float ItemCollectSuggest::CaculateRatioImageContent(const engine::RectTransform& rt) {
    return TaskUtil::CaculateRatioImageContent(rt, kImageSize);
}

void ItemCollectSuggest::EnableImage() {
    if (!image) return;
    image->SetSprite(spriteEnable);
    // Starting at alpha 0 keeps the new picture from flashing at full strength before the fade
    // begins.
    image->SetColor(engine::Color{1.0f, 1.0f, 1.0f, 0.0f});
    engine::TweenFade(*image, 1.0f, kEnableFadeSeconds);
}
