/*
 * Turns the game's signals into JSON events for a sink and remembers the number and hint route of
 * the level on stage. ConnectGameEvents installs the handlers, which call Emit directly; Emit adds
 * the game time and hands the event to the sink at once. Logged errors take a second path:
 * OnLogLine queues them under a mutex, and FlushLog passes them to Emit from LateUpdate and from
 * the destructor. The level handlers keep levelNumber_ current so that events whose signal carries
 * no level can still be tagged with one.
 */
#include "app/game_watch.h"

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/render/line_renderer.h"
#include "engine/resources/field_traits.h"
#include "game/events/game_events.h"
#include "game/events/lose_type.h"
#include "game/hazards/cannon.h"
#include "game/level_play/hint.h"
#include "game/level_play/level.h"

// Registers `this` as the listener's user pointer, from which the static OnLogLine gets back to
// the object. The sink is set separately, so events raised before SetSink are dropped by Emit.
GameWatch::GameWatch(engine::Engine& engine) : engine_(engine) {
    logListener_ = engine::log::AddListener(&GameWatch::OnLogLine, this);
    ConnectGameEvents();
}

// The listener goes first so that the final flush has a queue that no longer grows. That flush
// still calls the sink and reads the engine's time, so both must outlive this object.
GameWatch::~GameWatch() {
    engine::log::RemoveListener(logListener_);
    FlushLog();
}

void GameWatch::ConnectGameEvents() {
    namespace ev = game_events;
    // The number and the route are stored before the event goes out, so a sink that reads
    // levelNumber() or hintRoute() on "level_loaded" already sees the new level.
    connections_ += ev::levelLoaded.Connect([this](const ev::LevelLoaded& e) {
        levelNumber_ = e.number;
        CaptureHintRoute(e.level);
        Emit({{"event", "level_loaded"}, {"level", e.number}, {"bonus", e.bonus}});
    });
    // Unloading writes no event; it only resets the state, so later events are tagged with level 0
    // until the next load.
    connections_ += ev::levelUnloaded.Connect([this](const ev::LevelUnloaded&) {
        levelNumber_ = 0;
        hintRoute_.clear();
    });
    connections_ += ev::pathReleased.Connect([this](const ev::PathReleased& e) {
        Emit({{"event", "path_released"},
              {"level", e.level},
              {"points", e.points},
              {"length", e.length},
              {"ink", e.ink}});
    });
    connections_ += ev::outcomeDecided.Connect([this](const ev::OutcomeDecided& e) {
        if (e.kind == ev::Outcome::Win) {
            Emit({{"event", "outcome"}, {"kind", "win"}, {"level", e.level}});
            return;
        }
        // Every outcome kind other than Win is written as "lose"; a loss without a type gets an
        // empty "loseType".
        Emit({{"event", "outcome"},
              {"kind", "lose"},
              {"level", e.level},
              {"loseType", e.loseType ? engine::EnumName(*e.loseType) : ""},
              {"animation", e.animation}});
    });
    // Builds one handler per event name. The handler outlives this function and keeps only the
    // pointer to the name, so pass string literals.
    auto screen = [this](const char* event) {
        return [this, event](const ev::ScreenChanged& e) {
            Emit({{"event", event}, {"screen", e.name}});
        };
    };
    connections_ += ev::screenShown.Connect(screen("screen_opened"));
    connections_ += ev::screenHidden.Connect(screen("screen_closed"));
    auto popup = [this](const char* event) {
        return [this, event](const ev::PopupChanged& e) {
            Emit({{"event", event}, {"popup", e.name}});
        };
    };
    connections_ += ev::popupOpened.Connect(popup("popup_opened"));
    connections_ += ev::popupClosed.Connect(popup("popup_closed"));
    connections_ += ev::coinsChanged.Connect([this](const ev::CounterChanged& e) {
        Emit({{"event", "coins_changed"}, {"coins", e.total}, {"delta", e.delta}});
    });
    connections_ += ev::hintsChanged.Connect([this](const ev::CounterChanged& e) {
        Emit({{"event", "hints_changed"}, {"hints", e.total}, {"delta", e.delta}});
    });
    connections_ += ev::itemCollected.Connect([this](const ev::ItemCollected& e) {
        Emit({{"event", "item_collected"}, {"level", levelNumber_}, {"item", e.name}});
    });
    connections_ += ev::hintShown.Connect([this](const ev::HintShown&) {
        Emit({{"event", "hint_shown"}, {"level", levelNumber_}});
    });
    // Hazard timing: when each lethal part switched, and each cannon shot.
    connections_ += ev::hazardChanged.Connect([this](const ev::HazardChanged& e) {
        Emit({{"event", "hazard_changed"},
              {"level", levelNumber_},
              {"hazard", e.hazard.name()},
              {"kind", e.kind},
              {"lethal", e.lethal}});
    });
    connections_ += ev::cannonFired.Connect([this](const ev::CannonFired& e) {
        Emit({{"event", "cannon_fired"},
              {"level", levelNumber_},
              {"cannon", e.cannon.gameObject()->name()},
              {"force", {e.forceX, e.forceY}}});
    });
    auto source = [](ev::AdSource s) { return s == ev::AdSource::AdSdk ? "ad_sdk" : "backup_ads"; };
    // `source` is captured by value because the returned handlers run long after this function's
    // locals are gone.
    auto ad = [this, source](const char* event) {
        return [this, source, event](const ev::AdEvent& e) {
            nlohmann::json line = {
                {"event", event}, {"source", source(e.source)}, {"unit", e.unitId}};
            if (!e.message.empty()) line["message"] = e.message;
            Emit(std::move(line));
        };
    };
    connections_ += ev::adLoaded.Connect(ad("ad_loaded"));
    connections_ += ev::adShown.Connect(ad("ad_shown"));
    connections_ += ev::adRewarded.Connect(ad("ad_rewarded"));
    connections_ += ev::adClosed.Connect(ad("ad_closed"));
    connections_ += ev::adFailed.Connect(ad("ad_failed"));
    connections_ += ev::adPaid.Connect([this, source](const ev::AdPaid& e) {
        Emit({{"event", "ad_paid"},
              {"source", source(e.source)},
              {"revenue", e.revenue},
              {"currency", e.currency},
              {"network", e.network}});
    });
    connections_ += ev::runStarted.Connect([this](const ev::RunStarted& e) {
        Emit({{"event", "run_started"}, {"replay", e.replay}});
    });
    connections_ += ev::runnerJumped.Connect([this](const ev::RunnerJumped& e) {
        Emit({{"event", "runner_jumped"}, {"score", e.score}});
    });
    connections_ += ev::runOver.Connect([this](const ev::RunOver& e) {
        Emit({{"event", "run_over"}, {"score", e.score}, {"best", e.best}});
    });
    connections_ += ev::bestScoreChanged.Connect([this](const ev::BestScoreChanged& e) {
        Emit({{"event", "best_score_changed"}, {"best", e.best}, {"previous", e.previous}});
    });
}

// Lines below Error are dropped before the lock is taken, so ordinary logging never waits on the
// mutex.
void GameWatch::OnLogLine(const engine::log::Entry& entry, void* user) {
    if (entry.level < engine::log::Level::Error) return;
    auto* self = static_cast<GameWatch*>(user);
    // May run on the logging thread: queue it for the next frame.
    std::lock_guard lock(self->logMutex_);
    self->pendingLog_.push_back(
        {{"event", "log_error"}, {"subsystem", entry.subsystem}, {"message", entry.message}});
}

// Takes the event by value so it can add the time. The stamp is the time of emitting, so a queued
// log line carries the time of its flush, not of the moment it was logged.
void GameWatch::Emit(nlohmann::json event) {
    if (!sink_) return;
    event["time"] = engine_.time().time;
    sink_(event);
}

// Swaps the queue out under the lock and emits after releasing it. A sink that itself logs an
// error would come back through OnLogLine and lock the same non-recursive mutex; this way its line
// just waits for the next flush. Without a sink the queued lines are discarded.
void GameWatch::FlushLog() {
    std::vector<nlohmann::json> lines;
    {
        std::lock_guard lock(logMutex_);
        lines.swap(pendingLog_);
    }
    for (auto& line : lines) Emit(std::move(line));
}

void GameWatch::LateUpdate() { FlushLog(); }

// The route stays empty when the level lacks a hint, a line on the hint's own object, or a root
// object. Otherwise it has one point more than the line: a line of 4 points gives 5, and a line of
// none leaves the character's position alone.
void GameWatch::CaptureHintRoute(Level& level) {
    hintRoute_.clear();
    Hint* hint = level.gameObject()->GetComponentInChildren<Hint>();
    engine::LineRenderer* line =
        hint ? hint->gameObject()->GetComponent<engine::LineRenderer>() : nullptr;
    if (!line || !level.rootObject) return;
    hintRoute_.push_back(level.rootObject->transform().position().xy());
    for (int i = 0; i < line->positionCount(); ++i) {
        engine::Vec3 p = line->GetPosition(i);
        // Points of a line kept in local space are transformed so the whole route shares the root
        // object's world coordinates.
        if (!line->useWorldSpace()) p = line->transform().TransformPoint(p);
        hintRoute_.push_back(p.xy());
    }
}
