/*
 * Turns a JSON list of timed events into a flat list of steps in time order, then feeds the due
 * steps to Input as the engine's clock passes them. ParseText and Load both end in Parse, which
 * rejects the whole script at its first bad event, so replay meets only checked steps. Poll walks
 * the list once through next_, which never moves back. World points stay in world units until Poll
 * replays them, so the converter in use at that moment decides the pixel. The converter and the
 * action handlers must therefore be set before the steps that need them fall due.
 */
#include "engine/platform/pointer_script.h"

#include <fmt/format.h>

#include <cmath>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/resources/json_text.h"

namespace engine {
namespace {

using json = nlohmann::json;

// A point is [x, y] (screen pixels) or {"world": [x, y]}.
bool ParsePoint(const json& v, Vec2& out, bool& world, std::string& error) {
    // Ends up at the bare coordinate pair for all three forms, so one check below covers them. An
    // object with both keys is read as "world".
    const json* arr = &v;
    world = false;
    if (v.is_object()) {
        if (v.contains("world")) {
            arr = &v["world"];
            world = true;
        } else if (v.contains("screen")) {
            arr = &v["screen"];
        } else {
            error = "a point object needs \"world\" or \"screen\"";
            return false;
        }
    }
    if (!arr->is_array() || arr->size() != 2 || !(*arr)[0].is_number() || !(*arr)[1].is_number()) {
        error = "a point must be [x, y] of numbers";
        return false;
    }
    out = {(*arr)[0].get<float>(), (*arr)[1].get<float>()};
    // Checked after narrowing: 1e39 is finite as a double but becomes infinite as a float.
    if (!std::isfinite(out.x) || !std::isfinite(out.y)) {
        error = "a point must be finite";
        return false;
    }
    return true;
}

}  // namespace

std::optional<PointerScript> PointerScript::Parse(const json& doc, const std::string& name,
                                                  std::string& error) {
    // Returns nullopt so that a check can fail in one return statement. The index is the event's
    // place in the file's array, counted from 0, not its place among the expanded steps.
    auto fail = [&](size_t index, const std::string& what) {
        error = fmt::format("{}: /events/{}: {}", name, index, what);
        return std::nullopt;
    };
    if (!doc.is_object() || !doc.contains("events") || !doc["events"].is_array()) {
        error = name + ": expected an object with an \"events\" array";
        return std::nullopt;
    }
    // Action events keep a copy of themselves, and copying JSON recurses.
    if (JsonDeeperThan(doc, kMaxJsonDepth)) {
        error = fmt::format("{}: JSON nests deeper than {} levels", name, kMaxJsonDepth);
        return std::nullopt;
    }
    PointerScript script;
    script.name_ = name;
    // The earliest time the next event may have; a drag moves it on to the drag's end.
    double lastTime = 0;
    // Where the pointer was last sent, with its world flag; a drag without "from" starts here.
    std::optional<Step> lastPoint;
    const json& events = doc["events"];
    for (size_t i = 0; i < events.size(); ++i) {
        const json& ev = events[i];
        // Enough for events that add one step; a drag adds many and checks its own total below.
        if (script.steps_.size() >= kMaxSteps)
            return fail(i, fmt::format("the script expands to more than {} steps", kMaxSteps));
        if (!ev.is_object()) return fail(i, "an event must be an object");
        if (!ev.contains("t")) return fail(i, "missing time \"t\" in seconds");
        if (!ev["t"].is_number()) return fail(i, "t: " + ExpectedButGot("a number", ev["t"]));
        double t = ev["t"].get<double>();
        if (!std::isfinite(t) || t < 0) return fail(i, "time must be a finite number >= 0");
        // Equal times pass, and such steps replay in file order.
        if (t < lastTime)
            return fail(i, fmt::format("time {} is before the previous event ({})", t, lastTime));
        lastTime = t;

        Step step;
        step.time = t;
        std::string perr;
        // An event holding several of these keys counts as one: press is taken before move, and
        // move before release.
        if (ev.contains("press") || ev.contains("move") || ev.contains("release")) {
            const char* key = ev.contains("press")  ? "press"
                              : ev.contains("move") ? "move"
                                                    : "release";
            step.kind = ev.contains("press")  ? Step::Kind::Press
                        : ev.contains("move") ? Step::Kind::Move
                                              : Step::Kind::Release;
            if (!ParsePoint(ev[key], step.point, step.world, perr))
                return fail(i, std::string(key) + ": " + perr);
            lastPoint = step;
            script.steps_.push_back(step);
        } else if (ev.contains("drag")) {
            const json& d = ev["drag"];
            if (!d.is_object() || !d.contains("to"))
                return fail(i, "drag needs {\"to\": point, \"duration\": s}");
            // Only the point and world flag of this step are used, so the kind and time copied
            // from lastPoint do not matter.
            Step from;
            if (d.contains("from")) {
                if (!ParsePoint(d["from"], from.point, from.world, perr))
                    return fail(i, "drag.from: " + perr);
            } else if (lastPoint) {
                from = *lastPoint;
            } else {
                return fail(i, "drag without \"from\" needs an earlier pointer event");
            }
            Step to;
            if (!ParsePoint(d["to"], to.point, to.world, perr)) return fail(i, "drag.to: " + perr);
            // The moves are interpolated between the two points, which has no meaning between
            // pixels and world units.
            if (from.world != to.world)
                return fail(i, "drag.from and drag.to must both be world or both screen");
            double duration = 0;
            if (d.contains("duration")) {
                if (!d["duration"].is_number())
                    return fail(i, "drag.duration: " + ExpectedButGot("a number", d["duration"]));
                duration = d["duration"].get<double>();
            }
            // Must come before the cast to int below. With the limit of 600 s a drag makes at most
            // 600 * 60 = 36000 moves, which fits.
            if (!std::isfinite(duration) || duration < 0 || duration > kMaxDragSeconds)
                return fail(i, fmt::format("drag.duration must be from 0 to {} s, got {}",
                                           kMaxDragSeconds, duration));
            // One move per 60th of a second, like a finger sampled every frame.
            int moves = std::max(1, static_cast<int>(std::ceil(duration * 60.0)));
            if (script.steps_.size() + static_cast<size_t>(moves) > kMaxSteps)
                return fail(i, fmt::format("the script expands to more than {} steps", kMaxSteps));
            // Starts at 1, so the starting point itself gets no step. A drag at t = 2 lasting 0.5
            // s makes 30 moves, the first at about 2.017 and the last exactly on the target at
            // 2.5. With duration 0 there is one move, straight to the target at t.
            for (int k = 1; k <= moves; ++k) {
                float f = static_cast<float>(k) / static_cast<float>(moves);
                Step m;
                m.kind = Step::Kind::Move;
                m.world = to.world;
                m.point = Vec2::Lerp(from.point, to.point, f);
                m.time = t + duration * f;
                script.steps_.push_back(m);
            }
            lastTime = t + duration;
            lastPoint = script.steps_.back();
        } else if (ev.contains("action")) {
            if (!ev["action"].is_string())
                return fail(i, "action: " + ExpectedButGot("a string", ev["action"]));
            step.kind = Step::Kind::Action;
            step.action = ev["action"].get<std::string>();
            // The handler gets the whole event, so a script can put extra keys beside "action" as
            // its parameters.
            step.args = ev;
            script.steps_.push_back(step);
        } else if (ev.contains("quit")) {
            step.kind = Step::Kind::Quit;
            script.steps_.push_back(step);
        } else {
            return fail(i, "unknown event: expected press, move, release, drag, action or quit");
        }
    }
    return script;
}

std::optional<PointerScript> PointerScript::ParseText(std::string_view text,
                                                      const std::string& name, std::string& error) {
    json doc;
    if (!ParseJsonText(text, name, doc, error)) return std::nullopt;
    return Parse(doc, name, error);
}

// The path doubles as the script's name, so error messages begin with it.
std::optional<PointerScript> PointerScript::Load(const std::string& path, std::string& error) {
    json doc;
    if (!ReadJsonFile(path, path, doc, error)) return std::nullopt;
    return Parse(doc, path, error);
}

// Without a converter a world point is still delivered, as raw pixels, and each such step logs an
// error.
Vec2 PointerScript::ToScreen(const Step& s) const {
    if (!s.world) return s.point;
    if (!worldToScreen_) {
        log::Error("input", "{}: world coordinates need a camera; using them as pixels", name_);
        return s.point;
    }
    return worldToScreen_(s.point);
}

void PointerScript::Poll(Input& input, Engine& engine) {
    // The frame being started counts from the moment the script was attached.
    double now = engine.time().unscaledTime;
    // Taking off the frame's delta makes the first frame count: a first Poll at clock 5.02 with a
    // delta of 0.02 sets the start to 5.0, so steps up to 0.02 s are due at once.
    if (!startTime_) startTime_ = now - engine.time().unscaledDeltaTime;
    // The extra microsecond keeps rounding in the summed clock from delaying a step by a frame, as
    // when 0.5 arrives as 0.4999999999.
    double elapsed = now - *startTime_ + 1e-6;
    // Runs every step that is due, so a long frame catches up in order and skips nothing.
    while (next_ < steps_.size() && steps_[next_].time <= elapsed) {
        // Advanced before the step runs, so an action handler that asks HasPending no longer
        // counts its own step.
        const Step& s = steps_[next_++];
        switch (s.kind) {
            case Step::Kind::Press:
                input.QueuePress(ToScreen(s));
                break;
            case Step::Kind::Move:
                input.QueueMove(ToScreen(s));
                break;
            case Step::Kind::Release:
                input.QueueRelease(ToScreen(s));
                break;
            case Step::Kind::Quit:
                // Steps after this one that are already due still run in this same Poll.
                engine.RequestQuit();
                break;
            case Step::Kind::Action:
                // Looked up with find, as operator[] would insert an empty handler for an unknown
                // name.
                if (auto it = actions_.find(s.action); it != actions_.end()) {
                    it->second(s.args);
                } else {
                    log::Error("input", "{}: unknown script action \"{}\"", name_, s.action);
                }
                break;
        }
    }
}

}  // namespace engine
