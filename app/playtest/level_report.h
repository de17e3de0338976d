// LevelReport: everything the verifier found out about one level, the
// rules it breaks, and its JSON form (worker processes send it back so).
#pragma once

#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "app/playtest/level_facts.h"
#include "app/playtest/release_sweep.h"
#include "app/playtest/shortcut_fan.h"

struct VerifySettings;

struct LevelReport {
    int level = 0;
    bool passed = false;
    /// "ok", or the first rule broken ("missing", "hint never wins", ...).
    std::string result;
    /// Every rule broken, with what was found.
    std::vector<std::string> broken;
    /// A fault that stopped the checks early ("missing", "no hint line", ...); empty when
    /// every check ran.
    std::string fault;
    /// Listed as pending a remake: the playtest rules are reported, not enforced.
    bool pending = false;
    /// Only the facts were read (a level outside the checked range).
    bool factsOnly = false;

    playtest::LevelFacts facts;
    /// Bodies outside the character that moved while the level was left alone.
    std::vector<std::string> movingParts;
    /// The level has timed hazards: a clock component or a part that moves by itself.
    bool timed = false;
    playtest::SweepResult sweep;
    /// Pending levels only: the hint drawn in the first frame, at one point a frame.
    std::string quickHint;
    playtest::ShortcutResult shortcut;
    bool shortcutExempt = false;
    /// Object name -> how far its picture reaches out of the 9:16 display.
    std::map<std::string, float> offDisplay;
    /// Object name -> how far the character, its swing item or the goal
    /// reaches under the screen's title or button band at the start.
    std::map<std::string, float> underBands;

    /// The nearest other level's route (0: none) and the earlier level this one copies.
    int nearestLevel = 0;
    float nearestDistance = -1.0f;
    bool nearestMirrored = false;
    int copyOf = 0;

    float inkShare() const {
        return facts.inkBudget > 0.0f ? sweep.pathLength / facts.inkBudget : 0.0f;
    }
    /// Release-window rules: every moment wins without timed hazards; with them
    /// enough moments win and no losing stretch is too long.
    bool WindowsKept(const VerifySettings& settings) const;
};

/// Sets `broken`, `result` and `passed` from what was found.
void JudgeLevel(LevelReport& report, const VerifySettings& settings);

// The JSON form, field by field (workers send reports so).
namespace engine {
inline void to_json(nlohmann::json& j, const Vec2& v) { j = {v.x, v.y}; }
inline void from_json(const nlohmann::json& j, Vec2& v) {
    v.x = j.at(0).get<float>();
    v.y = j.at(1).get<float>();
}
}  // namespace engine

namespace playtest {
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(LevelFacts, level, exists, start, hasGoal, goal,
                                                startClass, goalClass, goalLevelOrAbove, route,
                                                inkBudget, mirrored, mechanics, clockParts)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(SweepResult, moments, wins, firstRelease,
                                                longestLosingStretch, firstDecision, pathLength,
                                                firstLoss)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(ShortcutResult, tried, winner, winnerInk,
                                                undecidedDrop)
}  // namespace playtest

NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(LevelReport, level, passed, result, broken, fault,
                                                pending, factsOnly, facts, movingParts, timed,
                                                sweep, quickHint, shortcut, shortcutExempt,
                                                offDisplay, underBands, nearestLevel,
                                                nearestDistance, nearestMirrored, copyOf)
