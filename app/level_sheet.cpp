/*
 * Takes a range of levels through one cycle: load the level and save a picture with the hint route
 * over it, then replay that route as a stroke and save the result. GameWatch supplies the route,
 * StrokePlayer turns it into pointer events, and a subscription to outcomeDecided ends the wait. A
 * missing level is skipped, but a picture that cannot be saved ends the run with the counts so
 * far.
 */
#include "app/level_sheet.h"

#include <fmt/format.h>

#include <cstdio>
#include <system_error>
#include <vector>

#include "app/game_watch.h"
#include "app/level_verifier.h"
#include "app/stroke_player.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/render/gradient.h"
#include "engine/render/line_renderer.h"
#include "engine/render/offscreen_renderer.h"
#include "game/events/game_events.h"
#include "game/level_play/game_controller.h"

namespace {

/// A bright dashed-looking line over the stage: the route the hint takes.
engine::GameObject* DrawRoute(engine::Engine& engine, const std::vector<engine::Vec2>& route) {
    // The caller has to destroy the returned object; an empty route gives a line without points.
    engine::GameObject* object = engine.scene().CreateObject("SheetHintLine");
    auto* line = object->AddComponent<engine::LineRenderer>();
    std::vector<engine::Vec3> points;
    points.reserve(route.size());
    for (engine::Vec2 p : route) points.push_back({p, 0.0f});
    line->SetPositions(points);
    line->SetWidth(0.12f);
    line->SetColorGradient(engine::Gradient::TwoColor(engine::Color{1.0f, 0.25f, 0.6f, 0.9f},
                                                      engine::Color{1.0f, 0.85f, 0.2f, 0.9f}));
    line->SetSortingOrder(40);
    return object;
}

}  // namespace

LevelSheetResult WriteLevelSheet(engine::Engine& engine, GameWatch& watch, StrokePlayer& strokes,
                                 engine::OffscreenRenderer& target,
                                 const std::filesystem::path& dir, int from, int to,
                                 float timeLimit) {
    LevelSheetResult result;
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (ec) {
        result.error = fmt::format("cannot create {}: {}", dir.string(), ec.message());
        return result;
    }
    bool decided = false;
    // Declared after `decided`, so it disconnects before the variable its handler writes to goes
    // away.
    engine::ScopedConnection watchOutcome(game_events::outcomeDecided.Connect(
        [&decided](const game_events::OutcomeDecided&) { decided = true; }));
    auto save = [&](int level, const char* moment) {
        const auto file = dir / fmt::format("level_{}_{}.png", level, moment);
        std::string error;
        if (!target.SavePng(file, error)) {
            result.error = error;
            return false;
        }
        ++result.written;
        return true;
    };
    for (int level = from; level <= to; ++level) {
        if (!StartLevelOnStage(level)) {
            std::fprintf(stderr, "inkway: no level %d, skipped\n", level);
            continue;
        }
        engine.Frame();  // the level starts: its swing item and hint are in place
        engine::GameObject* route = DrawRoute(engine, watch.hintRoute());
        engine.Frame();  // drawn with the route over it
        if (!save(level, "start")) return result;
        // Must be gone before play goes on, or the route would show in the second picture as well.
        engine.scene().DestroyImmediate(route);

        // The flag may still hold the outcome of the level before.
        decided = false;
        strokes.Play(watch.hintRoute());
        while (strokes.HasPending()) engine.Frame();
        // Read after the last pointer event is queued, so a long hint does not use up the time
        // limit.
        const double start = engine.time().time;
        while (!decided && engine.time().time - start < timeLimit) engine.Frame();
        if (!decided) ++result.undecided;
        if (!save(level, "decided")) return result;
    }
    return result;
}
