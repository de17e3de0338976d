// Tutorial: the hand that shows the gesture on early levels. Each cycle the
// hand presses at `startPoint` (grows to 1.5 and back while fading in), then
// traces the positions of `lineRenderer` (0.05 s per position), fades out,
// and after 1.25 s a new cycle starts: 2.5 s plus 0.05 s per position.
// Pressing to draw hides the hand; the run hides the whole tutorial.
#pragma once

#include <string_view>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"

namespace engine {
template <typename T>
class ComponentType;
class GameObject;
class LineRenderer;
class SpriteRenderer;
}  // namespace engine

class Tutorial : public engine::Component {
public:
    /// Seconds of each half of the press.
    static constexpr float kPressSeconds = 0.5f;
    /// Scale at the peak of the press.
    static constexpr float kPressScale = 1.5f;
    /// Seconds of the trace per route position.
    static constexpr float kSecondsPerPosition = 0.05f;
    /// Seconds of the fade-out after the trace.
    static constexpr float kFadeOutSeconds = 0.25f;
    /// Seconds between the end of a cycle and the next.
    static constexpr float kCyclePause = 1.25f;

    /// The current cycle's last step has finished.
    bool completeCycle = false;

    /// Template fields: hand, handSprite, startPoint, lineRenderer.
    static void Reflect(engine::ComponentType<Tutorial>& type);
    std::string_view typeName() const override { return "Tutorial"; }

    /// The route: the positions of lineRenderer.
    std::vector<engine::Vec3> PathArray() const;

    /// The cycle task (the level starts it 0.25 s after it starts).
    engine::Task RunTutorial();
    /// Hides the hand object; the cycle goes on unseen.
    void DisableHand();
    /// Hides the whole tutorial object (which ends the cycle).
    void HideTutorial();
    /// Shows the hand and starts a new cycle.
    void EnableHand();
    /// Starts a new cycle.
    void ShowTutorial();

    /// Places the hand at startPoint, its picture white at alpha 0.
    void Start() override;
    /// Stops the hand's tweens and drops the references.
    void OnDestroy() override;

private:
    /// One cycle's tweens: press, trace, fade out, then completeCycle.
    void StartCycle();
    void ResetHand();
    void StopHandTweens();

    engine::Ref<engine::GameObject> hand;
    engine::Ref<engine::SpriteRenderer> handSprite;
    engine::Ref<engine::GameObject> startPoint;
    engine::Ref<engine::LineRenderer> lineRenderer;
};
