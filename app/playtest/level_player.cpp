/*
 * Advances the engine one frame at a time and plays gestures on it. The game's signals fill in the
 * current attempt while a frame runs, and the loops in Play read it between frames to know when to
 * stop. Frame also adds up the timing, so each frame run through this class is counted.
 */
#include "app/playtest/level_player.h"

#include <chrono>

#include "app/level_verifier.h"
#include "app/stroke_player.h"
#include "engine/core/engine.h"
#include "engine/resources/field_traits.h"
#include "game/events/game_events.h"
#include "game/events/lose_type.h"

namespace playtest {

Timing& Timing::operator+=(const Timing& o) {
    frames += o.frames;
    runningFrames += o.runningFrames;
    wallSeconds += o.wallSeconds;
    runningWallSeconds += o.runningWallSeconds;
    gameSeconds += o.gameSeconds;
    return *this;
}

// Subtracting an earlier copy of the totals leaves the timing of the span between the two.
Timing& Timing::operator-=(const Timing& o) {
    frames -= o.frames;
    runningFrames -= o.runningFrames;
    wallSeconds -= o.wallSeconds;
    runningWallSeconds -= o.runningWallSeconds;
    gameSeconds -= o.gameSeconds;
    return *this;
}

LevelPlayer::LevelPlayer(engine::Engine& engine, StrokePlayer& strokes)
    : engine_(engine), strokes_(strokes) {
    namespace ev = game_events;
    // A character runs (or falls) from the release of its path to the decision.
    connections_ += ev::levelLoaded.Connect([this](const ev::LevelLoaded&) {
        running_ = false;
        attempt_ = Attempt{};
    });
    connections_ += ev::pathReleased.Connect([this](const ev::PathReleased& e) {
        running_ = true;
        attempt_.pathLength = e.length;
        releasedAt_ = engine_.time().time;
    });
    connections_ += ev::outcomeDecided.Connect([this](const ev::OutcomeDecided& e) {
        running_ = false;
        attempt_.outcome = e.kind == ev::Outcome::Win ? Outcome::Win : Outcome::Lose;
        attempt_.decisionTime = engine_.time().time - releasedAt_;
        attempt_.loseType = e.loseType ? engine::EnumName(*e.loseType) : "";
    });
}

LevelPlayer::~LevelPlayer() = default;

bool LevelPlayer::StopRequested() {
    // The answer is latched: after the first true the request is not asked again, and later waits
    // end at once.
    if (!stopped_ && stopRequest_) stopped_ = stopRequest_();
    return stopped_;
}

float LevelPlayer::frameSeconds() const { return engine_.config().virtualDeltaTime; }

void LevelPlayer::Frame() {
    // Read before the frame, because signals during it can change the flag. The frame that
    // releases the path is therefore not counted as running, while the one that decides the
    // attempt is.
    const bool running = running_;
    const auto start = std::chrono::steady_clock::now();
    engine_.Frame();
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    ++timing_.frames;
    timing_.wallSeconds += seconds;
    timing_.gameSeconds += engine_.time().deltaTime;
    if (running) {
        ++timing_.runningFrames;
        timing_.runningWallSeconds += seconds;
    }
}

bool LevelPlayer::Load(int level) {
    if (!StartLevelOnStage(level)) return false;
    Frame();  // the level starts
    return true;
}

Attempt LevelPlayer::Play(const Gesture& gesture, const std::function<void()>& eachFrame) {
    attempt_ = Attempt{};
    auto frame = [&] {
        Frame();
        if (eachFrame) eachFrame();
    };
    auto waitFor = [&](double seconds) {
        // The small slack absorbs rounding in the summed clock, which could otherwise cost one
        // extra frame.
        const double end = engine_.time().time + seconds - 1e-6;
        while (engine_.time().time < end && attempt_.outcome == Outcome::Undecided &&
               !StopRequested())
            frame();
    };
    waitFor(gesture.delay);
    // Without a released path the decision time counts from the start of the wait.
    releasedAt_ = engine_.time().time;
    if (gesture.finger.size() >= 2) {
        strokes_.Play(gesture.finger, false);
        while (strokes_.HasPending() && !StopRequested()) frame();
        // The hold begins only after the queued positions are used up, so it adds to the stroke's
        // own duration.
        waitFor(gesture.hold);
        strokes_.Release();
        while (strokes_.HasPending() && !StopRequested()) frame();
        // When no release started a run, the decision time counts from here. If the attempt is
        // already decided, its time is stored and this changes nothing.
        if (!running_) releasedAt_ = engine_.time().time;
    }
    waitFor(gesture.limit);
    return attempt_;
}

}  // namespace playtest
