/*
 * Draws lines gradually by moving all positions not yet reached along with a travelling tip.
 * Drawing overwrites the renderer's positions, so Hint and LineAnimator first copy the authored
 * ones into a LineCapture and pass that copy to DrawLineSegments, a coroutine that advances frame
 * by frame. Hint captures once, at its Start or its first drawing, whichever comes first, and
 * draws once per request. LineAnimator captures in Start and repeats its drawing from OnEnable
 * until OnDisable.
 */
#include "game/level_play/hint.h"

#include <algorithm>

#include "engine/core/game_object.h"
#include "engine/render/line_renderer.h"
#include "engine/render/particle_system.h"
#include "engine/resources/type_registry.h"

namespace {

/// Two points closer than this (squared) count as the same.
constexpr float kSamePointSquared = 1e-10f;

// The squared limit of 1e-10 it is compared with stands for a distance of 0.00001 units.
float DistanceSquared(engine::Vec3 a, engine::Vec3 b) {
    const engine::Vec3 d = a - b;
    return d.x * d.x + d.y * d.y + d.z * d.z;
}

}  // namespace

void LineCapture::Capture(engine::LineRenderer& renderer) { linePoints_ = renderer.positions(); }

void LineCapture::Collapse(engine::LineRenderer& renderer) const {
    // front() on an empty vector is undefined, so a capture without points leaves the renderer
    // alone.
    if (linePoints_.empty()) return;
    for (int i = 0; i < renderer.positionCount(); ++i) renderer.SetPosition(i, linePoints_.front());
}

namespace levelplay {

// The arguments are taken by value because the coroutine goes on after the caller's expressions
// are gone. With fewer than two points it ends without drawing.
engine::Task DrawLineSegments(engine::Ref<engine::LineRenderer> renderer,
                              std::vector<engine::Vec3> points, float segmentDuration,
                              std::function<void(engine::Vec3)> onTip) {
    const int count = static_cast<int>(points.size());
    for (int i = 0; i + 1 < count; ++i) {
        if (!renderer) co_return;
        const double startTime = renderer->time().time;
        const engine::Vec3 start = points[static_cast<size_t>(i)];
        const engine::Vec3 end = points[static_cast<size_t>(i) + 1];
        engine::Vec3 tip = start;
        // Equal neighbouring points are passed over without waiting a frame. With 0.5 s per
        // segment and frames of 0.2 s, t runs 0, 0.4, 0.8, 1, and the next segment starts its
        // clock one frame later.
        while (DistanceSquared(tip, end) >= kSamePointSquared) {
            // Checked again after every wait, since the renderer may be destroyed between frames.
            if (!renderer) co_return;
            const float elapsed = static_cast<float>(renderer->time().time - startTime);
            const float t =
                segmentDuration > 0.0f ? std::clamp(elapsed / segmentDuration, 0.0f, 1.0f) : 1.0f;
            tip = engine::Vec3::Lerp(start, end, t);
            // Moving all later positions with the tip keeps the undrawn rest folded up at it. The
            // second bound guards against a renderer that now holds fewer positions than were
            // captured.
            for (int k = i + 1; k < count && k < renderer->positionCount(); ++k)
                renderer->SetPosition(k, tip);
            if (onTip) onTip(tip);
            co_await engine::NextFrame{};
        }
    }
}

}  // namespace levelplay

// --- Hint ---

void Hint::Reflect(engine::ComponentType<Hint>& type) {
    type.Field("animationDuration", &Hint::animationDuration);
}

// A second capture would copy a half-drawn line as if it were the authored one, so the flag allows
// just one.
void Hint::CaptureOnce() {
    if (captured_) return;
    captured_ = true;
    lineRenderer =
        engine::Ref<engine::LineRenderer>(gameObject()->GetComponent<engine::LineRenderer>());
    if (lineRenderer) capture_.Capture(*lineRenderer);
}

void Hint::Start() {
    if (captured_) return;  // used before its first frame: stay shown
    CaptureOnce();
    if (lineRenderer) lineRenderer->SetEnabled(false);
}

void Hint::ShowHint() {
    if (!isActiveAndEnabled()) return;
    StartTask(AnimateLine());
}

engine::Task Hint::AnimateLine() {
    CaptureOnce();
    if (!lineRenderer) co_return;
    lineRenderer->SetEnabled(true);
    // With animationDuration 3, 10 points give 0.3 s per segment and 100 points give 3 / 30 = 0.1
    // s. No points give 0, which avoids a division by zero.
    const int divisor = std::min(capture_.pointsCount(), kMaxSegmentDivisor);
    const float segmentDuration =
        divisor > 0 ? animationDuration / static_cast<float>(divisor) : 0.0f;
    // Named, not a temporary: g++ 12 destroys temporaries of a co_await expression twice.
    engine::Task draw =
        levelplay::DrawLineSegments(lineRenderer, capture_.linePoints(), segmentDuration, nullptr);
    co_await draw;
}

// --- LineAnimator ---

void LineAnimator::Reflect(engine::ComponentType<LineAnimator>& type) {
    type.Field("animationDuration", &LineAnimator::animationDuration)
        .Field("fx", &LineAnimator::fx);
}

void LineAnimator::Start() {
    lineRenderer =
        engine::Ref<engine::LineRenderer>(gameObject()->GetComponent<engine::LineRenderer>());
    if (lineRenderer) capture_.Capture(*lineRenderer);
}

void LineAnimator::OnEnable() {
    // A task still held is stopped first, so two drawings never write to the same line.
    if (task_) StopTask(task_);
    task_ = StartTask(AnimateLine());
}

void LineAnimator::OnDisable() {
    if (fx) fx->Stop(true);
    if (task_) StopTask(task_);
    task_ = {};
}

engine::Task LineAnimator::AnimateLine() {
    // The first enabling comes before Start: nothing is captured yet, so the
    // first cycle is only the pause.
    while (true) {
        // Searched for only while unset, so an effect assigned in the template takes precedence.
        if (!fx)
            fx = engine::Ref<engine::ParticleSystem>(
                gameObject()->GetComponentInChildren<engine::ParticleSystem>());
        if (fx) fx->Play(true);
        // Read anew each cycle, so the points captured by Start are picked up after the first
        // pause.
        const int count = capture_.pointsCount();
        if (lineRenderer && count > 0) {
            // The previous cycle left the whole line visible; folding it onto the first point
            // makes it grow from nothing again.
            capture_.Collapse(*lineRenderer);
            const float segmentDuration = animationDuration / static_cast<float>(count);
            engine::Ref<engine::ParticleSystem> tipFx = fx;
            engine::Task draw = levelplay::DrawLineSegments(
                lineRenderer, capture_.linePoints(), segmentDuration, [tipFx](engine::Vec3 tip) {
                    if (tipFx) tipFx->transform().SetPosition(tip);
                });
            co_await draw;
        }
        // This wait lies outside the test above, so the endless loop gives up control in each
        // cycle even when there is no line to draw.
        engine::WaitSeconds pause{kCyclePause};
        co_await pause;
    }
}
