/*
 * Plays a looping hand demonstration of the drawing gesture. RunTutorial is the outer loop: it
 * calls StartCycle, waits for completeCycle, pauses and repeats. StartCycle chains its tweens
 * through completion callbacks, and the last one sets the flag that lets the loop go on.
 */
#include "game/level_play/tutorial.h"

#include "engine/core/game_object.h"
#include "engine/render/line_renderer.h"
#include "engine/render/sprite_renderer.h"
#include "engine/resources/type_registry.h"
#include "engine/tween/ease.h"
#include "engine/tween/transform_tweens.h"
#include "engine/tween/tween_manager.h"
#include "game/level_play/fade_util.h"

void Tutorial::Reflect(engine::ComponentType<Tutorial>& type) {
    type.Field("hand", &Tutorial::hand)
        .Field("handSprite", &Tutorial::handSprite)
        .Field("startPoint", &Tutorial::startPoint)
        .Field("lineRenderer", &Tutorial::lineRenderer);
}

// Read afresh in each cycle, so a changed line is followed from the next trace on. Without a line
// the route is empty.
std::vector<engine::Vec3> Tutorial::PathArray() const {
    return lineRenderer ? lineRenderer->positions() : std::vector<engine::Vec3>{};
}

void Tutorial::ResetHand() {
    if (hand && startPoint) hand->transform().SetPosition(startPoint->transform().position());
    if (handSprite) handSprite->SetColor({1, 1, 1, 0});
}

// Tweens are stopped on both objects, since movement and scale run on the hand and the fade on its
// sprite.
void Tutorial::StopHandTweens() {
    if (hand) engine::KillTweensOf(*hand);
    if (handSprite) engine::KillTweensOf(*handSprite);
}

void Tutorial::Start() { ResetHand(); }

engine::Task Tutorial::RunTutorial() {
    // One cycle after another in the same task (the same as each cycle
    // starting the next and ending).
    while (hand && handSprite) {
        StartCycle();
        // The wait condition checks this Ref and also counts as met once the component is gone.
        engine::Ref<Tutorial> self(this);
        // Awaiters are named locals: g++ 12 destroys lambda captures of a
        // temporary awaiter twice.
        engine::WaitUntil cycleDone([self] { return !self || self->completeCycle; });
        co_await cycleDone;
        engine::WaitSeconds pause{kCyclePause};
        co_await pause;
    }
}

void Tutorial::StartCycle() {
    // Cleared before the tweens start; a flag left true from the last cycle would end the next
    // wait at once.
    completeCycle = false;
    // Old tweens stop before the reset, or they could move or recolour the hand after it was put
    // back.
    StopHandTweens();
    ResetHand();
    engine::Ref<Tutorial> self(this);
    engine::Ref<engine::GameObject> handObject = hand;
    engine::Ref<engine::SpriteRenderer> picture = handSprite;
    // The press: grow, then fade in while shrinking back; then trace and fade out.
    engine::TweenLocalScale(*handObject, kPressScale, kPressSeconds)
        .SetEase(engine::Ease::Linear)
        .OnComplete([self, handObject, picture] {
            if (!self || !handObject) return;
            levelplay::FadeSprite(picture, 1.0f, kPressSeconds);
            engine::TweenLocalScale(*handObject, 1.0f, kPressSeconds)
                .SetEase(engine::Ease::Linear)
                .OnComplete([self, handObject, picture] {
                    if (!self || !handObject) return;
                    const std::vector<engine::Vec3> route = self->PathArray();
                    // A route of 40 positions takes 40 * 0.05 = 2 s, so the whole cycle with
                    // press, fade-out and pause lasts 4.5 s.
                    const float seconds = static_cast<float>(route.size()) * kSecondsPerPosition;
                    engine::TweenPath(*handObject, route, seconds)
                        .SetEase(engine::Ease::Linear)
                        .OnComplete([self, picture] {
                            levelplay::FadeSprite(picture, 0.0f, kFadeOutSeconds)
                                .OnComplete([self] {
                                    if (self) self->completeCycle = true;
                                });
                        });
                });
        });
}

void Tutorial::DisableHand() {
    if (hand) hand->SetActive(false);
}

void Tutorial::HideTutorial() { gameObject()->SetActive(false); }

void Tutorial::EnableHand() {
    // The hand is switched on first, then the cycle is started by this component.
    if (hand) hand->SetActive(true);
    ShowTutorial();
}

void Tutorial::ShowTutorial() {
    // No task is started while the component is disabled or its object inactive.
    if (isActiveAndEnabled()) StartTask(RunTutorial());
}

void Tutorial::OnDestroy() {
    // Runs before the references are dropped, because StopHandTweens reaches the objects through
    // them.
    StopHandTweens();
    hand.Reset();
    handSprite.Reset();
}
