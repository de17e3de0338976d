/*
 * Runs each trap as an endless task begun in Start, which plays an animation and a sound and then
 * waits. TrapFire and TrapWater88 use one wait per cycle and let the clip's completion trigger the
 * follow-up, so the period does not depend on the clip's length. TrapFire119 and TrapElectric
 * split the cycle into an on and an off wait and switch their lethal object at both edges. The
 * references are tested anew in every cycle, so a missing one skips its step while the clock goes
 * on.
 */
#include "game/hazards/timed_traps.h"

#include "engine/anim/skeleton_component.h"
#include "engine/audio/audio_clip.h"
#include "engine/core/game_object.h"
#include "engine/resources/type_registry.h"
#include "game/hazards/hazard_util.h"

using hazards::OnCompleteOnce;
using hazards::PlayClip;
using hazards::PlayOnce;
using hazards::SetLethal;

// --- TrapFire, TrapDragon ---

void TrapFire::Reflect(engine::ComponentType<TrapFire>& type) {
    type.Field("anim", &TrapFire::anim).Field("audioClip", &TrapFire::audioClip);
}

// The dragon has no fields of its own; it takes over those of TrapFire, and runs the same Start
// and Cycle.
void TrapDragon::Reflect(engine::ComponentType<TrapDragon>& type) { type.Inherit<TrapFire>(); }

void TrapFire::Start() { StartTask(Cycle()); }

engine::Task TrapFire::Cycle() {
    while (true) {
        if (anim) {
            PlayOnce(*anim, "fire-on");
            // The handler removes itself after firing, so it has to be added again for each
            // "fire-on". It holds its own reference to the skeleton and tests it, as the clip ends
            // long after this line.
            OnCompleteOnce(*anim, "fire-on", *this, [a = anim] {
                if (a) a->state().SetAnimation(0, "fire-off", true);
            });
        }
        // For the dragon the call is made even with a null clip.
        if (audioClip || PlaysWithoutTest()) PlayClip(audioClip);
        co_await engine::WaitSeconds{kPeriod};
    }
}

// --- TrapFire119 ---

void TrapFire119::Reflect(engine::ComponentType<TrapFire119>& type) {
    type.Field("anim", &TrapFire119::anim)
        .Field("boxFire", &TrapFire119::boxFire)
        .Field("audioClip", &TrapFire119::audioClip);
}

void TrapFire119::Start() { StartTask(Cycle()); }

engine::Task TrapFire119::Cycle() {
    while (true) {
        if (anim) PlayOnce(*anim, "fire-on");
        if (audioClip) PlayClip(audioClip);
        // Raises hazardChanged if boxFire was hidden; when it is authored visible, the first pass
        // raises nothing.
        SetLethal(boxFire.get(), true, *gameObject(), typeName());
        co_await engine::WaitSeconds{kOnSeconds};
        // Played once here, unlike the looping "fire-off" of TrapFire.
        if (anim) PlayOnce(*anim, "fire-off");
        SetLethal(boxFire.get(), false, *gameObject(), typeName());
        co_await engine::WaitSeconds{kOffSeconds};
    }
}

// --- TrapElectric ---

void TrapElectric::Reflect(engine::ComponentType<TrapElectric>& type) {
    type.Field("anim", &TrapElectric::anim)
        .Field("boxElectric", &TrapElectric::boxElectric)
        .Field("audioClip", &TrapElectric::audioClip)
        .Field("delayStart", &TrapElectric::delayStart);
}

void TrapElectric::Start() { StartTask(Cycle()); }

engine::Task TrapElectric::Cycle() {
    // The offset is a wait of the cycle's own task, so it ends with the trap.
    if (delayStart > 0.0f) co_await engine::WaitSeconds{delayStart};
    // The delay stands outside the loop, so it shifts the whole rhythm once. With delayStart 3 the
    // arc is lethal from 3 to 6 s and 9 to 12 s, while one with 0 has 0 to 3 s and 6 to 9 s.
    while (true) {
        if (anim) PlayOnce(*anim, "animation");
        if (audioClip) PlayClip(audioClip);
        SetLethal(boxElectric.get(), true, *gameObject(), typeName());
        co_await engine::WaitSeconds{kOnSeconds};
        if (anim) PlayOnce(*anim, "empty");
        SetLethal(boxElectric.get(), false, *gameObject(), typeName());
        co_await engine::WaitSeconds{kOffSeconds};
    }
}

// --- TrapWater88 ---

void TrapWater88::Reflect(engine::ComponentType<TrapWater88>& type) {
    type.Field("anim", &TrapWater88::anim).Field("audioClip", &TrapWater88::audioClip);
}

void TrapWater88::Start() { StartTask(Cycle()); }

engine::Task TrapWater88::Cycle() {
    while (true) {
        if (anim) {
            // The previous cycle ended by hiding this object, so it is shown again before the clip
            // starts.
            anim->gameObject()->SetActive(true);
            PlayOnce(*anim, "water-1");
            OnCompleteOnce(*anim, "water-1", *this, [a = anim] {
                if (a) a->gameObject()->SetActive(false);
            });
        }
        if (audioClip) PlayClip(audioClip);
        // Counted from the start of "water-1", not from its end; the object stays hidden for
        // whatever remains of the period.
        co_await engine::WaitSeconds{kPeriod};
    }
}
