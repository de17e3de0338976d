#include "engine/platform/input.h"

#include "engine/core/engine.h"

namespace engine {

Input* Input::Get() { return CurrentSystem<Input>("Input"); }

Input& Input::Of(Engine& engine) {
    if (Input* in = engine.GetSystem<Input>()) return *in;
    return engine.AddSystem<Input>(kSystemOrder, engine);
}

void Input::QueuePress(Vec2 screen) { queue_.push_back({Kind::Press, screen}); }
void Input::QueueMove(Vec2 screen) { queue_.push_back({Kind::Move, screen}); }
void Input::QueueRelease(Vec2 screen) { queue_.push_back({Kind::Release, screen}); }

void Input::AddSource(std::unique_ptr<PointerSource> source) {
    sources_.push_back(std::move(source));
}

bool Input::AnySourcePending() const {
    for (const auto& s : sources_)
        if (s->HasPending()) return true;
    return false;
}

void Input::BeginFrame() {
    for (auto& s : sources_) s->Poll(*this, engine_);
    down_ = false;
    up_ = false;
    hadEvent_ = !queue_.empty();
    // Apply in order. A press and a release in the same frame both show, so a
    // quick tap is never lost; a second press while held is ignored (one pointer).
    for (const Event& e : queue_) {
        position_ = e.position;
        eventApplied.Emit(e.kind, e.position);
        switch (e.kind) {
            case Kind::Press:
                if (!held_) {
                    down_ = true;
                    held_ = true;
                }
                break;
            case Kind::Move:
                break;
            case Kind::Release:
                if (held_) {
                    up_ = true;
                    held_ = false;
                }
                break;
        }
    }
    queue_.clear();
}

}  // namespace engine
