// A scripted pointer: replays timed pointer events on the engine's clock
// (unscaled seconds since the script was attached), for headless tests and
// recorded replays. The format is documented in docs/scripting.md:
//
//   {"events": [
//     {"t": 0.5, "press": [270, 480]},               // screen pixels
//     {"t": 0.6, "move": {"world": [1.0, -2.0]}},    // world units, via the camera
//     {"t": 0.7, "drag": {"to": [300, 700], "duration": 0.3}},
//     {"t": 1.0, "release": [300, 700]},
//     {"t": 1.5, "action": "draw_hint"},             // handled by the game
//     {"t": 9.0, "quit": true}
//   ]}
#pragma once

#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/math.h"
#include "engine/platform/input.h"

namespace engine {

class PointerScript final : public PointerSource {
public:
    /// Converts world units to screen pixels (usually the main camera's).
    using WorldToScreen = std::function<Vec2(Vec2 world)>;
    /// Runs a named action; `args` is the event object.
    using Action = std::function<void(const nlohmann::json& args)>;

    struct Step {
        enum class Kind { Press, Move, Release, Action, Quit };
        Kind kind;
        double time = 0;
        Vec2 point{};
        bool world = false;
        std::string action;
        nlohmann::json args;
    };

    /// Longest drag, in seconds; a drag makes one move per 60th of a second.
    static constexpr double kMaxDragSeconds = 600.0;
    /// Most pointer steps a script may expand to (drags count one per move).
    static constexpr size_t kMaxSteps = 1'000'000;

    /// Parses a script; on error returns nullopt and fills `error` with
    /// "<name>: /events/N: <problem>". `name` is used in messages (the file).
    static std::optional<PointerScript> Parse(const nlohmann::json& doc, const std::string& name,
                                              std::string& error);
    /// Parses script text; malformed JSON is reported with its line and column.
    static std::optional<PointerScript> ParseText(std::string_view text, const std::string& name,
                                                  std::string& error);
    /// Reads and parses a script file, with the size limit of JSON resources.
    static std::optional<PointerScript> Load(const std::string& path, std::string& error);

    void SetWorldToScreen(WorldToScreen fn) { worldToScreen_ = std::move(fn); }
    /// Registers the handler of `name`; unknown actions log an error when reached.
    void SetAction(const std::string& name, Action fn) { actions_[name] = std::move(fn); }

    void Poll(Input& input, Engine& engine) override;
    bool HasPending() const override { return next_ < steps_.size(); }
    const std::vector<Step>& steps() const { return steps_; }

private:
    Vec2 ToScreen(const Step& s) const;

    std::string name_;
    std::vector<Step> steps_;
    size_t next_ = 0;
    std::optional<double> startTime_;
    WorldToScreen worldToScreen_;
    std::map<std::string, Action> actions_;
};

}  // namespace engine
