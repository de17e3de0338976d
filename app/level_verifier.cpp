/*
 * Loads levels, plays them through a LevelPlayer and gathers what it finds into one LevelReport
 * per level. Run walks the level numbers and calls Check, which does the full set of playtests for
 * levels in the chosen range and reads only the facts of the others. FinishRun then compares and
 * judges the collected reports, since some rules need every level's facts at once. Check relies on
 * the hint route that GameWatch captures while a level loads, so the load has to come before the
 * facts are read.
 */
#include "app/level_verifier.h"

#include <fmt/format.h>

#include <algorithm>

#include "app/game_watch.h"
#include "app/playtest/finger.h"
#include "app/playtest/level_facts.h"
#include "app/playtest/release_sweep.h"
#include "app/playtest/shortcut_fan.h"
#include "app/stroke_player.h"
#include "engine/core/game_object.h"
#include "engine/render/camera.h"
#include "engine/resources/resource_paths.h"
#include "engine/resources/resources.h"
#include "game/level_play/game_controller.h"
#include "game/level_play/level.h"
#include "game/level_play/pen.h"
#include "game/ui/game_play.h"
#include "game/ui/ui_controller.h"

bool StartLevelOnStage(int level) {
    GameController* game = GameController::instance.get();
    // A level being edited and not saved yet is in the template cache only.
    if (!game || !engine::Resources::Exists("Levels/Level_" + std::to_string(level))) return false;
    UIController* ui = UIController::instance.get();
    // The gameplay screen is opened only when it is not already the current one, so loading level
    // after level does not reopen it.
    if (ui && ui->gamePlay && ui->currentUI.get() != static_cast<BaseUI*>(ui->gamePlay.get()))
        ui->gamePlay->OnOpen();
    game->LoadLevel(level);
    return static_cast<bool>(game->currentLevel.get());
}

// Counting stops at the first gap: with levels 1, 2 and 4 present the result is 2.
int LastLevelNumber() {
    int n = 0;
    while (engine::ResourcePaths::Resolve("Levels/Level_" + std::to_string(n + 1), ".json")) ++n;
    return n;
}

// A stopped run never passes, even if all its finished checks did. Broken range rules count only
// for ranges marked whole.
bool VerifyRun::Passed() const {
    if (stopped) return false;
    for (const LevelReport& r : checked)
        if (!r.passed) return false;
    for (const playtest::RangeReport& r : ranges)
        if (r.whole && !r.broken.empty()) return false;
    return true;
}

// The order matters: routes are compared before the levels are judged, the ranges are judged from
// those results, and the copy into `checked` comes last so that it holds the judged reports.
void FinishRun(VerifyRun& run, const VerifySettings& settings, int from, int to) {
    playtest::CompareRoutes(run.all, settings);
    for (LevelReport& r : run.all) JudgeLevel(r, settings);
    run.ranges = playtest::JudgeRanges(run.all, settings);
    run.checked.clear();
    for (const LevelReport& r : run.all)
        if (r.level >= from && r.level <= to) run.checked.push_back(r);
}

LevelVerifier::LevelVerifier(engine::Engine& engine, GameWatch& watch, StrokePlayer& strokes)
    : watch_(watch), strokes_(strokes), player_(engine, strokes) {}

LevelVerifier::~LevelVerifier() = default;

// Returns early with `fault` set when a step makes the later ones pointless, so fields that those
// later steps fill keep their defaults.
LevelReport LevelVerifier::Check(int number, const VerifySettings& settings, bool factsOnly) {
    using namespace playtest;
    LevelReport report;
    report.level = number;
    report.factsOnly = factsOnly;
    report.pending = settings.Pending(number);
    report.shortcutExempt = settings.ShortcutExempt(number);
    report.facts.level = number;
    if (!player_.Load(number)) {
        report.fault = "missing: Levels/Level_" + std::to_string(number);
        return report;
    }
    GameController& game = *GameController::instance;
    Level& firstStart = *game.currentLevel;
    // The 9:16 display the levels are made for.
    const engine::Camera* camera = engine::Camera::main();
    // Without a camera the fallback is a view 10.8 wide and 19.2 high around the origin, which is
    // also 9:16.
    const ViewRect display =
        camera ? DisplayView(camera->transform().position().xy(), camera->orthographicSize(),
                             9.0f / 16.0f, 9.0f / 16.0f)
               : ViewRect{{-5.4f, -9.6f}, {5.4f, 9.6f}};
    report.facts = ReadLevelFacts(number, firstStart, watch_.hintRoute(),
                                  Pen::OfScene()->InkBudget(), display);
    if (factsOnly) return report;
    const ViewRect free = BetweenScreenBands(camera ? camera->transform().position().y : 0.0f,
                                             firstStart.cameraOffset.y, firstStart.cameraZoom,
                                             settings.bands.top, settings.bands.bottom);
    LookAtStart(firstStart, display, free, report);
    // The other skins hang the character the same way but carry items of
    // their own shapes: each is looked at on a fresh start of the level, and
    // the level is loaded afresh with the skin in use for the playtests.
    const std::shared_ptr<const engine::Template> inUse = game.currentSwingObject;
    bool swapped = false;
    for (const std::string& path : settings.skins) {
        std::string error;
        std::shared_ptr<const engine::Template> skin = engine::Resources::Load(path, error);
        if (!skin) {
            report.fault = "skin " + path + ": " + error;
            break;
        }
        // Skins are told apart by the name of their root object; the one in use was already looked
        // at above.
        if (inUse && skin->root().name == inUse->root().name) continue;
        game.currentSwingObject = skin;
        swapped = true;
        if (!player_.Load(number)) break;
        LookAtStart(*game.currentLevel, display, free, report);
    }
    // Put back on every way out of the loop, including both breaks, and before the reload below,
    // so that the playtests run with the skin in use.
    game.currentSwingObject = inUse;
    // An unswapped level is still the one first loaded and needs no reload. An earlier skin fault
    // is kept rather than overwritten.
    if (swapped && !player_.Load(number) && report.fault.empty())
        report.fault = "missing: Levels/Level_" + std::to_string(number);
    if (!report.fault.empty()) return report;
    // Fetched again because the loads for the other skins may have replaced the level that
    // `firstStart` refers to.
    Level& level = *game.currentLevel;

    // Left alone, nothing may decide the level; meanwhile see what moves by
    // itself and what of it leaves the display.
    {
        MotionWatch motion(level);
        DisplayWatch shown(level, display);  // sampled at the start already
        int frame = 0;
        // No finger points are set, so nothing is drawn and the attempt just runs for
        // `idleSeconds`.
        Gesture alone;
        alone.limit = settings.idleSeconds;
        const Attempt idle = player_.Play(alone, [&] {
            motion.Sample();
            // Movement is sampled on every callback, but the display only on every 30th: 30, 60,
            // 90 and so on.
            if (++frame % 30 == 0) shown.Sample();
        });
        // Winning by itself is as much a fault as losing.
        if (idle.outcome != Outcome::Undecided) {
            report.fault = fmt::format("decided by itself after {:.2f} s", idle.decisionTime);
            return report;
        }
        report.movingParts = motion.moved();
        for (const auto& [name, out] : shown.offenders())
            report.offDisplay[name] = std::max(report.offDisplay[name], out);
    }
    report.timed = !report.facts.clockParts.empty() || !report.movingParts.empty();
    // A route of one point is just the character's position, from a hint line without points, and
    // gives the finger nothing to draw.
    if (report.facts.route.size() < 2) {
        report.fault = "no hint line";
        return report;
    }

    // A level waiting for its remake keeps the old check: the hint drawn at once wins.
    if (report.pending && player_.Load(number)) {
        Gesture quick;
        quick.finger = report.facts.route;
        quick.limit = settings.timeLimit;
        const Attempt a = player_.Play(quick);
        // `quickHint` is written only when the quick hint does not win.
        if (a.outcome != Outcome::Win)
            report.quickHint = a.outcome == Outcome::Lose ? "hint loses" : "hint undecided";
    }
    report.sweep =
        RunReleaseSweep(player_, number, report.facts.route, settings.rules, settings.timeLimit);
    report.shortcut = RunShortcuts(player_, report.facts, settings, report.timed);
    return report;
}

// Results are merged by maximum, so calling this once per skin keeps the worst figure for each
// name: 0.2 with one skin and 0.5 with another leaves 0.5.
void LevelVerifier::LookAtStart(Level& level, const playtest::ViewRect& display,
                                const playtest::ViewRect& free, LevelReport& report) {
    using namespace playtest;
    DisplayWatch shown(level, display);
    shown.Sample();
    for (const auto& [name, out] : shown.offenders())
        report.offDisplay[name] = std::max(report.offDisplay[name], out);
    // What the player must see whole: the character with its swing item, and the goal.
    std::vector<const engine::GameObject*> seen;
    if (level.rootObject) seen.push_back(level.rootObject.get());
    if (level.focusWin) seen.push_back(level.focusWin.get());
    // This watch is limited to the objects in `seen` and to the area between the bands, while the
    // one above covers the level against the whole display.
    DisplayWatch clear(level, free, std::move(seen));
    clear.Sample();
    for (const auto& [name, in] : clear.offenders())
        report.underBands[name] = std::max(report.underBands[name], in);
}

std::vector<LevelReport> LevelVerifier::Run(const VerifySettings& settings) {
    run_ = VerifyRun{};
    player_.SetStopRequest(settings.stopRequested);
    const int last = LastLevelNumber();
    // A `to` of zero or less means up to the last level.
    const int to = settings.to > 0 ? settings.to : last;
    // Every level's facts, for the comparisons; the range's levels checked.
    // A wider counter, so a range ending at INT_MAX still ends.
    const long long end = std::max<long long>(to, last);
    for (long long n = 1; n <= end && !player_.StopRequested(); ++n) {
        // With 10 levels and a range of 3 to 5, levels 3 to 5 are checked in full, while 1, 2 and
        // 6 to 10 give their facts only.
        const bool checked = n >= settings.from && n <= to;
        // Matters when the range starts past the last level: with 10 levels and a range of 20 to
        // 25, numbers 11 to 19 are skipped, while 20 to 25 are still checked and reported as
        // missing if they do not load.
        if (!checked && n > last) continue;
        LevelReport report = Check(static_cast<int>(n), settings, !checked);
        if (player_.StopRequested()) break;  // an interrupted check proves nothing
        run_.all.push_back(std::move(report));
    }
    run_.stopped = player_.StopRequested();
    if (GameController::instance) GameController::instance->DestroyLevel();
    // Runs after a stop too, so the reports gathered so far are still judged and returned.
    FinishRun(run_, settings, settings.from, to);
    return run_.checked;
}
