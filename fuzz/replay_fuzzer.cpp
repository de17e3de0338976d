// Recordings (--record FILE, replayed with --script FILE): the "start" a
// replay restores (level, scene, seed and the whole save) and its events.
// Any text either becomes a replay or is refused with a message; a start
// that is accepted restores into a store and writes back out the same.
#include <cstddef>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "app/run_recording.h"
#include "engine/core/context.h"
#include "engine/core/log.h"
#include "engine/platform/pointer_script.h"
#include "engine/prefs/preference_store.h"
#include "engine/resources/json_text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = [] {
        engine::log::SetLevel(engine::log::Level::Off);
        return true;
    }();
    (void)quiet;
    engine::Context context;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    nlohmann::json doc;
    std::string error;
    if (!engine::ParseJsonText(text, "fuzz.json", doc, error)) {
        if (error.empty()) __builtin_trap();
        return 0;
    }
    if (doc.is_object() && doc.contains("start")) {
        auto start = RunStart::FromJson(doc["start"], "fuzz.json", error);
        if (!start) {
            if (error.empty()) __builtin_trap();  // a refusal always says why
        } else {
            auto store = engine::PreferenceStore::InMemory();
            start->RestoreSave(*store);
            // What was restored is what the next recording of it starts from.
            RunStart again = *start;
            again.save = store->Entries();
            std::string againError;
            auto reread = RunStart::FromJson(again.ToJson(), "again.json", againError);
            if (!reread || reread->level != start->level || reread->seed != start->seed)
                __builtin_trap();
        }
    }
    auto script = engine::PointerScript::Parse(doc, "fuzz.json", error);
    if (!script && error.empty()) __builtin_trap();
    return 0;
}
