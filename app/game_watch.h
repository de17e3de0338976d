// GameWatch: the app's observer of the game. It connects to the game's
// signals (game/events/game_events.h) and turns each into one JSON trace
// event, written the moment the game raises it, so two changes within one
// frame are two events and every screen or popup is traced by its object
// name. It reads no game state to find out what happened. Error lines of the
// log become events too; they may come from the logging thread, so they are
// queued and written once per frame.
//
// It also keeps the hint route of the level on stage, read when the level
// is loaded, before it can animate its hint: the character's position, then
// the hint line's points, in world units.
#pragma once

#include <functional>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/core/signal.h"
#include "engine/core/system.h"

namespace engine {
class Engine;
}
class Level;

class GameWatch final : public engine::System {
public:
    /// After every other system's late update (the log lines of the frame).
    static constexpr int kSystemOrder = 1000;
    /// Receives each event: an object with "event", "time" (game seconds) and its fields.
    using Sink = std::function<void(const nlohmann::json&)>;

    explicit GameWatch(engine::Engine& engine);
    ~GameWatch() override;
    GameWatch(const GameWatch&) = delete;
    GameWatch& operator=(const GameWatch&) = delete;

    void SetSink(Sink sink) { sink_ = std::move(sink); }
    /// World points of the level on stage's hint, starting at the character; empty without a hint.
    const std::vector<engine::Vec2>& hintRoute() const { return hintRoute_; }
    /// Number of the level on stage (0 when none).
    int levelNumber() const { return levelNumber_; }

    void LateUpdate() override;
    /// Writes the error lines logged since the last frame.
    void FlushLog();

private:
    void Emit(nlohmann::json event);
    void ConnectGameEvents();
    void CaptureHintRoute(Level& level);
    static void OnLogLine(const engine::log::Entry& entry, void* user);

    engine::Engine& engine_;
    Sink sink_;
    int logListener_ = -1;
    std::mutex logMutex_;
    std::vector<nlohmann::json> pendingLog_;

    engine::ConnectionList connections_;
    int levelNumber_ = 0;
    std::vector<engine::Vec2> hintRoute_;
};
