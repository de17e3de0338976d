/*
 * Forwards configuration and control calls from a handle to the tween's pooled state. Data
 * resolves the handle afresh on every call, so a handle whose tween or manager is gone turns
 * setters into no-ops and queries into false or 0. Setters only store values that the manager
 * reads later, while Restart, Kill and Complete pass straight to it.
 */
#include "engine/tween/tween.h"

#include <algorithm>

#include "engine/tween/tween_manager.h"

namespace engine {

detail::TweenData* Tween::Data() const {
    // The life token must be checked before manager_ is dereferenced, because a handle can outlive
    // its manager. Find then rejects ended tweens.
    if (!manager_ || !managerLife_ || !managerLife_->alive) return nullptr;
    return manager_->Find(slot_, generation_);
}

bool Tween::IsActive() const { return Data() != nullptr; }

bool Tween::IsPlaying() const {
    const detail::TweenData* t = Data();
    return t && !t->paused;
}

int Tween::CompletedLoops() const {
    const detail::TweenData* t = Data();
    return t ? t->completedLoops : 0;
}

Tween& Tween::SetEase(Ease ease) {
    if (auto* t = Data()) {
        t->ease = ease;
        // A custom curve takes precedence during evaluation, so it has to be cleared for the named
        // ease to take effect.
        t->customEase = nullptr;
    }
    return *this;
}

Tween& Tween::SetEase(EaseFunction curve) {
    // Passing an empty function removes the custom curve, and the stored named ease applies again.
    if (auto* t = Data()) t->customEase = std::move(curve);
    return *this;
}

Tween& Tween::SetDelay(float seconds) {
    if (auto* t = Data()) t->delay = std::max(0.0f, seconds);
    return *this;
}

Tween& Tween::SetLoops(int loops, LoopType type) {
    if (auto* t = Data()) {
        // Any negative count becomes -1 and 0 becomes 1, so -5 means endless and 0 plays once.
        t->loops = loops < 0 ? -1 : std::max(loops, 1);
        t->loopType = type;
    }
    return *this;
}

Tween& Tween::SetRelative(bool relative) {
    // Read when the tween begins; changing it after that does not move an end value already
    // resolved.
    if (auto* t = Data()) t->relative = relative;
    return *this;
}

Tween& Tween::SetSpeedBased(bool speedBased) {
    if (auto* t = Data()) t->speedBased = speedBased;
    return *this;
}

Tween& Tween::SetUnscaled(bool unscaled) {
    if (auto* t = Data()) {
        t->unscaled = unscaled;
        t->clockMark = manager_->Now(*t);  // measure from now on the new clock
    }
    return *this;
}

Tween& Tween::SetTarget(const Ref<Object>& target) {
    if (auto* t = Data()) t->target = target;
    return *this;
}

Tween& Tween::OnUpdate(TweenCallback callback) {
    if (auto* t = Data()) t->onUpdate = std::move(callback);
    return *this;
}

Tween& Tween::OnStepComplete(TweenCallback callback) {
    if (auto* t = Data()) t->onStepComplete = std::move(callback);
    return *this;
}

Tween& Tween::OnComplete(TweenCallback callback) {
    if (auto* t = Data()) t->onComplete = std::move(callback);
    return *this;
}

Tween& Tween::OnWaypoint(InlineFunction<void(int)> callback) {
    if (auto* t = Data()) t->onWaypoint = std::move(callback);
    return *this;
}

void Tween::Pause() {
    // The manager keeps moving the clock mark of a paused tween, so Play resumes without a jump.
    if (auto* t = Data()) t->paused = true;
}

void Tween::Play() {
    if (auto* t = Data()) t->paused = false;
}

void Tween::TogglePause() {
    if (auto* t = Data()) t->paused = !t->paused;
}

void Tween::Restart() {
    if (auto* t = Data()) manager_->Restart(*t);
}

void Tween::Kill(bool complete) {
    if (auto* t = Data()) {
        if (complete)
            manager_->Complete(*t);
        else
            manager_->End(*t);
    }
}

void Tween::Complete() {
    if (auto* t = Data()) manager_->Complete(*t);
}

}  // namespace engine
