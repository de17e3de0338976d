/*
 * Turns a live run into JSON text, and reads the start part of such text back into a RunStart.
 * RunRecorder timestamps each pointer event as the Input signal delivers it; Script joins those
 * events to the start, and Write lays the result out as text. In the other direction FromJson
 * checks a start object and RestoreSave puts its values into a store. A save value's type decides
 * its JSON form and the JSON form decides the type again, so ToJson and FromJson must change
 * together.
 */
#include "app/run_recording.h"

#include <fmt/format.h>

#include <cmath>
#include <limits>
#include <system_error>

#include "engine/core/engine.h"
#include "engine/resources/file_write.h"

namespace {

using json = nlohmann::json;

const char* EventKey(engine::PointerEventKind kind) {
    switch (kind) {
        case engine::PointerEventKind::Press:
            return "press";
        case engine::PointerEventKind::Move:
            return "move";
        case engine::PointerEventKind::Release:
            return "release";
    }
    // Reached only by a value outside the three cases, which is then recorded as a move.
    return "move";
}

}  // namespace

json RunStart::ToJson() const {
    json values = json::object();
    for (const auto& entry : save) {
        // Indexing creates the key or finds it again, so with duplicate keys the last entry wins.
        json& v = values[entry.key];
        if (const auto* i = std::get_if<int32_t>(&entry.value)) {
            v = *i;
        } else if (const auto* f = std::get_if<float>(&entry.value)) {
            // Widening to double is exact, so the cast back to float in FromJson restores the same
            // value.
            v = static_cast<double>(*f);
        } else {
            v = std::get<std::string>(entry.value);
        }
    }
    return {{"level", level}, {"scene", scene}, {"seed", seed}, {"save", std::move(values)}};
}

std::optional<RunStart> RunStart::FromJson(const json& start, const std::string& name,
                                           std::string& error) {
    // Every rejection goes through here, so `error` is set whenever nullopt is returned.
    auto fail = [&](const std::string& what) {
        error = fmt::format("{}: /start: {}", name, what);
        return std::nullopt;
    };
    if (!start.is_object()) return fail("expected an object");
    RunStart out;
    // A missing level becomes null and fails the integer test below, so this key is required; the
    // other three have defaults.
    const json level = start.value("level", json());
    // The range is tested in 64 bits, before narrowing: 4294967297 cast straight to a 32-bit int
    // would pass as level 1.
    if (!level.is_number_integer() || level.get<int64_t>() < 1 || level.get<int64_t>() > 1000000)
        return fail("\"level\" must be a level number (1 or more)");
    out.level = level.get<int>();
    const json scene = start.value("scene", json("Scenes/Main"));
    if (!scene.is_string() || scene.get<std::string>().empty())
        return fail("\"scene\" must be a resource path");
    out.scene = scene.get<std::string>();
    const json seed = start.value("seed", json(0));
    if (!seed.is_number_integer() || seed.get<int64_t>() < 0 || seed.get<int64_t>() > UINT32_MAX)
        return fail("\"seed\" must be a whole number from 0 to 4294967295");
    out.seed = seed.get<uint32_t>();
    const json save = start.value("save", json::object());
    if (!save.is_object()) return fail("\"save\" must be an object of stored keys");
    for (const auto& [key, value] : save.items()) {
        // The written form picks the stored type: 40 becomes an int32_t, 40.0 a float. Both count
        // as numbers, so the two tests must stay separate.
        if (value.is_number_integer()) {
            const int64_t i = value.get<int64_t>();
            if (i < INT32_MIN || i > INT32_MAX)
                return fail(fmt::format("save \"{}\": {} does not fit a stored integer", key, i));
            out.save.push_back({key, static_cast<int32_t>(i)});
        } else if (value.is_number_float()) {
            const double d = value.get<double>();
            // A stored float is 32 bits: a larger number has no value to restore.
            if (std::isfinite(d) && std::fabs(d) > std::numeric_limits<float>::max())
                return fail(fmt::format("save \"{}\": {} does not fit a stored float", key, d));
            out.save.push_back({key, static_cast<float>(d)});
        } else if (value.is_string()) {
            out.save.push_back({key, value.get<std::string>()});
        } else {
            return fail(fmt::format("save \"{}\": expected a number or a string", key));
        }
    }
    return out;
}

// Calls the setter that matches each held type. Nothing is cleared first, so keys already in the
// store but not in `save` stay there.
void RunStart::RestoreSave(engine::PreferenceStore& store) const {
    for (const auto& entry : save) {
        if (const auto* i = std::get_if<int32_t>(&entry.value)) {
            store.SetInt(entry.key, *i);
        } else if (const auto* f = std::get_if<float>(&entry.value)) {
            store.SetFloat(entry.key, *f);
        } else {
            store.SetString(entry.key, std::get<std::string>(entry.value));
        }
    }
}

RunRecorder::RunRecorder(engine::Engine& engine, RunStart start)
    : engine_(engine), start_(std::move(start)), startTime_(engine.time().unscaledTime) {
    // The callback captures `this` and appends to `events_`, so the recorder must stay at its
    // address while connected, and the engine it refers to must outlive it.
    connection_ = engine::Input::Of(engine).eventApplied.Connect(
        [this](engine::PointerEventKind kind, engine::Vec2 screen) {
            events_.push_back(
                {{"t", Now()}, {EventKey(kind), {static_cast<double>(screen.x), screen.y}}});
        });
}

double RunRecorder::Now() const { return engine_.time().unscaledTime - startTime_; }

json RunRecorder::Script() const {
    // Works on a copy, so the quit never enters `events_` and Script can be called again later in
    // the run.
    json events = events_;
    // The replay stops after the same frame as the run did.
    events.push_back({{"t", Now()}, {"quit", true}});
    return {{"start", start_.ToJson()}, {"events", std::move(events)}};
}

bool RunRecorder::Write(const std::filesystem::path& path, std::string& error) const {
    // One event a line, so a recording reads and diffs by event.
    const json script = Script();
    std::string text = "{\"start\": " + script["start"].dump() + ",\n \"events\": [";
    const json& events = script["events"];
    for (size_t i = 0; i < events.size(); ++i) {
        // The comma goes before every event but the first. The list is never empty, because Script
        // always appends the quit.
        text += i == 0 ? "\n  " : ",\n  ";
        text += events[i].dump();
    }
    text += "\n]}\n";
    if (engine::ReplaceFileContents(path, text, error)) return true;
    error = "the recording: " + error;
    return false;
}
