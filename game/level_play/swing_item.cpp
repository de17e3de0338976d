/*
 * Fits a swing item to the level it appears in, then turns and fades it. Start is the setup step:
 * it finds the level's character, moves that rig's two anchors and records the starting x scale
 * and z rotation. ChangeDirection builds each facing from those recorded values, so it relies on
 * Start having run. Hide works once, guarded by a flag that nothing here clears.
 */
#include "game/level_play/swing_item.h"

#include "engine/anim/skeleton_component.h"
#include "engine/core/game_object.h"
#include "engine/physics/rigidbody_2d.h"
#include "engine/render/sprite_renderer.h"
#include "engine/resources/type_registry.h"
#include "game/common/task_util.h"
#include "game/level_play/character_controller.h"
#include "game/level_play/fade_util.h"
#include "game/level_play/game_controller.h"
#include "game/level_play/level.h"
#include "game/level_play/play_links.h"

using scene_links::CurrentLevel;

void SwingItem::Reflect(engine::ComponentType<SwingItem>& type) {
    type.Field("posFixedLeft", &SwingItem::posFixedLeft)
        .Field("posFixedRight", &SwingItem::posFixedRight)
        .Field("anim", &SwingItem::anim)
        .Field("allowChangeDirection", &SwingItem::allowChangeDirection)
        .Field("spriteRenderer", &SwingItem::spriteRenderer);
}

void SwingItem::Start() {
    // The rig of the level this skin was created in (the level on stage).
    Level* level = gameObject()->GetComponentInParent<Level>();
    // Used when there is no Level among the parents; if this gives none either, no anchors are
    // found or moved.
    if (!level) level = CurrentLevel();
    if (level && level->character) {
        CharacterController& rig = *level->character;
        if (rig.fixedLeft) fixedLeft = engine::Ref<engine::GameObject>(rig.fixedLeft->gameObject());
        if (rig.fixedRight)
            fixedRight = engine::Ref<engine::GameObject>(rig.fixedRight->gameObject());
    }
    // Both anchors are needed: with just one present, neither is moved.
    if (fixedLeft && fixedRight) {
        fixedLeft->transform().SetLocalPosition(posFixedLeft);
        fixedRight->transform().SetLocalPosition(posFixedRight);
    }
    if (!spriteRenderer)
        spriteRenderer = engine::Ref<engine::SpriteRenderer>(
            gameObject()->GetComponent<engine::SpriteRenderer>());
    defaultX = transform().localScale().x;
    defaultRotate = transform().localEulerAngles().z;
}

void SwingItem::ChangeDirection(bool increase, bool isReverse) {
    if (!allowChangeDirection) return;
    engine::Vec3 scale = transform().localScale();
    engine::Vec3 euler = transform().localEulerAngles();
    // Starting from the recorded values, not the current ones, keeps repeated calls from flipping
    // the item back and forth.
    scale.x = defaultX;
    euler.z = defaultRotate;
    // With a default scale of 1 and rotation of 30, (true, true) gives -1 and -30, while (true,
    // false) gives 1 and 30.
    if (increase == isReverse) {
        scale.x = -scale.x;
        euler.z = -euler.z;
    }
    transform().SetLocalScale(scale);
    transform().SetLocalEulerAngles(euler);
}

void SwingItem::Hide() {
    if (isHidden) return;
    isHidden = true;
    if (spriteRenderer && spriteRenderer->enabled())
        levelplay::FadeSprite(spriteRenderer, 0.0f, kHideSeconds);
    if (anim) TaskUtil::FadeSkeletonAnimation(*this, anim, kHideSeconds, false, nullptr);
}
