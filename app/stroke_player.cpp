/*
 * Unrolls strokes into a queue of single pointer events and feeds them to the Input one per Poll.
 * Points stay in world units until their turn, so each is projected with the camera as it is in
 * that frame.
 */
#include "app/stroke_player.h"

#include <algorithm>
#include <cmath>

#include "engine/render/camera.h"

// The first point is both pressed and moved to, so three points with a release make five events
// and take five frames.
void StrokePlayer::Play(std::vector<engine::Vec2> worldPoints, bool release) {
    if (worldPoints.size() < 2) return;
    events_.push_back({Kind::Press, worldPoints.front()});
    for (engine::Vec2 p : worldPoints) events_.push_back({Kind::Move, p});
    held_ = worldPoints.back();
    if (release) events_.push_back({Kind::Release, held_});
}

// Joins the back of the queue, so moves still waiting are played before the finger lifts.
void StrokePlayer::Release() { events_.push_back({Kind::Release, held_}); }

void StrokePlayer::Poll(engine::Input& input, engine::Engine&) {
    if (events_.empty()) return;
    engine::Camera* camera = engine::Camera::main();
    if (!camera) return;  // wait for the scene's camera
    // One event per frame, so the drawing step sees every point.
    const Event e = events_.front();
    events_.pop_front();
    const engine::Vec2 screen = camera->WorldToScreenPoint(engine::Vec3(e.world)).xy();
    switch (e.kind) {
        case Kind::Press:
            input.QueuePress(screen);
            break;
        case Kind::Move:
            input.QueueMove(screen);
            break;
        case Kind::Release:
            input.QueueRelease(screen);
            break;
    }
}

// `step` must be above zero and is the widest spacing, not the exact one: a length of 1 at step
// 0.15 gives 7 segments, hence 8 points about 0.143 apart.
std::vector<engine::Vec2> StraightStroke(engine::Vec2 from, engine::Vec2 to, float maxLength,
                                         float step) {
    const float distance = engine::Vec2::Distance(from, to);
    const float length = std::min(distance, maxLength);
    std::vector<engine::Vec2> out;
    // Also keeps the division by `distance` below from dividing by zero.
    if (distance <= 0.0f || length <= 0.0f) return out;
    const int n = std::max(1, static_cast<int>(std::ceil(length / step)));
    const engine::Vec2 end = engine::Vec2::Lerp(from, to, length / distance);
    for (int i = 0; i <= n; ++i)
        out.push_back(engine::Vec2::Lerp(from, end, static_cast<float>(i) / static_cast<float>(n)));
    return out;
}
