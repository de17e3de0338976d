#include "app/playtest/shortcut_fan.h"

#include <fmt/format.h>

#include <cmath>
#include <set>
#include <utility>

#include "app/playtest/level_facts.h"
#include "app/stroke_player.h"
#include "app/verify_settings.h"
#include "engine/core/game_object.h"
#include "engine/render/camera.h"

namespace playtest {
namespace {

/// A shipped camera's width over height: the 9:16 display it is authored for.
constexpr float kReferenceAspect = 9.0f / 16.0f;
/// Strokes shorter than this do not run the character (the game drops them).
constexpr float kShortestRun = 0.5f;

}  // namespace

std::vector<FanDisplay> FanDisplays(const PlaytestRules& rules) {
    std::vector<FanDisplay> out;
    const engine::Camera* camera = engine::Camera::main();
    if (!camera) return out;
    const engine::Vec2 centre = camera->transform().position().xy();
    // The verifier's display is 9:16, so the camera's size is the authored one.
    const float size = camera->orthographicSize();
    for (const DisplayShape& shape : rules.fanDisplays)
        out.push_back({shape.Name(), DisplayView(centre, size, kReferenceAspect, shape.aspect())});
    return out;
}

ShortcutResult RunShortcuts(LevelPlayer& player, const LevelFacts& facts,
                            const VerifySettings& settings, bool timed) {
    const PlaytestRules& rules = settings.rules;
    ShortcutResult result;
    const std::vector<float> holds =
        timed && !rules.lazyHolds.empty() ? rules.lazyHolds : std::vector<float>{0.0f};
    float hold = 0.0f;
    auto attempt = [&](const std::vector<engine::Vec2>& route, float limit) {
        Gesture g;
        g.finger = FingerPositions(route, rules.fingerSpeed, player.frameSeconds());
        g.delay = rules.readingDelay;
        g.hold = hold;
        g.limit = limit;
        ++result.tried;
        return player.Load(facts.level) ? player.Play(g) : Attempt{};
    };
    auto won = [&](const Attempt& a, std::string how) {
        if (a.outcome != Outcome::Win || !result.winner.empty()) return false;
        if (hold > 0.0f) how += fmt::format(", let go after {:g} s", hold);
        result.winner = std::move(how);
        result.winnerInk = a.pathLength;
        return true;
    };
    const engine::Vec2 from = facts.start;
    const float budget = facts.inkBudget;

    // A straight stroke at the goal, as far as the ink goes.
    if (facts.hasGoal) {
        const std::vector<engine::Vec2> straight = StraightStroke(from, facts.goal, budget);
        for (float h : holds) {
            hold = h;
            if (straight.size() >= 2 && result.winner.empty() && !player.StopRequested())
                won(attempt({straight.front(), straight.back()}, settings.timeLimit),
                    "straight at the goal");
        }
    }
    // A tap at the character draws nothing, and must not win either.
    hold = 0.0f;
    if (!player.StopRequested()) won(attempt({from, from}, 2.0f), "tap");

    // Drops: a stroke sideways, level with the start (the pen stops at walls),
    // or a short one up where that would be too short; every fall must be decided.
    for (float h : holds) {
        hold = h;
        for (float x = -settings.dropReach;
             x <= settings.dropReach + 1e-3f && !player.StopRequested();
             x += settings.dropSpacing) {
            engine::Vec2 to{x, from.y};
            if (engine::Vec2::Distance(from, to) < 0.6f) to = {x, from.y + 0.6f};
            const std::vector<engine::Vec2> line = StraightStroke(from, to, budget);
            if (line.size() < 2) continue;
            const Attempt a = attempt({line.front(), line.back()}, settings.timeLimit);
            won(a, fmt::format("drop at x {:.1f}", x));
            if (a.outcome == Outcome::Undecided && result.undecidedDrop.empty() &&
                !player.StopRequested())
                result.undecidedDrop =
                    fmt::format("a fall from x {:.1f}{} stays undecided", x,
                                hold > 0.0f ? fmt::format(" let go after {:g} s", hold) : "");
        }
    }

    // The fan, widest strokes first within each angle; strokes that end where
    // an earlier one did are the same stroke.
    std::set<std::pair<int, int>> ends;
    size_t played = 0;
    for (const FanDisplay& display : FanDisplays(rules)) {
        for (float degrees = 0.0f; degrees < 360.0f - 1e-3f && result.winner.empty();
             degrees += rules.fanStepDegrees) {
            for (float share : rules.fanInkShares) {
                if (player.StopRequested() || !result.winner.empty()) break;
                const engine::Vec2 end =
                    ClippedStrokeEnd(from, degrees, share * budget, display.view);
                if (engine::Vec2::Distance(from, end) < kShortestRun) continue;
                if (!ends.insert({static_cast<int>(std::lround(end.x * 20.0f)),
                                  static_cast<int>(std::lround(end.y * 20.0f))})
                         .second)
                    continue;
                hold = holds[played++ % holds.size()];
                won(attempt({from, end}, settings.timeLimit),
                    fmt::format("fan {:g}° to {:.1f} ink on {}", degrees,
                                engine::Vec2::Distance(from, end), display.name));
            }
        }
    }
    return result;
}

}  // namespace playtest
