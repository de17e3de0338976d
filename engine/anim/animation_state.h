// AnimationState: plays a skeleton's animations on numbered tracks, with
// queues, cross-fades and notifications.
//
//   auto entry = state.SetAnimation(0, "fire-on", false);
//   if (entry) entry->onComplete = [](TrackEntry&) { ... };
//   state.AddAnimation(0, "fire-off", true, 0.0f);    // after fire-on ends
//
// Tracks: each track has one current entry, an optional entry it is
// cross-fading from, and a queue. Higher tracks are applied over lower
// ones (each moves only what its animation keys, by its entry's alpha).
//
// Time: Update(delta) advances every track by delta x timeScale() x the
// entry's timeScale. An entry set since the last Update is shown at its
// first frame by the next Apply and starts moving with the Update after,
// so it is never skipped forward by the frame it was set in. Leftover time
// carries into a queued entry, so queues do not drift against the clock.
//
// Queue: AddAnimation's entry takes over when the entry before it ends (a
// non-looping one at its duration, a looping one at the end of the loop in
// progress when it is reached) plus `delay` seconds (negative: earlier).
// On an empty track it starts after `delay` seconds.
//
// Cross-fades: a new entry fades in over mixDuration() seconds while the
// entry it replaced keeps playing and fades out. The duration is the first
// of: this state's SetMix pair, the data's "mix" pair, this state's
// SetDefaultMix, the data's default (0 if none). It can be changed on the
// entry until its fade is over; 0 cuts at once.
//
// Notifications (Start, Complete, Event, End) are queued while time
// advances and dispatched at the end of Update, in time order; never from
// inside SetAnimation or ClearTrack, so a caller can set an entry's
// handlers right after SetAnimation returns. Complete fires each time a
// loop ends, and once when a non-looping animation reaches its end. Events
// fire once when their time is passed, also across loop boundaries and
// within one large step. End fires when an entry stops being current
// (replaced, its queue moved on, or its track cleared); after End an entry
// gets no more notifications (it may still be faded out). An entry being
// faded out fires no events. Handlers may change the state freely; what
// they cause is dispatched in the same Update. Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/anim/animation_pose.h"
#include "engine/anim/skeleton_data.h"
#include "engine/core/inline_function.h"
#include "engine/core/object.h"

namespace engine {

class Skeleton;

/// One animation playing (or queued) on a track. Hold it as TrackEntryPtr;
/// it stays valid (and inert) after its state is gone.
class TrackEntry {
public:
    /// Name of the animation ("<empty>" for the empty animation).
    const std::string& animationName() const;
    /// The animation this entry plays.
    const Animation& animation() const { return *animation_; }
    /// True for the entry of SetEmptyAnimation / AddEmptyAnimation.
    bool isEmptyAnimation() const;
    /// The track the entry was set or queued on.
    int trackIndex() const { return track_; }

    /// Whether the entry repeats; may be changed while it plays.
    bool loop() const { return loop_; }
    void SetLoop(bool loop) { loop_ = loop; }
    /// Seconds the entry has played (negative while its start delay runs).
    float trackTime() const { return trackTime_; }
    /// Where in the animation the entry is: trackTime within one loop, or
    /// clamped to the duration when not looping.
    float animationTime() const;
    /// The animation's duration in seconds.
    float duration() const { return animation_->duration; }
    /// Multiplies the state's time scale for this entry (0 freezes it).
    float timeScale() const { return timeScale_; }
    void SetTimeScale(float scale) { timeScale_ = scale < 0.0f ? 0.0f : scale; }
    /// Seconds of the cross-fade from the entry it replaced; 0 cuts at once.
    float mixDuration() const { return mixDuration_; }
    void SetMixDuration(float seconds) { mixDuration_ = seconds < 0.0f ? 0.0f : seconds; }
    /// Seconds into the cross-fade.
    float mixTime() const { return mixTime_; }
    /// Weight of this entry over the tracks below (0..1).
    float alpha() const { return alpha_; }
    void SetAlpha(float alpha) { alpha_ = alpha < 0.0f ? 0.0f : (alpha > 1.0f ? 1.0f : alpha); }
    /// Seconds the entry was asked to wait (AddAnimation's delay).
    float delay() const { return delay_; }
    /// Loops completed so far (a non-looping entry: 1 once it reached its end).
    int completedLoops() const { return completedLoops_; }
    /// True once the entry has stopped being current (End was queued).
    bool hasEnded() const { return ended_; }

    /// Handlers for this entry alone; see the header comment for when each runs.
    InlineFunction<void(TrackEntry&)> onStart;
    InlineFunction<void(TrackEntry&)> onComplete;
    InlineFunction<void(TrackEntry&)> onEnd;
    InlineFunction<void(TrackEntry&, const AnimationEvent&)> onEvent;

private:
    friend class AnimationState;

    std::shared_ptr<const SkeletonData> data_;  // keeps animation_ valid
    const Animation* animation_ = nullptr;
    int track_ = 0;
    bool loop_ = false;
    float delay_ = 0.0f;
    float trackTime_ = 0.0f;
    float timeScale_ = 1.0f;
    float mixDuration_ = 0.0f;
    float mixTime_ = 0.0f;
    float alpha_ = 1.0f;
    float startAt_ = 0.0f;       // the previous entry's track time at which this one takes over
    float dispatchedTo_ = 0.0f;  // track time up to which notifications were queued
    bool dispatchStarted_ = false;
    int completedLoops_ = 0;
    bool fresh_ = true;  // set since the last Update
    bool ended_ = false;
    bool endDispatched_ = false;
    std::shared_ptr<TrackEntry> next_;
    std::shared_ptr<TrackEntry> mixingFrom_;
};

/// Shared handle to a track entry; null when a call was refused.
using TrackEntryPtr = std::shared_ptr<TrackEntry>;

/// Tracks of animations for skeletons of one SkeletonData.
class AnimationState {
public:
    /// Highest track count; larger track indices are refused.
    static constexpr int kMaxTracks = 16;
    /// Loops one Update reports at most; longer steps skip the loops between.
    static constexpr int kMaxLoopsPerUpdate = 1000;

    /// Identifies a state-wide listener for RemoveListener; 0 is none.
    using ListenerId = uint64_t;
    /// Handlers of Start, Complete and End; of Event.
    using EntryHandler = InlineFunction<void(TrackEntry&)>;
    using EventHandler = InlineFunction<void(TrackEntry&, const AnimationEvent&)>;

    /// A state for skeletons of `data`, which must not be null.
    explicit AnimationState(std::shared_ptr<const SkeletonData> data);
    ~AnimationState();
    AnimationState(const AnimationState&) = delete;
    AnimationState& operator=(const AnimationState&) = delete;

    /// The data whose animations this state plays.
    const SkeletonData& data() const { return *data_; }

    /// Plays `name` on `track` now, replacing what plays there (cross-faded)
    /// and dropping its queue. An unknown name or track logs an error naming
    /// the skeleton and changes nothing; the result is then null.
    TrackEntryPtr SetAnimation(int track, std::string_view name, bool loop);
    /// Queues `name` after the last entry of `track` (see the header comment).
    TrackEntryPtr AddAnimation(int track, std::string_view name, bool loop, float delay);
    /// Fades `track` out to the pose below it over `mixDuration` seconds.
    TrackEntryPtr SetEmptyAnimation(int track, float mixDuration);
    /// Queues a fade-out of `track` after its last entry.
    TrackEntryPtr AddEmptyAnimation(int track, float mixDuration, float delay);
    /// Stops `track` at once (its current entry gets End; its queue is dropped).
    void ClearTrack(int track);
    /// ClearTrack on every track.
    void ClearTracks();
    /// The current entry of `track`, or null.
    TrackEntryPtr GetCurrent(int track) const;
    /// True while some track plays an animation other than the empty one.
    bool IsAnimating() const;
    /// True while it animates and every track only loops: no entry queued,
    /// waiting out a delay or fading from another, so no event is ahead.
    bool IsAmbient() const;

    /// Advances time by `delta` seconds and dispatches notifications.
    void Update(float delta);
    /// Poses `skeleton` (bones, slot colours, attachments) from every track,
    /// over the pose it holds (the components set the setup pose first).
    void Apply(Skeleton& skeleton);

    /// Multiplies every track's time (default 1; 0 pauses, negatives count as 0).
    float timeScale() const { return timeScale_; }
    void SetTimeScale(float scale) { timeScale_ = scale < 0.0f ? 0.0f : scale; }
    /// Cross-fade seconds for new entries when neither SetMix nor the data has a pair.
    void SetDefaultMix(float seconds);
    /// Cross-fade seconds from `from` to `to`, over the data's own pairs.
    void SetMix(std::string_view from, std::string_view to, float seconds);
    /// The cross-fade a new entry `to` gets when it replaces `from`.
    float GetMix(std::string_view from, std::string_view to) const;

    /// State-wide listeners: called for every entry, after the entry's own
    /// handler. `owner`, when given, ties the listener to an object: once
    /// it is destroyed the listener is dropped without being called. A
    /// listener added during a dispatch hears the next notification, not the
    /// current one; one removed during a dispatch is not called again.
    ListenerId AddStartListener(EntryHandler handler, Ref<Object> owner = {});
    ListenerId AddCompleteListener(EntryHandler handler, Ref<Object> owner = {});
    ListenerId AddEndListener(EntryHandler handler, Ref<Object> owner = {});
    ListenerId AddEventListener(EventHandler handler, Ref<Object> owner = {});
    /// Removes a listener; safe from inside any handler. Unknown ids are ignored.
    void RemoveListener(ListenerId id);
    /// Number of listeners not removed.
    size_t listenerCount() const;

    /// Drops every track, queued notification and listener without calling
    /// anything, and refuses further work. The owning component calls it
    /// when it is destroyed, even from inside a handler.
    void Shutdown();

private:
    enum class Kind { Start, Complete, End, Event };
    struct Notification {
        Kind kind;
        TrackEntryPtr entry;
        const AnimationEvent* event;  // in the entry's data, which the entry keeps alive
    };
    struct Listener {
        ListenerId id = 0;
        Kind kind = Kind::Start;
        EntryHandler onEntry;
        EventHandler onEvent;
        Ref<Object> owner;
        bool owned = false;
        bool removed = false;
    };

    bool CheckTrack(int track, std::string_view action) const;
    const Animation* FindOrLog(int track, std::string_view name) const;
    TrackEntryPtr NewEntry(int track, const Animation& animation, bool loop,
                           const TrackEntry* previous);
    TrackEntryPtr Queue(int track, TrackEntryPtr entry, float delay);
    void SetCurrent(int track, TrackEntryPtr entry);
    void End(const TrackEntryPtr& entry);
    void PlanStart(TrackEntry& previous, TrackEntry& next) const;
    void AdvanceMixingFrom(TrackEntry& entry, float delta);
    void QueueNotifications(const TrackEntryPtr& entry, float upTo);
    void ApplyEntry(const TrackEntry& entry, float weight, float share, Skeleton& skeleton);
    ListenerId AddListener(Listener listener);
    void Dispatch(Notification& n);
    void Drain();
    void SweepListeners();

    std::shared_ptr<const SkeletonData> data_;
    std::vector<TrackEntryPtr> tracks_;
    float timeScale_ = 1.0f;
    bool hasDefaultMix_ = false;
    float defaultMix_ = 0.0f;
    std::vector<MixPair> mixes_;
    std::vector<Notification> queue_;  // drained and cleared by every Update
    // Shared so that a listener being called survives its own removal.
    std::vector<std::shared_ptr<Listener>> listeners_;
    ListenerId nextListenerId_ = 1;
    int dispatchDepth_ = 0;
    bool shutDown_ = false;
    PoseSnapshot base_;  // scratch for Apply, reused every frame
};

}  // namespace engine
