#include "app/level_verifier.h"

#include <fmt/format.h>

#include <chrono>
#include <ostream>

#include "app/game_watch.h"
#include "app/stroke_player.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/physics/collider_2d.h"
#include "engine/resources/json_text.h"
#include "engine/resources/resource_paths.h"
#include "engine/resources/resources.h"
#include "game/events/game_events.h"
#include "game/level_play/character_collision.h"
#include "game/level_play/game_controller.h"
#include "game/level_play/level.h"
#include "game/level_play/pen.h"
#include "game/progress/local_storage.h"
#include "game/ui/game_play.h"
#include "game/ui/ui_controller.h"

namespace {

/// The centre of the level's first win zone, or false when it has none.
bool WinZoneCentre(const Level& level, engine::Vec2& centre) {
    for (engine::Collider2D* c :
         level.gameObject()->GetComponentsInChildren<engine::Collider2D>()) {
        if (c->gameObject()->tag() == level_tags::kBoxWin) {
            centre = c->bounds().center();
            return true;
        }
    }
    return false;
}

}  // namespace

bool StartLevelOnStage(int level) {
    GameController* game = GameController::instance.get();
    // A level being edited and not saved yet is in the template cache only.
    if (!game || !engine::Resources::Exists("Levels/Level_" + std::to_string(level))) return false;
    UIController* ui = UIController::instance.get();
    if (ui && ui->gamePlay && ui->currentUI.get() != static_cast<BaseUI*>(ui->gamePlay.get()))
        ui->gamePlay->OnOpen();
    game->LoadLevel(level);
    return static_cast<bool>(game->currentLevel.get());
}

int LastLevelNumber() {
    int n = 0;
    while (engine::ResourcePaths::Resolve("Levels/Level_" + std::to_string(n + 1), ".json")) ++n;
    return n;
}

bool LoadVerifyExemptions(VerifySettings& settings, std::string& error) {
    nlohmann::json doc;
    std::string file;
    if (!engine::ReadJsonResource("Settings/verify", doc, file, error)) return false;
    const auto it = doc.is_object() ? doc.find("straightLineExempt") : doc.end();
    if (!doc.is_object() || it == doc.end() || !it->is_array()) {
        error = file + ": /straightLineExempt must be an array of level numbers";
        return false;
    }
    for (size_t i = 0; i < it->size(); ++i) {
        if (!(*it)[i].is_number_integer()) {
            error = fmt::format("{}: /straightLineExempt/{}: expected a level number, got {}", file,
                                i, engine::DescribeJson((*it)[i]));
            return false;
        }
        settings.straightLineExempt.insert((*it)[i].get<int>());
    }
    return true;
}

LevelVerifier::LevelVerifier(engine::Engine& engine, GameWatch& watch, StrokePlayer& strokes)
    : engine_(engine), watch_(watch), strokes_(strokes) {
    namespace ev = game_events;
    // A character runs (or falls) from the release of its path to the decision.
    connections_ += ev::levelLoaded.Connect([this](const ev::LevelLoaded&) {
        running_ = false;
        attempt_ = Attempt{};
    });
    connections_ += ev::pathReleased.Connect([this](const ev::PathReleased& e) {
        running_ = true;
        attempt_.pathLength = e.length;
        releasedAt_ = engine_.time().time;
    });
    connections_ += ev::outcomeDecided.Connect([this](const ev::OutcomeDecided& e) {
        running_ = false;
        attempt_.outcome = e.kind == ev::Outcome::Win ? Outcome::Win : Outcome::Lose;
        attempt_.decisionTime = engine_.time().time - releasedAt_;
        attempt_.loseType = e.loseType ? engine::EnumName(*e.loseType) : "";
    });
}

LevelVerifier::~LevelVerifier() = default;

void LevelVerifier::Frame() {
    const bool running = running_;
    const auto start = std::chrono::steady_clock::now();
    engine_.Frame();
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    ++timing_.frames;
    timing_.wallSeconds += seconds;
    timing_.gameSeconds += engine_.time().deltaTime;
    if (running) {
        ++timing_.runningFrames;
        timing_.runningWallSeconds += seconds;
    }
}

bool LevelVerifier::StopRequested() {
    if (!stopped_ && stopRequested_) stopped_ = stopRequested_();
    return stopped_;
}

bool LevelVerifier::Load(int level) {
    if (!StartLevelOnStage(level)) return false;
    Frame();  // the level starts
    return true;
}

LevelVerifier::Attempt LevelVerifier::Play(const std::vector<engine::Vec2>& stroke, float seconds) {
    attempt_ = Attempt{};
    // Without a released path the decision time counts from the start of the wait.
    releasedAt_ = engine_.time().time;
    strokes_.Play(stroke);
    while (strokes_.HasPending() && !StopRequested()) Frame();
    const double start = engine_.time().time;
    while (attempt_.outcome == Outcome::Undecided && engine_.time().time - start < seconds &&
           !StopRequested())
        Frame();
    return attempt_;
}

LevelReport LevelVerifier::Check(int number, const VerifySettings& settings) {
    LevelReport report;
    report.level = number;
    if (!Load(number)) {
        report.result = "missing: Levels/Level_" + std::to_string(number);
        return report;
    }
    GameController& game = *GameController::instance;
    const Pen& pen = *Pen::OfScene();
    report.inkBudget = pen.InkBudget();

    // Left alone, nothing may decide the level.
    const Attempt idle = Play({}, settings.idleSeconds);
    if (idle.outcome != Outcome::Undecided) {
        report.result = fmt::format("decided by itself after {:.2f} s", idle.decisionTime);
        return report;
    }

    // The hint must win.
    Load(number);
    const std::vector<engine::Vec2> hint = watch_.hintRoute();
    if (hint.size() < 2) {
        report.result = "no hint line";
        return report;
    }
    const Attempt solved = Play(hint, settings.timeLimit);
    report.pathLength = solved.pathLength;
    report.decisionTime = solved.decisionTime;
    if (solved.outcome != Outcome::Win) {
        report.result = solved.outcome == Outcome::Lose ? "hint loses" : "hint undecided";
        return report;
    }

    // A straight stroke at the goal must not win, except on teaching levels.
    report.straight = "exempt";
    if (!settings.straightLineExempt.contains(number)) {
        Load(number);
        Level& level = *game.currentLevel;
        engine::Vec2 goal;
        if (!WinZoneCentre(level, goal)) {
            report.result = "no BoxWin";
            return report;
        }
        const engine::Vec2 from = level.rootObject->transform().position().xy();
        const Attempt straight =
            Play(StraightStroke(from, goal, pen.InkBudget()), settings.timeLimit);
        report.straight = straight.outcome == Outcome::Win    ? "win"
                          : straight.outcome == Outcome::Lose ? "lose"
                                                              : "undecided";
        if (straight.outcome == Outcome::Win) {
            report.result = "a straight stroke wins";
            return report;
        }
    }
    // Every fall ends in a win zone, a hazard or a lose box: let the character
    // go at points across the stage, level with its start (the pen stops at walls).
    for (float x = -settings.dropReach; x <= settings.dropReach + 1e-3f;
         x += settings.dropSpacing) {
        Load(number);
        Level& level = *game.currentLevel;
        const engine::Vec2 from = level.rootObject->transform().position().xy();
        const engine::Vec2 to{x, from.y};
        std::vector<engine::Vec2> stroke = StraightStroke(from, to, pen.InkBudget());
        if (engine::Vec2::Distance(from, to) < 0.6f)
            stroke = StraightStroke(from, {x, from.y + 0.6f}, 1.0f);
        const Attempt drop = Play(stroke, settings.timeLimit);
        if (drop.outcome == Outcome::Undecided) {
            report.result = fmt::format("a fall from x {:.1f} stays undecided", x);
            return report;
        }
    }
    report.passed = true;
    report.result = "ok";
    return report;
}

std::vector<LevelReport> LevelVerifier::Run(const VerifySettings& settings) {
    std::vector<LevelReport> reports;
    stopRequested_ = settings.stopRequested;
    stopped_ = false;
    const int to = settings.to > 0 ? settings.to : LastLevelNumber();
    // A wider counter, so a range ending at INT_MAX still ends.
    for (long long n = settings.from; n <= to && !StopRequested(); ++n) {
        LevelReport report = Check(static_cast<int>(n), settings);
        if (StopRequested()) break;  // an interrupted check proves nothing
        reports.push_back(std::move(report));
    }
    if (GameController::instance) GameController::instance->DestroyLevel();
    return reports;
}

void PrintVerifyTable(const std::vector<LevelReport>& reports, std::ostream& out) {
    out << fmt::format("{:<6} {:<36} {:>9} {:>15}  {}\n", "level", "result", "decided",
                       "path / ink", "straight");
    int failed = 0;
    for (const LevelReport& r : reports) {
        const std::string decided =
            r.decisionTime >= 0 ? fmt::format("{:.2f} s", r.decisionTime) : "-";
        out << fmt::format("{:<6} {:<36} {:>9} {:>6.2f} / {:<6.2f}  {}\n", r.level, r.result,
                           decided, r.pathLength, r.inkBudget,
                           r.straight.empty() ? "-" : r.straight);
        if (!r.passed) ++failed;
    }
    out << fmt::format("{} of {} levels pass\n", reports.size() - failed, reports.size());
}

void PrintVerifyTiming(const VerifyTiming& t, std::ostream& out) {
    auto perSecond = [](double count, double seconds) {
        return seconds > 0.0 ? count / seconds : 0.0;
    };
    out << fmt::format(
        "{} frames ({:.0f} s of game time) in {:.3f} s: {:.0f} frames/s, {:.0f}x real time\n",
        t.frames, t.gameSeconds, t.wallSeconds,
        perSecond(static_cast<double>(t.frames), t.wallSeconds),
        perSecond(t.gameSeconds, t.wallSeconds));
    out << fmt::format("while a character runs or falls: {} frames, {:.0f} frames/s\n",
                       t.runningFrames,
                       perSecond(static_cast<double>(t.runningFrames), t.runningWallSeconds));
}
