// The level-play scene with a fixture level on stage, and helpers to place
// hazards under it from template JSON (their fields are template fields) and
// to run the clock. Times are measured from the frame the hazards start.
#pragma once

#include <string>
#include <string_view>

#include "engine/anim/skeleton_component.h"
#include "engine/core/game_object.h"
#include "engine/resources/resources.h"
#include "game/hazards/hazards_types.h"
#include "tests/game/level_play/level_play_fixture.h"

namespace hazardstest {

using levelplaytest::kFrame;

class HazardsTest : public levelplaytest::LevelPlayTest {
protected:
    void SetUp() override {
        LevelPlayTest::SetUp();
        ASSERT_TRUE(Load(11));
    }

    /// Instantiates `json` under the level object; it wakes now and starts next frame.
    engine::GameObject* Place(std::string_view json, std::string_view name = "Hazard") {
        engine::GameObject* object =
            engine::Resources::InstantiateFromJson(json, name, &level()->transform());
        EXPECT_NE(object, nullptr) << json;
        return object;
    }

    /// Runs frames until `seconds` of game time have passed since the call.
    void RunFor(float seconds) {
        const double until = engine.time().time + seconds - 1e-4;
        while (engine.time().time < until) engine.Frame();
    }

    /// Game time now.
    double Now() const { return engine.time().time; }

    /// Name of the animation on track 0 of the skeleton on `object`, or "".
    static std::string Playing(const engine::GameObject* object) {
        auto* anim = object ? object->GetComponent<engine::SkeletonAnimation>() : nullptr;
        auto entry = anim ? anim->state().GetCurrent(0) : nullptr;
        return entry ? entry->animationName() : "";
    }
};

}  // namespace hazardstest
