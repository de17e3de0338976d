// The event outbox as a damaged disk or a tampered folder leaves it: the
// input is written as events.sqlite3, listed as `inkway --events` does and
// opened as the game does. A damaged file is kept aside and a new outbox
// started; an event handed afterwards is in the outbox.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "engine/core/log.h"
#include "game/services/event_outbox.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::filesystem::path dir = [] {
        engine::log::SetLevel(engine::log::Level::Off);
        return std::filesystem::temp_directory_path() /
               ("inkway_outbox_fuzzer_" + std::to_string(getpid()));
    }();
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    {
        std::ofstream out(dir / EventOutbox::kFileName, std::ios::binary);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    std::string error;
    std::ostringstream listing;
    (void)EventOutbox::List(dir, listing, error);
    {
        EventOutbox outbox;
        EventOutbox::Options options;  // no collector: events stay in the file
        if (outbox.Open(dir, options, error)) {
            const int64_t before = outbox.queue().Count();
            outbox.LogEvent("LevelLoaded_07");
            outbox.Flush();
            if (outbox.queue().Count() != before + 1) __builtin_trap();
            (void)outbox.queue().Front(EventOutbox::kBatchSize);
        }
    }
    std::filesystem::remove_all(dir);
    return 0;
}
