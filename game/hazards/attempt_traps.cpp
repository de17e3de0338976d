/*
 * Switches three traps between lethal and harmless. The fire jet is started by a trigger and
 * carried on by an animation callback. The ice and the door each run a Cycle task begun in Start,
 * which tests AttemptDecided at the top of a turn, so a decision made mid-turn takes effect at the
 * next one.
 */
#include "game/hazards/attempt_traps.h"

#include "engine/anim/skeleton_component.h"
#include "engine/audio/audio_clip.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/physics/collider_2d.h"
#include "engine/physics/rigidbody_2d.h"
#include "engine/resources/type_registry.h"
#include "game/events/game_events.h"
#include "game/hazards/hazard_util.h"
#include "game/level_play/character_collision.h"

// --- TrapFire75 ---

void TrapFire75::Reflect(engine::ComponentType<TrapFire75>& type) {
    type.Field("anim", &TrapFire75::anim).Field("audioClip", &TrapFire75::audioClip);
}

void TrapFire75::OnTriggerEnter2D(engine::Collider2D& other) {
    if (isShowing_ || !other.gameObject()->CompareTag(level_tags::kPlayer)) return;
    isShowing_ = true;
    game_events::hazardChanged.Emit({*gameObject(), typeName(), true});
    if (anim) {
        // Cleared without a blend, so the jet starts from its first pose.
        anim->state().ClearTrack(0);
        hazards::PlayOnce(*anim, "fire-on");
        // The flag is cleared as "fire-off" begins, not when it ends, so a touch during "fire-off"
        // starts the jet again, and the ClearTrack above then cuts that animation short.
        hazards::OnCompleteOnce(*anim, "fire-on", *this, [this] {
            if (anim) hazards::PlayOnce(*anim, "fire-off");
            isShowing_ = false;
            game_events::hazardChanged.Emit({*gameObject(), typeName(), false});
        });
    }
    if (audioClip) hazards::PlayClip(audioClip);
}

// --- TrapIce135 ---

void TrapIce135::Reflect(engine::ComponentType<TrapIce135>& type) {
    type.Field("ice", &TrapIce135::ice);
}

void TrapIce135::Start() {
    if (ice) iceRb = engine::Ref<engine::Rigidbody2D>(ice->GetComponent<engine::Rigidbody2D>());
    // Without a body there is nothing to drop: the task is not started and cycling() stays false.
    if (!iceRb) {
        engine::log::Error("level", "TrapIce135 on '{}': ice has no Rigidbody2D",
                           gameObject()->name());
        return;
    }
    StartTask(Cycle());
}

engine::Task TrapIce135::Cycle() {
    cycling_ = true;
    // If the attempt is decided 1 s into a turn, the ice still drops at 2 s and is hidden at 4 s
    // before the loop ends.
    while (!hazards::AttemptDecided()) {
        co_await engine::WaitSeconds{kWaitSeconds};
        // The ice may be gone after a wait, so both references are tested again before use.
        if (!ice || !iceRb) break;
        // Place and speeds are reset before the body turns dynamic; otherwise the speed of the
        // last fall would carry over into this one.
        ice->transform().SetLocalPosition({0, 0, 0});
        ice->transform().SetLocalRotation(0.0f);
        iceRb->SetVelocity({0, 0});
        iceRb->SetAngularVelocity(0.0f);
        hazards::SetLethal(ice.get(), true, *gameObject(), typeName());
        iceRb->SetBodyType(engine::BodyType2D::Dynamic);
        co_await engine::WaitSeconds{kFallSeconds};
        if (!ice || !iceRb) break;
        iceRb->SetBodyType(engine::BodyType2D::Kinematic);
        hazards::SetLethal(ice.get(), false, *gameObject(), typeName());
    }
    cycling_ = false;
}

// --- TrapDoorSpecialLevel1 ---

void TrapDoorSpecialLevel1::Reflect(engine::ComponentType<TrapDoorSpecialLevel1>& type) {
    type.Field("doorClose", &TrapDoorSpecialLevel1::doorClose)
        .Field("doorOpen", &TrapDoorSpecialLevel1::doorOpen);
}

void TrapDoorSpecialLevel1::Start() {
    isOpen_ = false;
    ShowDoor();
    StartTask(Cycle());
}

void TrapDoorSpecialLevel1::ShowDoor() {
    if (doorClose) doorClose->SetActive(!isOpen_);
    if (doorOpen) doorOpen->SetActive(isOpen_);
}

engine::Task TrapDoorSpecialLevel1::Cycle() {
    cycling_ = true;
    while (!hazards::AttemptDecided()) {
        co_await engine::WaitSeconds{kStateSeconds};
        isOpen_ = !isOpen_;
        ShowDoor();
        // The closed door is the lethal state: the toggle at 2 s reports false, the one at 4 s
        // true.
        game_events::hazardChanged.Emit({*gameObject(), typeName(), !isOpen_});
    }
    cycling_ = false;
}
