/*
 * Runs the frame loop over the scene's components, the timed tasks and the systems, which are kept
 * sorted by order. A frame turns a real delta into scaled game time, spends it in fixed steps,
 * then runs the remaining phases once. The system list must not change while a frame walks it, so
 * additions wait in a pending list until the frame ends. Engines nest: each one remembers the
 * engine that was current before it.
 */
#include "engine/core/engine.h"

#include <algorithm>
#include <cmath>

namespace engine {
namespace {
Engine* g_current = nullptr;
}

Engine::Engine(EngineConfig config) : config_(config) {
    time_.fixedDeltaTime = config_.fixedDeltaTime;
    tasks_ = std::make_unique<TaskScheduler>(*this);
    scene_ = std::make_unique<Scene>(*this);
    previous_ = g_current;
    g_current = this;
}

Engine::~Engine() {
    // Objects go first: their OnDestroy may still use systems and tasks.
    scene_->DestroyAll();
    tasks_->Clear();
    scene_.reset();
    pendingSystems_.clear();
    // Systems are about to go one at a time, last in order first. A destructor that calls
    // GetSystem must search those left, not store a pointer that soon dangles.
    cacheSystems_ = false;
    systemCache_.clear();
    while (!systems_.empty()) systems_.pop_back();
    tasks_.reset();
    if (g_current == this) g_current = previous_;
}

Engine* Engine::Current() { return g_current; }

void Engine::InsertSystem(std::unique_ptr<System> system, int order) {
    // The new system may sort ahead of a remembered one and become the first of its type.
    systemCache_.clear();
    if (inFrame_) {
        // The phases walk systems_; inserting now would invalidate the walk.
        pendingSystems_.push_back(SystemEntry{order, std::move(system)});
        return;
    }
    // Equal orders keep the order they were added in: with 0, 10, 10 in the list, another 10 goes
    // last and a 5 goes to index 1.
    auto it = std::upper_bound(systems_.begin(), systems_.end(), order,
                               [](int o, const SystemEntry& e) { return o < e.order; });
    systems_.insert(it, SystemEntry{order, std::move(system)});
}

void Engine::MergePendingSystems() {
    // inFrame_ is already false here, so InsertSystem puts each entry straight into systems_; its
    // first phase is the next frame's BeginFrame.
    auto pending = std::move(pendingSystems_);
    pendingSystems_.clear();
    for (auto& e : pending) InsertSystem(std::move(e.system), e.order);
}

bool Engine::AnySystemBusy() const {
    return std::any_of(systems_.begin(), systems_.end(),
                       [](const SystemEntry& e) { return e.system->IsBusy(); });
}

bool Engine::AnySystemAmbient() const {
    return std::any_of(systems_.begin(), systems_.end(),
                       [](const SystemEntry& e) { return e.system->IsAmbient(); });
}

void Engine::Frame(float unscaledDelta) {
    inFrame_ = true;
    // Time.
    float dt = std::clamp(unscaledDelta, 0.0f, time_.maximumDeltaTime);
    ++time_.frameCount;
    time_.unscaledDeltaTime = dt;
    time_.deltaTime = dt * time_.timeScale;
    time_.unscaledTime += dt;
    time_.time += time_.deltaTime;
    time_.fixedDeltaTime = config_.fixedDeltaTime;

    for (auto& s : systems_) s.system->BeginFrame();

    // Fixed steps on game time; the cap keeps a slow frame from snowballing.
    fixedAccumulator_ += time_.deltaTime;
    const double fixed = config_.fixedDeltaTime;
    int steps = 0;
    float frameDelta = time_.deltaTime;
    // The tolerance absorbs float rounding. With steps of 1/60 s, a game delta of 0.05 s leaves
    // about 2e-9 s too little for the third step, which still runs; the tiny negative remainder is
    // then set to 0.
    while (fixedAccumulator_ + 1e-7 >= fixed && steps < config_.maxFixedStepsPerFrame) {
        time_.inFixedStep = true;
        // Code in a fixed step reads the step length as deltaTime; the frame's own value is put
        // back after the loop.
        time_.deltaTime = config_.fixedDeltaTime;
        scene_->RunFixedUpdate();
        for (auto& s : systems_) s.system->FixedStep(config_.fixedDeltaTime);
        fixedAccumulator_ -= fixed;
        ++steps;
    }
    // Whole steps beyond the cap are dropped and the fraction is kept: with 10.5 steps due and a
    // cap of 8, 2.5 remain and 0.5 carries over.
    if (steps == config_.maxFixedStepsPerFrame && fixedAccumulator_ >= fixed)
        fixedAccumulator_ = std::fmod(fixedAccumulator_, fixed);
    if (fixedAccumulator_ < 0) fixedAccumulator_ = 0;
    time_.inFixedStep = false;
    time_.deltaTime = frameDelta;

    scene_->RunStartPhase();
    scene_->RunUpdate();
    tasks_->Tick();
    for (auto& s : systems_) s.system->Update();
    scene_->RunLateUpdate();
    for (auto& s : systems_) s.system->LateUpdate();
    scene_->FlushDestroys();
    for (auto& s : systems_) s.system->Render();
    inFrame_ = false;
    MergePendingSystems();
}

void Engine::RunFrames(int count) {
    for (int i = 0; i < count && !quitRequested_; ++i) Frame();
}

void Engine::RunSeconds(float seconds) {
    double end = time_.time + seconds - 1e-6;
    // A paused clock (timeScale 0) would never get there: stop after the
    // frames the request takes in real time.
    int64_t maxFrames = static_cast<int64_t>(std::ceil(seconds / config_.virtualDeltaTime)) + 1;
    for (int64_t i = 0; time_.time < end && !quitRequested_; ++i) {
        // i counts from the start of the call, so 0.5 s at 1/60 s per frame stops a paused clock
        // after 31 frames.
        if (time_.timeScale <= 0.0f && i >= maxFrames) break;
        Frame();
    }
}

}  // namespace engine
