// Shared fixture of the tween tests: an engine on the 1/60 s virtual clock,
// its tween manager, and a float to animate.
#pragma once

#include <gtest/gtest.h>

#include "engine/tween/tween_manager.h"
#include "tests/support/test_support.h"

namespace engine::testing {

class TweenTest : public EngineTest {
protected:
    TweenManager& tweens = TweenManager::Of(engine);
    float value = 0.0f;

    /// A linear tween of `value`.
    Tween FloatTo(float end, float duration) {
        return tweens
            .To<float>([this] { return value; }, [this](float v) { value = v; }, end, duration)
            .SetEase(Ease::Linear);
    }
};

}  // namespace engine::testing
