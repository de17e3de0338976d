// ItemCollectSuggest: one item slot on the gameplay screen (template
// "Items/ItemCollectSuggest"). It shows the missing-item picture until its
// item is collected and the flying copy has reached it, then the item's own
// picture, fading in.
#pragma once

#include <memory>
#include <string_view>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/render/sprite.h"

namespace engine {
class RectTransform;
class UiImage;
template <typename T>
class ComponentType;
}  // namespace engine

class ItemCollectSuggest : public engine::Component {
public:
    /// Canvas units of the picture's longer side.
    static constexpr float kImageSize = 75.0f;
    /// Seconds of the collected picture's fade-in.
    static constexpr float kEnableFadeSeconds = 0.25f;

    /// The slot's picture.
    engine::Ref<engine::UiImage> image;
    /// The missing-item picture.
    std::shared_ptr<engine::Sprite> spriteDisable;
    /// The collected-item picture.
    std::shared_ptr<engine::Sprite> spriteEnable;

    /// Template fields: image, spriteDisable, spriteEnable.
    static void Reflect(engine::ComponentType<ItemCollectSuggest>& type);
    std::string_view typeName() const override { return "ItemCollectSuggest"; }

    /// Keeps both pictures, shows `sDisable` and sizes the image.
    void InitData(std::shared_ptr<engine::Sprite> sEnable,
                  std::shared_ptr<engine::Sprite> sDisable);
    /// Sizes `image` to its sprite, then so that its longer side is 75 canvas units.
    void ResizeItemCollectSuggest(engine::UiImage& image);
    /// 75 divided by the longer side of `rt`; 0 for an empty rectangle.
    static float CaculateRatioImageContent(const engine::RectTransform& rt);
    /// Shows spriteEnable, white at alpha 0 fading to 1 over 0.25 s.
    void EnableImage();
};
