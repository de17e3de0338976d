// The save file as a hostile player leaves it: the input is written as
// prefs.sqlite3 and opened; every value is read back by type under the keys
// the game uses and under keys taken from the file itself. A damaged file is
// kept aside and replaced, a foreign value reads as the default, and a value
// written afterwards reads back.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "engine/core/log.h"
#include "engine/prefs/preference_store.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::filesystem::path dir = [] {
        engine::log::SetLevel(engine::log::Level::Off);
        return std::filesystem::temp_directory_path() /
               ("inkway_prefs_fuzzer_" + std::to_string(getpid()));
    }();
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    {
        std::ofstream out(dir / engine::PreferenceStore::kFileName, std::ios::binary);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    {
        auto store = engine::PreferenceStore::Open(dir);
        std::string_view bytes(reinterpret_cast<const char*>(data), size);
        for (std::string_view key :
             {std::string_view("CurrentLevelKey"), std::string_view("NumberOfCoinKey"),
              std::string_view("SoundKey"), bytes.substr(0, 16), bytes.substr(size / 2, 16)}) {
            (void)store->GetInt(key, 0);
            (void)store->GetFloat(key, 0.0f);
            (void)store->GetString(key, "");
            (void)store->HasKey(key);
            (void)store->GetNumber(key);
        }
        store->SetInt("CurrentLevelKey", 7);
        if (store->GetInt("CurrentLevelKey", 0) != 7) __builtin_trap();
        store->Save();
    }
    std::filesystem::remove_all(dir);
    return 0;
}
