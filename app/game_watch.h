// GameWatch: the app's observer of the game, run once per frame after the
// game's own late updates. The game code has no hooks for the events a test
// or a bug report needs, so the watch compares what it can read each frame
// (the level on stage and its outcome flags, the drawn path, the screens,
// the stored coins and hints) with the last frame and reports each change as
// one JSON event. Error lines of the log become events too.
//
// It also keeps the hint route of the level on stage, read when the level
// appears and before it can animate its hint: the character's position,
// then the hint line's points, in world units.
#pragma once

#include <functional>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/core/system.h"

namespace engine {
class Engine;
}
class Level;

class GameWatch final : public engine::System {
public:
    /// After every other system's late update.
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
    void WatchLevel();
    void WatchScreens();
    void WatchCounters();
    void CaptureHintRoute(Level& level);
    static void OnLogLine(const engine::log::Entry& entry, void* user);

    engine::Engine& engine_;
    Sink sink_;
    int logListener_ = -1;
    std::mutex logMutex_;
    std::vector<nlohmann::json> pendingLog_;

    engine::Ref<Level> level_;
    int levelNumber_ = 0;
    bool doneDraw_ = false, isWin_ = false, isLose_ = false;
    std::vector<engine::Vec2> hintRoute_;
    std::map<std::string, bool> shown_;
    int coins_ = -1, hints_ = -1;
};

/// The lose animation family of a head animation name ("boom_soot" -> "Boom"):
/// "lose_" Normal, "boom_" Boom, "zap_" Electrocution; "" when it is none of them.
std::string LoseTypeOfAnimation(const std::string& animation);
