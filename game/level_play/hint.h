// Hint: the solution line of a level. The line renderer on the same object
// holds the authored positions; the hint hides it at start and, when used,
// draws it from the first point to the last, segment by segment (the drawing
// time is spread over at most 30 segments; each segment takes at least one
// frame). Hiding the hint's object ends the drawing.
//
// LineAnimator: a decorative line drawn the same way in an endless cycle
// (1 s pause between cycles) with a particle effect at the growing tip.
#pragma once

#include <functional>
#include <string_view>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"

namespace engine {
template <typename T>
class ComponentType;
class LineRenderer;
class ParticleSystem;
}  // namespace engine

/// The copied positions of a line renderer and the segment-by-segment draw.
class LineCapture {
public:
    /// Copies the positions of `renderer`.
    void Capture(engine::LineRenderer& renderer);
    int pointsCount() const { return static_cast<int>(linePoints_.size()); }
    const std::vector<engine::Vec3>& linePoints() const { return linePoints_; }
    /// Every position of `renderer` set to the first point.
    void Collapse(engine::LineRenderer& renderer) const;

private:
    std::vector<engine::Vec3> linePoints_;
};

class Hint : public engine::Component {
public:
    /// Most segments the drawing time is divided by.
    static constexpr int kMaxSegmentDivisor = 30;

    /// Template field: animationDuration (seconds, default 0.01).
    static void Reflect(engine::ComponentType<Hint>& type);
    std::string_view typeName() const override { return "Hint"; }

    /// Starts the drawing task.
    void ShowHint();
    /// The drawing task: one step per frame until the whole line is drawn.
    engine::Task AnimateLine();

    /// Captures the line and hides it (unless the hint was already used).
    void Start() override;

private:
    void CaptureOnce();

    float animationDuration = 0.01f;
    engine::Ref<engine::LineRenderer> lineRenderer;
    LineCapture capture_;
    bool captured_ = false;
};

class LineAnimator : public engine::Component {
public:
    /// Seconds between the end of one cycle and the next.
    static constexpr float kCyclePause = 1.0f;

    /// Template fields: animationDuration (seconds per cycle, default 5), fx.
    static void Reflect(engine::ComponentType<LineAnimator>& type);
    std::string_view typeName() const override { return "LineAnimator"; }

    /// The looping drawing task.
    engine::Task AnimateLine();

    /// Captures the line (it stays shown).
    void Start() override;
    /// Starts a new cycle (one drawing task at a time).
    void OnEnable() override;
    /// Stops the tip effect and the drawing task.
    void OnDisable() override;

private:
    float animationDuration = 5.0f;
    engine::Ref<engine::LineRenderer> lineRenderer;
    engine::Ref<engine::ParticleSystem> fx;
    LineCapture capture_;
    engine::TaskHandle task_;
};

namespace levelplay {
/// Draws `points` into `renderer` segment by segment, `segmentDuration`
/// seconds each (at least one frame), the positions beyond the tip on the
/// tip; `onTip` (may be empty) sees the tip every frame. Ends early when the
/// renderer is gone.
engine::Task DrawLineSegments(engine::Ref<engine::LineRenderer> renderer,
                              std::vector<engine::Vec3> points, float segmentDuration,
                              std::function<void(engine::Vec3)> onTip);
}  // namespace levelplay
