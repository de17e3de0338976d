/*
 * Runs pooled tweens from creation to reuse of their slots. Create lists a slot in order_; Update
 * measures elapsed time and Advance waits out the delay, has Begin capture the endpoints, then
 * applies eased values and runs callbacks. Getters, setters and callbacks can kill or restart the
 * tween, so the steps recheck StillRunning against the resets count taken at entry. End only marks
 * a slot dead, and Compact clears it after the walk, so a slot is not given to a new tween while
 * its callbacks may still be running.
 */
#include "engine/tween/tween_manager.h"

#include <algorithm>
#include <cmath>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"

namespace engine {
namespace {

using detail::PathChannel;
using detail::TweenData;
using detail::ValueChannel;

// Game time is a sum of float steps: a tween due at t + d must not slip a
// frame because the sum came out a hair short.
constexpr double kTimeTolerance = 1e-5;

// The float version does not clamp, so an overshooting ease passes the end: 0 to 10 at 1.5 gives
// 15.
float LerpValue(float a, float b, float t) { return a + (b - a) * t; }
Vec2 LerpValue(Vec2 a, Vec2 b, float t) { return Vec2::Lerp(a, b, t); }
Vec3 LerpValue(Vec3 a, Vec3 b, float t) { return Vec3::Lerp(a, b, t); }
Color LerpValue(Color a, Color b, float t) { return Color::Lerp(a, b, t); }

float AddValue(float a, float b) { return a + b; }
Vec2 AddValue(Vec2 a, Vec2 b) { return a + b; }
Vec3 AddValue(Vec3 a, Vec3 b) { return a + b; }
Color AddValue(Color a, Color b) { return {a.r + b.r, a.g + b.g, a.b + b.b, a.a + b.a}; }

// Distance for speed-based tweens; negative where speed has no meaning.
float DistanceOf(float a, float b) { return std::fabs(b - a); }
float DistanceOf(Vec2 a, Vec2 b) { return Vec2::Distance(a, b); }
float DistanceOf(Vec3 a, Vec3 b) { return Vec3::Distance(a, b); }
// The negative result makes Begin keep the duration as given.
float DistanceOf(Color, Color) { return -1.0f; }

bool SameObject(const Ref<Object>& ref, const Object& object) {
    // The address alone is not enough, since a new object can be allocated where a destroyed one
    // stood; the life token tells them apart.
    return ref.getUnchecked() == &object && ref.token() == object.lifeToken();
}

}  // namespace

TweenManager::TweenManager(Engine& engine) : engine_(engine) {}

// Handles share this token and check it before they use their manager pointer.
TweenManager::~TweenManager() { life_->alive = false; }

TweenManager& TweenManager::Of(Engine& engine) {
    if (auto* manager = engine.GetSystem<TweenManager>()) return *manager;
    return engine.AddSystem<TweenManager>(kSystemOrder, engine);
}

TweenManager* Tweens() { return CurrentSystem<TweenManager>("TweenManager"); }

int KillTweensOf(const Object& target, bool complete) {
    TweenManager* tweens = Tweens();
    return tweens ? tweens->KillTweensOf(target, complete) : 0;
}

// --- Creation ---

Tween TweenManager::Create(detail::Channel channel, float duration) {
    uint32_t slot;
    if (!freeSlots_.empty()) {
        // Free slots were reset by Compact, so apart from the generation they hold the same
        // defaults as a new one.
        slot = freeSlots_.back();
        freeSlots_.pop_back();
    } else {
        slot = static_cast<uint32_t>(slots_.size());
        slots_.emplace_back();
    }
    // References like this are held across callbacks that can create tweens, so growing slots_
    // must not move existing elements.
    TweenData& t = slots_[slot];
    t.alive = true;
    t.channel = std::move(channel);
    t.duration = std::max(0.0f, duration);
    t.ease = defaultEase_;
    // A fresh tween is on game time; SetUnscaled takes a new mark when it switches the clock.
    t.clockMark = Now(t);
    ++liveCount_;
    order_.push_back(slot);
    return Tween(this, life_, slot, t.generation);
}

Tween TweenManager::ToAngle(TweenGetter<float> getter, TweenSetter<float> setter, float endDeg,
                            float duration, RotateMode mode) {
    Tween tween = Create(
        ValueChannel<float>{std::move(getter), std::move(setter), endDeg, 0.0f, 0.0f}, duration);
    // The returned handle's slot is used directly, as the tween was created just above and cannot
    // have ended yet.
    TweenData& t = slots_[tween.slot_];
    t.isAngle = true;
    t.rotateMode = mode;
    return tween;
}

Tween TweenManager::Path(TweenGetter<Vec3> getter, TweenSetter<Vec3> setter,
                         std::vector<Vec3> points, float duration) {
    PathChannel path;
    path.get = std::move(getter);
    path.set = std::move(setter);
    path.points = std::move(points);
    return Create(std::move(path), duration);
}

Tween TweenManager::DelayedCall(float delay, TweenCallback callback) {
    // With no channel and zero duration, Advance takes its zero-duration branch once the delay is
    // over, and Finish runs the callback once.
    Tween tween = Create(std::monostate{}, 0.0f);
    TweenData& t = slots_[tween.slot_];
    t.delay = std::max(0.0f, delay);
    t.onComplete = std::move(callback);
    return tween;
}

// --- Queries and bulk control ---

TweenData* TweenManager::Find(uint32_t slot, uint32_t generation) {
    if (slot >= slots_.size()) return nullptr;
    TweenData& t = slots_[slot];
    // The generation rejects handles to an earlier tween of a reused slot. The target check makes
    // a handle inert as soon as its object dies, even before Update ends the tween.
    if (t.generation != generation || !t.alive || t.TargetGone()) return nullptr;
    return &t;
}

double TweenManager::Now(const TweenData& t) const {
    return t.unscaled ? engine_.time().unscaledTime : engine_.time().time;
}

int TweenManager::KillTweensOf(const Object& target, bool complete) {
    int ended = 0;
    // Completion callbacks may start tweens; those are not looked at.
    const size_t count = order_.size();
    // Indexing up to a fixed count stays valid when callbacks append to order_; ended tweens keep
    // their entries until Compact.
    for (size_t i = 0; i < count; ++i) {
        TweenData& t = slots_[order_[i]];
        if (!t.alive || !SameObject(t.target, target)) continue;
        ++ended;
        if (complete)
            Complete(t);
        else
            End(t);
    }
    return ended;
}

int TweenManager::KillAll(bool complete) {
    int ended = 0;
    const size_t count = order_.size();
    for (size_t i = 0; i < count; ++i) {
        TweenData& t = slots_[order_[i]];
        if (!t.alive) continue;
        ++ended;
        if (complete)
            Complete(t);
        else
            End(t);
    }
    return ended;
}

int TweenManager::CountTweensOf(const Object& target) const {
    int n = 0;
    for (uint32_t slot : order_) {
        const TweenData& t = slots_[slot];
        // Paused and delayed tweens count too; a slot that has ended but is not yet compacted does
        // not.
        if (t.alive && !t.TargetGone() && SameObject(t.target, target)) ++n;
    }
    return n;
}

// --- The tween phase ---

void TweenManager::Update() {
    // Tweens created from callbacks during this walk land past `count` and
    // first move in the next tween phase.
    const size_t count = order_.size();
    for (size_t i = 0; i < count; ++i) {
        TweenData& t = slots_[order_[i]];
        if (!t.alive) continue;
        if (t.TargetGone()) {
            End(t);
            continue;
        }
        const double now = Now(t);
        const double elapsed = now - t.clockMark;
        // Moved forward even while paused, so paused time is dropped instead of being played in
        // one step on resume.
        t.clockMark = now;
        if (t.paused) continue;
        t.position += elapsed;
        Advance(t);
    }
    if (endedSinceCompact_ > 0) Compact();
}

void TweenManager::Advance(TweenData& t) {
    // Taken before any user code runs. If a callback calls Restart, the count differs and this
    // advance stops without touching the rewound state.
    const uint32_t resets = t.resets;
    if (t.position + kTimeTolerance < t.delay) return;
    if (!t.started) {
        Begin(t);
        if (!StillRunning(t, resets)) return;
    }
    const double duration = t.duration;
    // This case must stay out of the loop below: with zero duration every loop end is already
    // reached, so an endless tween would never leave it. Here it ends after one loop, whatever its
    // loop count.
    if (duration <= 0.0) {
        // Nothing to play: one loop that ends at once (delayed calls).
        if (!Apply(t, FinalFraction(t), true, resets) || !Call(t, t.onUpdate, resets)) return;
        t.completedLoops = 1;
        if (!Call(t, t.onStepComplete, resets)) return;
        Finish(t);
        return;
    }
    // The tolerance can let a tween start just before its delay is up, which would make this
    // slightly negative.
    const double active = std::max(0.0, t.position - t.delay);
    for (;;) {
        const int loop = t.completedLoops;
        // A long frame can finish several loops, each with its own callbacks. With a duration of
        // 0.5 and 1.2 seconds active, loops 0 and 1 end here and loop 2 is applied at fraction
        // 0.4.
        if (active + kTimeTolerance >= (loop + 1) * duration) {
            if (!Apply(t, Eased(t, loop, 1.0f), true, resets) || !Call(t, t.onUpdate, resets))
                return;
            t.completedLoops = loop + 1;
            if (!Call(t, t.onStepComplete, resets)) return;
            if (t.loops >= 0 && t.completedLoops >= t.loops) {
                Finish(t);
                return;
            }
            // The next loop starts again at length 0. Without the reset, the drop from the full
            // length would count as moving backwards and report waypoints in reverse.
            if (t.loopType == LoopType::Restart)
                if (auto* path = std::get_if<PathChannel>(&t.channel)) path->lastArc = -1.0f;
            continue;
        }
        const float fraction =
            static_cast<float>(std::clamp((active - loop * duration) / duration, 0.0, 1.0));
        if (Apply(t, Eased(t, loop, fraction), true, resets)) Call(t, t.onUpdate, resets);
        return;
    }
}

void TweenManager::Begin(TweenData& t) {
    // Stays set through Restart, so the captured endpoints and a speed-based duration are resolved
    // only once.
    t.started = true;
    float distance = -1.0f;
    std::visit(
        [&](auto& channel) {
            using C = std::decay_t<decltype(channel)>;
            if constexpr (std::is_same_v<C, PathChannel>) {
                Vec3 start = channel.get ? channel.get() : Vec3{};
                channel.vertices.clear();
                channel.vertices.push_back(start);
                // Relative points are all offsets from the start, not from each other: start 10
                // with offsets 1 and 3 on an axis gives 11 and 13.
                for (Vec3 p : channel.points)
                    channel.vertices.push_back(t.relative ? start + p : p);
                // Vertex 0 has length 0 and each later entry adds one segment, so segments of 1
                // and 2 give 0, 1, 3. The table never decreases, which the binary searches in
                // ApplyPath need.
                channel.cumulative.assign(1, 0.0f);
                for (size_t i = 1; i < channel.vertices.size(); ++i)
                    channel.cumulative.push_back(
                        channel.cumulative.back() +
                        Vec3::Distance(channel.vertices[i - 1], channel.vertices[i]));
                channel.lastArc = -1.0f;
                distance = channel.cumulative.back();
            } else if constexpr (!std::is_same_v<C, std::monostate>) {
                channel.start = channel.get ? channel.get() : decltype(channel.start){};
                // Resolved into a separate field so that endGiven keeps the value as passed in.
                channel.end =
                    t.relative ? AddValue(channel.start, channel.endGiven) : channel.endGiven;
                if constexpr (std::is_same_v<C, ValueChannel<float>>) {
                    // From 350 to 10 the difference is -340, which wraps to 20, so the end becomes
                    // 370 and the turn crosses 360 instead of going back.
                    if (t.isAngle && t.rotateMode == RotateMode::Shortest)
                        channel.end = channel.start + WrapAngle(channel.end - channel.start);
                }
                distance = DistanceOf(channel.start, channel.end);
            }
        },
        t.channel);
    // The speed is replaced by seconds: a distance of 10 at speed 5 gives 2. A speed of 0 gives
    // duration 0, which ends the tween at once.
    if (t.speedBased && distance >= 0.0f)
        t.duration = t.duration > 0.0f ? distance / t.duration : 0.0f;
}

float TweenManager::Eased(const TweenData& t, int loopIndex, float loopFraction) const {
    // A yoyo plays its odd loops backwards in time.
    const bool backwards = t.loopType == LoopType::Yoyo && loopIndex % 2 == 1;
    // Mirroring the input makes a return loop retrace the same curve: fraction 0.25 of loop 1
    // evaluates the ease at 0.75.
    const float x = backwards ? 1.0f - loopFraction : loopFraction;
    return t.customEase ? t.customEase(x) : EvaluateEase(t.ease, x);
}

float TweenManager::FinalFraction(const TweenData& t) const {
    // An endless tween has no last loop, so loop 0 stands in and gives the end value even for a
    // yoyo. A yoyo of 2 loops instead finishes on loop 1, back at the start value.
    if (t.loops < 0) return Eased(t, 0, 1.0f);
    return Eased(t, std::max(t.loops, 1) - 1, 1.0f);
}

bool TweenManager::Apply(TweenData& t, float easedFraction, bool fireWaypoints, uint32_t resets) {
    if (!StillRunning(t, resets)) return false;
    return std::visit(
        [&](auto& channel) {
            using C = std::decay_t<decltype(channel)>;
            if constexpr (std::is_same_v<C, PathChannel>) {
                return ApplyPath(t, channel, easedFraction, fireWaypoints, resets);
            } else if constexpr (!std::is_same_v<C, std::monostate>) {
                if (channel.set) channel.set(LerpValue(channel.start, channel.end, easedFraction));
                // The setter is user code and may have ended or restarted the tween, so the state
                // is checked again before callbacks follow.
                return StillRunning(t, resets);
            } else {
                return true;
            }
        },
        t.channel);
}

bool TweenManager::ApplyPath(TweenData& t, PathChannel& path, float easedFraction,
                             bool fireWaypoints, uint32_t resets) {
    const std::vector<float>& cum = path.cumulative;
    const std::vector<Vec3>& v = path.vertices;
    if (v.empty()) return true;
    // Overshooting eases are held to the ends of the path, as there is no segment beyond them.
    const float arc = std::clamp(easedFraction, 0.0f, 1.0f) * cum.back();
    Vec3 at = v.front();
    if (v.size() > 1) {
        // Segment whose end is the first vertex beyond `arc`.
        size_t seg =
            static_cast<size_t>(std::upper_bound(cum.begin(), cum.end(), arc) - cum.begin());
        // At the full length no vertex lies beyond the arc, so the index is pulled back to the
        // last segment. With lengths 0, 1, 3, an arc of 2 picks segment 2 at its middle, and an
        // arc of 3 picks the same segment at its end.
        seg = std::clamp<size_t>(seg, 1, v.size() - 1);
        const float length = cum[seg] - cum[seg - 1];
        // Repeated points at the end of a path give a segment of length 0; using 1 avoids the
        // division and lands on its end.
        const float u = length > 0.0f ? (arc - cum[seg - 1]) / length : 1.0f;
        at = Vec3::Lerp(v[seg - 1], v[seg], std::clamp(u, 0.0f, 1.0f));
    }
    if (path.set) path.set(at);
    if (!StillRunning(t, resets)) return false;

    const float previous = path.lastArc;
    // Stored before the waypoint callbacks, so a Restart made from one of them can reset it
    // without being overwritten here.
    path.lastArc = arc;
    if (!fireWaypoints || !t.onWaypoint || arc == previous) return true;
    // Vertex k (k >= 1) is point k - 1 of the given points; vertex 0 is the
    // start position and is never reported.
    if (arc > previous) {
        // Moving forwards reports vertices after the previous arc, up to and including the new
        // one. With lengths 0, 1, 3, going from 0.5 to 3 reports points 0 and 1 in that order.
        size_t first =
            static_cast<size_t>(std::upper_bound(cum.begin(), cum.end(), previous) - cum.begin());
        size_t last =
            static_cast<size_t>(std::upper_bound(cum.begin(), cum.end(), arc) - cum.begin());
        for (size_t k = std::max<size_t>(first, 1); k < last; ++k) {
            t.onWaypoint(static_cast<int>(k) - 1);
            if (!StillRunning(t, resets)) return false;
        }
    } else {
        // Moving backwards includes the new arc but not the previous one, so the point where a
        // yoyo turns is not reported twice. With lengths 0, 1, 3, going from 3 to 1 reports only
        // point 0.
        size_t first =
            static_cast<size_t>(std::lower_bound(cum.begin(), cum.end(), arc) - cum.begin());
        size_t last =
            static_cast<size_t>(std::lower_bound(cum.begin(), cum.end(), previous) - cum.begin());
        for (size_t k = last; k-- > std::max<size_t>(first, 1);) {
            t.onWaypoint(static_cast<int>(k) - 1);
            if (!StillRunning(t, resets)) return false;
        }
    }
    return true;
}

bool TweenManager::StillRunning(TweenData& t, uint32_t resets) {
    if (!t.alive) return false;
    // Ending the tween here stops it silently as soon as a callback destroys its target, without
    // waiting for the next Update.
    if (t.TargetGone()) {
        End(t);
        return false;
    }
    return t.resets == resets;
}

bool TweenManager::Call(TweenData& t, const TweenCallback& callback, uint32_t resets) {
    if (!StillRunning(t, resets)) return false;
    if (callback) callback();
    // Checked again because the callback itself may have killed, completed or restarted the tween.
    return StillRunning(t, resets);
}

namespace {

// An OnUpdate callback does not count here; only loop and waypoint callbacks make an endless tween
// more than background motion.
bool LoopsQuietly(const TweenData& t) { return t.loops < 0 && !t.onStepComplete && !t.onWaypoint; }

// A target under a switched-off object (a hidden screen) shows nothing.
bool TargetHidden(const TweenData& t) {
    // The target may be a GameObject or a component of one, hence two casts. Without a target both
    // fail and the tween counts as visible.
    const Object* target = t.target.get();
    if (const auto* object = dynamic_cast<const GameObject*>(target))
        return !object->activeInHierarchy();
    if (const auto* component = dynamic_cast<const Component*>(target))
        return component->gameObject() && !component->gameObject()->activeInHierarchy();
    return false;
}

}  // namespace

bool TweenManager::IsBusy() const {
    if (liveCount_ == 0) return false;
    for (uint32_t slot : order_) {
        const TweenData& t = slots_[slot];
        // Tweens still waiting out their delay count as busy, including delayed calls.
        if (t.alive && !t.paused && !LoopsQuietly(t)) return true;
    }
    return false;
}

bool TweenManager::IsAmbient() const {
    if (liveCount_ == 0) return false;
    for (uint32_t slot : order_) {
        const TweenData& t = slots_[slot];
        if (t.alive && !t.paused && LoopsQuietly(t) && !TargetHidden(t)) return true;
    }
    return false;
}

// --- Ending ---

void TweenManager::End(TweenData& t) {
    if (!t.alive) return;
    t.alive = false;
    // Existing handles stop matching at once. Callbacks and channel are left in place because this
    // may be running inside one of them.
    ++t.generation;
    --liveCount_;
    ++endedSinceCompact_;
}

void TweenManager::Finish(TweenData& t) {
    const bool run = !t.TargetGone();
    // Ending first makes the handle inert inside OnComplete, so a Kill or Complete call from there
    // cannot finish the tween twice.
    End(t);
    // The slot keeps its callbacks until the next compaction, so this call
    // may start or end other tweens freely.
    if (run && t.onComplete) t.onComplete();
}

void TweenManager::Complete(TweenData& t) {
    if (!t.alive || t.completing) return;
    if (t.TargetGone()) {
        End(t);
        return;
    }
    t.completing = true;
    const uint32_t resets = t.resets;
    // A tween still in its delay has no endpoints yet, so they are captured now and the rest of
    // the delay is skipped.
    if (!t.started) {
        Begin(t);
        if (!StillRunning(t, resets)) return;
    }
    // Jumps straight to the final value: loops in between are not played, so OnStepComplete does
    // not run. A Restart from the setter or OnUpdate cancels the completion.
    if (!Apply(t, FinalFraction(t), true, resets) || !Call(t, t.onUpdate, resets)) return;
    Finish(t);
}

void TweenManager::Restart(TweenData& t) {
    if (!t.alive) return;
    t.position = 0.0;
    t.completedLoops = 0;
    t.paused = false;
    t.completing = false;
    // The new count invalidates an Advance or Complete still on the stack, while the Apply below
    // is given the current one.
    const uint32_t resets = ++t.resets;
    // Before the start there is no captured value to go back to; resetting the position alone
    // makes the delay run again.
    if (t.started) {
        // Waypoints are off because this is a jump back, not travel along the path; OnUpdate is
        // not called either.
        Apply(t, Eased(t, 0, 0.0f), false, resets);
        // Apply has just stored length 0. Going back to -1 lets the next advance report points
        // that coincide with the start position, as on the first play.
        if (auto* path = std::get_if<PathChannel>(&t.channel)) path->lastArc = -1.0f;
    }
}

void TweenManager::Compact() {
    size_t kept = 0;
    for (uint32_t slot : order_) {
        TweenData& t = slots_[slot];
        if (t.alive) {
            // The write index never passes the read position, so live entries can be packed in
            // place and keep their creation order.
            order_[kept++] = slot;
            continue;
        }
        // The generation must survive the reset. If it fell back to 0, an old handle of generation
        // 0 would match the next tween placed in this slot.
        const uint32_t generation = t.generation;
        t = TweenData{};
        t.generation = generation;
        freeSlots_.push_back(slot);
    }
    order_.resize(kept);
    endedSinceCompact_ = 0;
}

}  // namespace engine
