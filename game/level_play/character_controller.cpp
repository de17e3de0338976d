/*
 * Runs the character rig from its suggestion at the start to its release and lose animation. A
 * hazard enters through Collision, which calls Drop once; Drop calls UnLinked, switches the
 * balances off and stops the path movement. SetAnimLose then picks the head animation, and its
 * name goes on to the attempt's DOLose. UnLinked can also be called alone, and repeating it is
 * harmless to the anchors because their references are cleared.
 */
#include "game/level_play/character_controller.h"

#include <random>

#include "engine/anim/skeleton_component.h"
#include "engine/core/context.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/random_seed.h"
#include "engine/core/scene.h"
#include "engine/physics/rigidbody_2d.h"
#include "engine/render/sprite_renderer.h"
#include "engine/resources/resources.h"
#include "engine/resources/template_field.h"
#include "engine/resources/type_registry.h"
#include "engine/tween/transform_tweens.h"
#include "engine/tween/tween_manager.h"
#include "game/common/task_util.h"
#include "game/level_play/fade_util.h"
#include "game/level_play/game_controller.h"
#include "game/level_play/level.h"
#include "game/level_play/pen.h"
#include "game/level_play/play_links.h"
#include "game/level_play/swing_item.h"

using scene_links::Controller;

namespace {

/// Type name of the hazards' balance component that keeps the rig upright.
constexpr std::string_view kBalanceType = "Balance";

// One generator per context, so a run whose seed is fixed picks the same heads.
struct HeadRandom {
    std::mt19937 random{engine::RandomSeed()};
};

// Hands out a reference, so each pick advances the one shared generator; a copy would repeat the
// same draw.
std::mt19937& Random() { return engine::Context::Current().Get<HeadRandom>().random; }

// Removes the body component, then clears the reference, so a second release finds nothing to
// destroy.
void DestroyBody(engine::Ref<engine::Rigidbody2D>& body) {
    if (engine::Rigidbody2D* b = body.get()) b->scene().Destroy(b);
    body.Reset();
}

}  // namespace

void CharacterController::Reflect(engine::ComponentType<CharacterController>& type) {
    type.Field("headAnim", &CharacterController::headAnim)
        .Field("randomHeadAnimLose", &CharacterController::randomHeadAnimLose)
        .Field("randomHeadAnimBoom", &CharacterController::randomHeadAnimBoom)
        .Field("randomHeadAnimElectrocution", &CharacterController::randomHeadAnimElectrocution)
        .Field("fixedLeft", &CharacterController::fixedLeft)
        .Field("fixedRight", &CharacterController::fixedRight)
        .Field("showSuggestion", &CharacterController::showSuggestion)
        .Field("suggestion", &CharacterController::suggestion)
        .Field("fxSmoke", &CharacterController::fxSmoke)
        .Field("balances", &CharacterController::balances);
}

void CharacterController::Start() {
    // An authored list is kept; the search runs only when the template gave none.
    if (balances.empty()) balances = FindBalances();
    // Full size comes 1 s after the start: 0.35 s of waiting plus 0.65 s of growth.
    if (showSuggestion && suggestion)
        engine::TweenLocalScale(*suggestion, 1.0f, kSuggestionGrow).SetDelay(kSuggestionDelay);
}

std::vector<engine::Ref<engine::Component>> CharacterController::FindBalances() const {
    std::vector<engine::Ref<engine::Component>> found;
    for (engine::Component* c : gameObject()->GetComponentsInChildren<engine::Component>())
        if (c->typeName() == kBalanceType) found.emplace_back(c);
    return found;
}

void CharacterController::HideSuggestion(Callback callback) {
    if (!showSuggestion || !suggestion) {
        if (callback) callback();
        return;
    }
    engine::Ref<engine::GameObject> target = suggestion;
    // If the run starts within that first second, the growth tween would otherwise still pull the
    // scale toward 1 against the shrink.
    engine::KillTweensOf(*target);
    engine::TweenLocalScale(*target, 0.0f, kSuggestionHide)
        .OnComplete([target, callback = std::move(callback)] {
            if (target) target->SetActive(false);
            if (callback) callback();
        });
}

void CharacterController::FadeCharater(float endValue, float duration) {
    for (engine::SpriteRenderer* s :
         gameObject()->GetComponentsInChildren<engine::SpriteRenderer>())
        levelplay::FadeSprite(engine::Ref<engine::SpriteRenderer>(s), endValue, duration);
    // The head is given only the duration; endValue reaches the sprites alone.
    if (headAnim) TaskUtil::FadeSkeletonAnimation(*this, headAnim, duration, false, nullptr);
}

void CharacterController::UnLinked() {
    DestroyBody(fixedLeft);
    DestroyBody(fixedRight);
    // Comes before the controller lookup, so the line is cleared even when there is no controller.
    if (Pen* pen = Pen::OfScene()) pen->ClearLine();
    GameController* gc = Controller();
    if (!gc) return;
    if (gc->currentLevel && gc->currentLevel->currentSwingItem)
        gc->currentLevel->currentSwingItem->Hide();
}

void CharacterController::Drop() {
    isDrop = true;
    UnLinked();
    // Searches again, replacing even an authored list, so the balances present now are the ones
    // switched off; one left on would keep the falling rig upright.
    balances = FindBalances();
    DisableBalance();
    GameController* gc = Controller();
    if (gc && gc->currentLevel) gc->currentLevel->StopCharacter();
}

void CharacterController::Collision(bool boxContainWin, LoseType loseType) {
    // A second hit does not repeat the release, but still chooses a lose animation.
    if (!isDrop) Drop();
    if (!boxContainWin) {
        std::string animation = SetAnimLose(loseType);
        if (GameController* game = Controller())
            game->attempt().DOLose(loseType, std::move(animation));
        return;
    }
    // Around a win zone the falling character may still win; the lose comes later.
    engine::Ref<CharacterController> self(this);
    // The animation starts after 1.75 s and the lose follows 0.25 s later, 2 s after the hit. Both
    // steps test self, because the level may be destroyed while they wait.
    TaskUtil::Delay(kContainWinAnimDelay, [self, loseType] {
        if (!self) return;
        std::string animation = self->SetAnimLose(loseType);
        TaskUtil::Delay(kContainWinLoseDelay, [self, loseType, animation = std::move(animation)] {
            GameController* game = Controller();
            if (self && game) game->attempt().DOLose(loseType, animation);
        });
    });
}

const std::vector<std::string>& CharacterController::AnimList(LoseType loseType) const {
    switch (loseType) {
        case LoseType::Boom:
            return randomHeadAnimBoom;
        case LoseType::Electrocution:
            return randomHeadAnimElectrocution;
        case LoseType::Normal:
            break;
    }
    // Normal and any value without a case of its own share this list.
    return randomHeadAnimLose;
}

std::string CharacterController::SetAnimLose(LoseType loseType) {
    const std::vector<std::string>& names = AnimList(loseType);
    if (!headAnim) return "";
    // Must come before the pick: size() - 1 on an empty list would wrap to the largest size_t.
    if (names.empty()) {
        engine::log::Error("level", "{}: no head animation for lose type {}", gameObject()->name(),
                           static_cast<int>(loseType));
        return "";
    }
    // Both bounds are included, so three names give an index from 0 to 2.
    std::uniform_int_distribution<size_t> pick(0, names.size() - 1);
    const std::string& name = names[pick(Random())];
    headAnim->state().SetAnimation(0, name, true);
    return name;
}

void CharacterController::EnableBalance() {
    for (const auto& b : balances)
        if (b) b->SetEnabled(true);
}

void CharacterController::DisableBalance() {
    for (const auto& b : balances)
        if (b) b->SetEnabled(false);
}

void CharacterController::ShowFxSmoke(engine::Transform& parent, engine::Vec2 position) {
    if (!fxSmoke) return;
    std::string error;
    engine::GameObject* smoke = engine::Resources::Instantiate(*fxSmoke, scene(), &parent, error);
    if (!smoke) {
        engine::log::Error("level", "Cannot create the smoke effect: {}", error);
        return;
    }
    // Placed after parenting, so the smoke starts at the given point and not at an offset from the
    // parent.
    smoke->transform().SetPosition({position, 0.0f});
    levelplay::PlayParticles(*smoke);
}
