// The game's completion step: no arguments, no result. Every Callback
// argument may be empty, and is then skipped.
#pragma once

#include <vector>

#include "engine/core/inline_function.h"

/// A completion step without arguments or result; may be empty.
using Callback = engine::InlineFunction<void()>;

/// An event without arguments: listeners bound by the scene's code run in
/// the order they were added each time it is raised.
class CallbackEvent {
public:
    /// Adds a listener; an empty one is ignored.
    void AddListener(Callback listener) {
        if (listener) listeners_.push_back(std::move(listener));
    }
    /// Removes every listener.
    void RemoveAllListeners() { listeners_.clear(); }
    /// Number of listeners bound.
    size_t listenerCount() const { return listeners_.size(); }
    /// Runs every listener (a copy of the list, so a listener may add or remove others).
    void Invoke() const {
        const auto listeners = listeners_;
        for (const auto& listener : listeners) listener();
    }

private:
    std::vector<Callback> listeners_;
};
