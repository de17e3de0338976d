/*
 * Plays animations on numbered tracks in two steps: Update moves the clocks, hands over to queued
 * entries and records notifications, and Apply then poses a skeleton from the resulting times.
 * Each track points at its current entry, which links forward to the queue through next_ and back
 * to the entries it fades from through mixingFrom_. Setting, queueing and clearing relink these
 * entries and append to queue_; handlers run later, from the drain that ends Update. Because
 * handlers may call back into the state, listeners removed during a drain are only marked, and
 * erased after it.
 */
#include "engine/anim/animation_state.h"

#include <algorithm>
#include <cassert>
#include <cmath>

#include "engine/anim/skeleton.h"
#include "engine/core/block_pool.h"
#include "engine/core/log.h"

namespace engine {

namespace {

/// Times within this of each other count as equal: track time is a sum of
/// float frame steps (the tween manager uses the same tolerance).
constexpr float kTimeEpsilon = 1e-5f;
/// Deepest chain of entries fading out on one track; older ones are cut.
constexpr int kMaxMixChain = 8;

// One instance shared by all states and recognised by its address. It has no timelines, so fading
// to it uncovers the pose below.
const Animation& EmptyAnimation() {
    static const Animation empty{"<empty>", 0.0f, {}, {}, {}};
    return empty;
}

}  // namespace

// --- TrackEntry ---

const std::string& TrackEntry::animationName() const { return animation_->name; }

bool TrackEntry::isEmptyAnimation() const { return animation_ == &EmptyAnimation(); }

// With a 1 second loop, track time 2.5 gives 0.5 and exactly 2 gives 0; without looping both give
// 1.
float TrackEntry::animationTime() const {
    float t = std::max(trackTime_, 0.0f);
    float d = animation_->duration;
    if (loop_ && d > 0.0f) return std::fmod(t, d);
    return std::min(t, d);
}

// --- Setting and queueing ---

AnimationState::AnimationState(std::shared_ptr<const SkeletonData> data) : data_(std::move(data)) {
    assert(data_ && "AnimationState: needs skeleton data");
}

AnimationState::~AnimationState() { Shutdown(); }

bool AnimationState::CheckTrack(int track, std::string_view action) const {
    if (shutDown_) return false;
    if (track >= 0 && track < kMaxTracks) return true;
    log::Error("anim", "Skeleton \"{}\": {} on track {} refused (tracks are 0..{})", data_->name,
               action, track, kMaxTracks - 1);
    return false;
}

const Animation* AnimationState::FindOrLog(int track, std::string_view name) const {
    const Animation* animation = data_->FindAnimation(name);
    if (!animation)
        log::Error(
            "anim",
            "Skeleton \"{}\" has no animation \"{}\" (animations: {}); track {} is unchanged",
            data_->name, name, data_->AnimationList(), track);
    return animation;
}

// The fade length is looked up once, here, against the entry expected to come before; without one
// it stays 0 until a caller sets it.
TrackEntryPtr AnimationState::NewEntry(int track, const Animation& animation, bool loop,
                                       const TrackEntry* previous) {
    auto entry = MakePooledShared<TrackEntry>();
    entry->data_ = data_;
    entry->animation_ = &animation;
    entry->track_ = track;
    entry->loop_ = loop;
    if (previous) entry->mixDuration_ = GetMix(previous->animationName(), animation.name);
    return entry;
}

TrackEntryPtr AnimationState::SetAnimation(int track, std::string_view name, bool loop) {
    if (!CheckTrack(track, "SetAnimation")) return nullptr;
    const Animation* animation = FindOrLog(track, name);
    if (!animation) return nullptr;
    TrackEntryPtr entry = NewEntry(track, *animation, loop, GetCurrent(track).get());
    SetCurrent(track, entry);
    return entry;
}

TrackEntryPtr AnimationState::SetEmptyAnimation(int track, float mixDuration) {
    if (!CheckTrack(track, "SetEmptyAnimation")) return nullptr;
    TrackEntryPtr entry = NewEntry(track, EmptyAnimation(), false, nullptr);
    entry->SetMixDuration(mixDuration);
    SetCurrent(track, entry);
    return entry;
}

TrackEntryPtr AnimationState::AddAnimation(int track, std::string_view name, bool loop,
                                           float delay) {
    if (!CheckTrack(track, "AddAnimation")) return nullptr;
    const Animation* animation = FindOrLog(track, name);
    if (!animation) return nullptr;
    // The mix pair is chosen against the last queued entry, since that one, not the current entry,
    // will be playing at the handover.
    TrackEntryPtr last = GetCurrent(track);
    while (last && last->next_) last = last->next_;
    return Queue(track, NewEntry(track, *animation, loop, last.get()), delay);
}

TrackEntryPtr AnimationState::AddEmptyAnimation(int track, float mixDuration, float delay) {
    if (!CheckTrack(track, "AddEmptyAnimation")) return nullptr;
    TrackEntryPtr entry = NewEntry(track, EmptyAnimation(), false, nullptr);
    entry->SetMixDuration(mixDuration);
    return Queue(track, std::move(entry), delay);
}

TrackEntryPtr AnimationState::Queue(int track, TrackEntryPtr entry, float delay) {
    entry->delay_ = delay;
    TrackEntryPtr current = GetCurrent(track);
    if (!current) {
        // Nothing plays: the entry becomes current and waits out its delay.
        entry->trackTime_ = -std::max(delay, 0.0f);
        // A delay of 0.5 starts the clock at -0.5; a negative delay counts as 0 here, there being
        // no earlier entry to overlap.
        SetCurrent(track, entry);
        return entry;
    }
    TrackEntryPtr last = current;
    while (last->next_) last = last->next_;
    last->next_ = entry;
    // Later entries in the queue are planned by SetCurrent when their predecessor takes over,
    // because the plan needs its track time.
    if (last == current) PlanStart(*current, *entry);
    return entry;
}

// Sets the start in the previous entry's track time. With a 1 second loop at 2.3, the loop in
// progress ends at 3, so a delay of -0.25 gives 2.75. A time within the tolerance below 2 already
// counts as the loop ending at 3.
void AnimationState::PlanStart(TrackEntry& previous, TrackEntry& next) const {
    float duration = previous.animation_->duration;
    float now = std::max(previous.trackTime_, 0.0f);
    float end = duration;
    if (previous.loop_) {
        end =
            duration > 0.0f ? (std::floor((now + kTimeEpsilon) / duration) + 1.0f) * duration : now;
    }
    // Never earlier than now: a finished entry hands over at once, not in the past.
    next.startAt_ = std::max(end + next.delay_, now);
}

void AnimationState::SetCurrent(int track, TrackEntryPtr entry) {
    if (static_cast<int>(tracks_.size()) <= track) tracks_.resize(track + 1);
    TrackEntryPtr old = std::move(tracks_[track]);
    tracks_[track] = entry;
    if (old) {
        // Drops the replaced entry's queue. At a handover `entry` was that next_; the parameter
        // keeps it alive, with the queue behind it.
        old->next_.reset();
        End(old);
        // An entry that was never shown is not faded from; what it faded from is.
        entry->mixingFrom_ = old->fresh_ ? old->mixingFrom_ : old;
        // Cuts the link at the eighth step back, so at most seven fading entries stay behind the
        // current one, which bounds the recursion in ApplyEntry.
        int depth = 0;
        for (TrackEntry* e = entry.get(); e->mixingFrom_; e = e->mixingFrom_.get())
            if (++depth >= kMaxMixChain) {
                e->mixingFrom_.reset();
                break;
            }
    }
    queue_.push_back({Kind::Start, entry, nullptr});
    if (entry->next_) PlanStart(*entry, *entry->next_);
}

void AnimationState::End(const TrackEntryPtr& entry) {
    if (entry->ended_) return;
    entry->ended_ = true;
    queue_.push_back({Kind::End, entry, nullptr});
}

// Leaves an empty slot, so other tracks keep their indices. Fade sources are dropped too, so the
// track adds nothing to the next pose.
void AnimationState::ClearTrack(int track) {
    if (shutDown_ || track < 0 || track >= static_cast<int>(tracks_.size()) || !tracks_[track])
        return;
    TrackEntryPtr old = std::move(tracks_[track]);
    old->next_.reset();
    old->mixingFrom_.reset();
    End(old);
}

void AnimationState::ClearTracks() {
    for (int i = 0; i < static_cast<int>(tracks_.size()); ++i) ClearTrack(i);
}

TrackEntryPtr AnimationState::GetCurrent(int track) const {
    if (track < 0 || track >= static_cast<int>(tracks_.size())) return nullptr;
    return tracks_[track];
}

// --- Mix durations ---

void AnimationState::SetDefaultMix(float seconds) {
    hasDefaultMix_ = true;
    defaultMix_ = std::max(seconds, 0.0f);
}

void AnimationState::SetMix(std::string_view from, std::string_view to, float seconds) {
    seconds = std::max(seconds, 0.0f);
    for (MixPair& pair : mixes_)
        if (pair.from == from && pair.to == to) {
            pair.duration = seconds;
            return;
        }
    mixes_.push_back({std::string(from), std::string(to), seconds});
}

float AnimationState::GetMix(std::string_view from, std::string_view to) const {
    for (const MixPair& pair : mixes_)
        if (pair.from == from && pair.to == to) return pair.duration;
    for (const MixPair& pair : data_->mixes)
        if (pair.from == from && pair.to == to) return pair.duration;
    return hasDefaultMix_ ? defaultMix_ : data_->defaultMix;
}

// --- Time ---

void AnimationState::AdvanceMixingFrom(TrackEntry& to, float delta) {
    // Keeps entries that are fading out moving, each by its own time scale, and queues no
    // notifications for them. The caller advances the fade time of `to` itself.
    TrackEntry* from = to.mixingFrom_.get();
    if (!from) return;
    AdvanceMixingFrom(*from, delta);
    float step = delta * from->timeScale_;
    from->trackTime_ += step;
    if (from->mixingFrom_) from->mixTime_ += step;
}

void AnimationState::Update(float delta) {
    if (shutDown_) return;
    delta = std::max(delta, 0.0f) * timeScale_;
    for (int track = 0; track < static_cast<int>(tracks_.size()); ++track) {
        TrackEntryPtr entry = tracks_[track];
        if (!entry) continue;
        // A fresh entry and its fade hold still for this Update, while the entries it fades from
        // move on by the full delta.
        float step = entry->fresh_ ? 0.0f : delta * entry->timeScale_;
        entry->fresh_ = false;
        AdvanceMixingFrom(*entry, delta);
        entry->trackTime_ += step;
        if (entry->mixingFrom_) entry->mixTime_ += step;
        // Hand over to queued entries whose time has come; one large step may pass several.
        while (TrackEntryPtr next = entry->next_) {
            if (entry->trackTime_ + kTimeEpsilon < next->startAt_) break;
            float leftover = std::max(entry->trackTime_ - next->startAt_, 0.0f);
            // Reports the old entry only up to the handover, and before SetCurrent, so its
            // Complete precedes its End. With startAt_ 1.0 and track time 1.05, an event at 1.03
            // stays silent and the next entry begins at 0.05.
            QueueNotifications(entry, next->startAt_);
            next->trackTime_ = leftover;
            next->mixTime_ = leftover;
            // Its time already holds the leftover, so the next Update must move it rather than
            // hold it as freshly set.
            next->fresh_ = false;
            SetCurrent(track, next);
            entry = next;
        }
        QueueNotifications(entry, entry->trackTime_);
        // A finished fade drops the entry it came from and the whole chain behind that; with a
        // duration of 0 this happens in the first Update.
        for (TrackEntry* e = entry.get(); e->mixingFrom_; e = e->mixingFrom_.get())
            if (e->mixTime_ >= e->mixDuration_) {
                e->mixingFrom_.reset();
                break;
            }
    }
    // Runs after the loop, so handlers find all tracks advanced and cannot disturb the walk over
    // tracks_.
    Drain();
}

// Queues what lies between the last reported track time and `upTo`; the first call includes time
// 0. An event at 1.0 fires when upTo is 0.999995, and the next step, which looks past 1.000005,
// does not repeat it.
void AnimationState::QueueNotifications(const TrackEntryPtr& entry, float upTo) {
    TrackEntry& e = *entry;
    if (upTo < 0.0f) return;  // still waiting out its delay
    bool first = !e.dispatchStarted_;
    float lo = e.dispatchedTo_;
    if (!first && upTo <= lo) return;
    e.dispatchStarted_ = true;
    e.dispatchedTo_ = upTo;
    // (lo, upTo], shifted by the tolerance so each time falls in exactly one step.
    auto passed = [&](float t) {
        return (first || t > lo + kTimeEpsilon) && t <= upTo + kTimeEpsilon;
    };
    auto complete = [&] {
        ++e.completedLoops_;
        queue_.push_back({Kind::Complete, entry, nullptr});
    };
    const Animation& a = *e.animation_;
    float d = a.duration;
    if (!e.loop_ || d <= 0.0f) {
        for (const AnimationEvent& event : a.events)
            if (passed(event.time)) queue_.push_back({Kind::Event, entry, &event});
        // A looping empty-length animation completes on every step; others once.
        if ((e.loop_ || e.completedLoops_ == 0) && upTo + kTimeEpsilon >= d) complete();
        return;
    }
    // With a 1 second loop, a step from 0.9 to 2.3 visits loops 0 to 2: loop 0 completes at 1,
    // loop 1 at 2, and loop 2 gives its events up to 2.3.
    long long firstLoop = first ? 0 : static_cast<long long>(std::floor((lo + kTimeEpsilon) / d));
    long long lastLoop = static_cast<long long>(std::floor((upTo + kTimeEpsilon) / d));
    firstLoop = std::max(firstLoop, lastLoop - kMaxLoopsPerUpdate);
    for (long long loop = firstLoop; loop <= lastLoop; ++loop) {
        float start = static_cast<float>(static_cast<double>(loop) * d);
        // Events come before their loop's Complete, even one placed at the very end; those at time
        // 0 of the next loop follow it.
        for (const AnimationEvent& event : a.events)
            if (passed(start + event.time)) queue_.push_back({Kind::Event, entry, &event});
        if (passed(start + d)) complete();
    }
}

// --- Posing ---

void AnimationState::Apply(Skeleton& skeleton) {
    if (shutDown_) return;
    assert(&skeleton.data() == data_.get() && "AnimationState::Apply: skeleton of other data");
    for (const TrackEntryPtr& entry : tracks_) {
        if (!entry) continue;
        // Taken anew for each track, so a higher track blends over the result of lower ones, while
        // entries fading within one track share the same base.
        base_.Capture(skeleton);
        ApplyEntry(*entry, entry->alpha_, 1.0f, skeleton);
    }
}

// At 0.1 of a 0.4 second fade, mix is 0.25: the new entry gets a quarter of `weight` and the old
// one three quarters, which it splits again if it is fading itself. `share` splits the same way
// but leaves out the track's alpha, so a faint track can still switch attachments. The older side
// goes first, so at an even split the newer attachment stands.
void AnimationState::ApplyEntry(const TrackEntry& entry, float weight, float share,
                                Skeleton& skeleton) {
    float mix = 1.0f;
    if (entry.mixingFrom_) {
        mix = entry.mixDuration_ > 0.0f
                  ? std::clamp(entry.mixTime_ / entry.mixDuration_, 0.0f, 1.0f)
                  : 1.0f;
        ApplyEntry(*entry.mixingFrom_, weight * (1.0f - mix), share * (1.0f - mix), skeleton);
    }
    if (entry.trackTime_ < 0.0f) return;
    // Attachments switch with whichever side holds at least half of the fade.
    ApplyAnimation(*entry.animation_, entry.animationTime(), weight * mix, share * mix >= 0.5f,
                   base_, skeleton);
}

// --- Listeners and dispatch ---

AnimationState::ListenerId AnimationState::AddListener(Listener listener) {
    if (shutDown_) return 0;
    listener.id = nextListenerId_++;
    // Records that an owner was given, because a destroyed owner and a missing one both read as
    // null later.
    listener.owned = listener.owner.token() != nullptr;
    listeners_.push_back(MakePooledShared<Listener>(std::move(listener)));
    return listeners_.back()->id;
}

AnimationState::ListenerId AnimationState::AddStartListener(EntryHandler handler,
                                                            Ref<Object> owner) {
    return AddListener({0, Kind::Start, std::move(handler), {}, std::move(owner)});
}

AnimationState::ListenerId AnimationState::AddCompleteListener(EntryHandler handler,
                                                               Ref<Object> owner) {
    return AddListener({0, Kind::Complete, std::move(handler), {}, std::move(owner)});
}

AnimationState::ListenerId AnimationState::AddEndListener(EntryHandler handler, Ref<Object> owner) {
    return AddListener({0, Kind::End, std::move(handler), {}, std::move(owner)});
}

AnimationState::ListenerId AnimationState::AddEventListener(EventHandler handler,
                                                            Ref<Object> owner) {
    return AddListener({0, Kind::Event, {}, std::move(handler), std::move(owner)});
}

void AnimationState::RemoveListener(ListenerId id) {
    for (const auto& l : listeners_)
        if (l->id == id) l->removed = true;
    if (dispatchDepth_ == 0) SweepListeners();
}

size_t AnimationState::listenerCount() const {
    return static_cast<size_t>(
        std::count_if(listeners_.begin(), listeners_.end(),
                      [](const auto& l) { return !l->removed && !(l->owned && !l->owner); }));
}

void AnimationState::SweepListeners() {
    std::erase_if(listeners_, [](const auto& l) { return l->removed || (l->owned && !l->owner); });
}

// May run inside a handler: the loops in Drain and Dispatch test shutDown_ before each step, and
// local copies hold the notification and listener in use while the lists are emptied.
void AnimationState::Shutdown() {
    shutDown_ = true;
    tracks_.clear();
    queue_.clear();
    listeners_.clear();
}

void AnimationState::Drain() {
    if (dispatchDepth_ > 0) return;  // a handler changed the state: the running drain picks it up
    // Most frames notify nothing. Listeners of destroyed owners are never
    // called; they are swept at the next drain that has work.
    if (queue_.empty()) return;
    ++dispatchDepth_;
    // Handlers may append while this runs: walk by index, keep the memory.
    for (size_t i = 0; i < queue_.size() && !shutDown_; ++i) {
        // Moved out because a handler may append to queue_ and reallocate it while this
        // notification is still in use.
        Notification n = std::move(queue_[i]);
        Dispatch(n);
    }
    queue_.clear();
    --dispatchDepth_;
    if (!shutDown_) SweepListeners();
}

void AnimationState::Dispatch(Notification& n) {
    TrackEntry& entry = *n.entry;
    if (entry.endDispatched_) return;
    if (n.kind == Kind::End) entry.endDispatched_ = true;
    // Copies: a handler may replace or clear itself while it runs.
    switch (n.kind) {
        case Kind::Start:
            if (auto fn = entry.onStart) fn(entry);
            break;
        case Kind::Complete:
            if (auto fn = entry.onComplete) fn(entry);
            break;
        case Kind::End:
            if (auto fn = entry.onEnd) fn(entry);
            break;
        case Kind::Event:
            if (auto fn = entry.onEvent) fn(entry, *n.event);
            break;
    }
    // Listeners added by these handlers wait for the next notification.
    const size_t count = listeners_.size();
    // The size is tested again because Shutdown empties the list; removals during a dispatch only
    // mark, so indices do not shift.
    for (size_t i = 0; i < count && i < listeners_.size() && !shutDown_; ++i) {
        std::shared_ptr<Listener> l = listeners_[i];
        if (l->removed || l->kind != n.kind) continue;
        if (l->owned && !l->owner) {
            l->removed = true;
            continue;
        }
        if (n.kind == Kind::Event)
            l->onEvent(entry, *n.event);
        else
            l->onEntry(entry);
    }
}

// An empty animation is passed over, yet still gives false while it fades or has an entry queued.
// A non-looping entry gives false even after its end, as does having no entries.
bool AnimationState::IsAmbient() const {
    bool animating = false;
    for (const TrackEntryPtr& entry : tracks_) {
        if (!entry) continue;
        if (entry->next_ || entry->mixingFrom_ || entry->trackTime_ < 0.0f) return false;
        if (entry->isEmptyAnimation()) continue;
        if (!entry->loop_) return false;
        animating = true;
    }
    return animating;
}

bool AnimationState::IsAnimating() const {
    for (const TrackEntryPtr& entry : tracks_)
        if (entry && !entry->isEmptyAnimation()) return true;
    return false;
}

}  // namespace engine
