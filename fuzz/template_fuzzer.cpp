// Every kind of JSON resource the game reads, fed the same bytes through its
// ordinary loader: a template (parsed, then instantiated with every game
// component type and run for a few frames), a skeleton, the physics
// settings and the service settings. Bad input must be refused with a
// message; nothing may crash, hang or leak.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/anim/skeleton_data.h"
#include "engine/audio/audio.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/physics/physics_2d.h"
#include "engine/physics/physics_settings.h"
#include "engine/platform/input.h"
#include "engine/prefs/preference_store.h"
#include "engine/render/render_system.h"
#include "engine/resources/asset_cache.h"
#include "engine/resources/resource_paths.h"
#include "engine/resources/resources.h"
#include "engine/tween/tween_manager.h"
#include "engine/ui/event_system.h"
#include "engine/ui/ui_system.h"
#include "game/game_types.h"
#include "game/services/service_settings.h"

namespace {

constexpr const char* kInput = "Fuzz/Input";

// A private resource root searched first, holding the input as Fuzz/Input.json;
// the shipped resources come from $INKWAY_RESOURCES.
struct Setup {
    std::filesystem::path root;

    Setup() {
        engine::log::SetLevel(engine::log::Level::Off);
        root = std::filesystem::temp_directory_path() /
               ("inkway_template_fuzzer_" + std::to_string(getpid()));
        std::filesystem::create_directories(root / "Fuzz");
        engine::ResourcePaths::PrependRoot(root);
        RegisterGameTypes();
        engine::LoadPhysicsSettings("Settings/physics");
    }
    ~Setup() { std::filesystem::remove_all(root); }
};

void Refused(bool loaded, const std::string& error) {
    if (!loaded && error.empty()) __builtin_trap();  // a refusal always says why
}

void InstantiateAndRun(const engine::Template& t) {
    engine::Engine engine;
    // The systems the game's scenes run, as the game makes them.
    engine::Input::Of(engine);
    engine::Physics2D::Of(engine);
    engine::TweenManager::Of(engine);
    engine::Audio::Of(engine).UseBackend(engine::AudioBackendKind::Null);
    engine::UiSystem::Of(engine);
    engine::EventSystem::Of(engine);
    engine::RenderSystem::Of(engine);
    std::string error;
    if (engine::Resources::Instantiate(t, engine.scene(), nullptr, error)) {
        for (int frame = 0; frame < 3; ++frame) engine.Frame();
    } else {
        Refused(false, error);
    }
    engine.scene().DestroyAll();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Setup setup;
    {
        std::ofstream out(setup.root / "Fuzz" / "Input.json", std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    engine::Resources::ClearCache();
    // Fresh progress for every input, so a crash replays from its input alone.
    auto prefs = engine::PreferenceStore::InMemory();
    engine::prefs::Install(prefs.get());

    std::string error;
    auto t = engine::Resources::Load(kInput, error);
    Refused(t != nullptr, error);
    if (t) InstantiateAndRun(*t);

    error.clear();
    Refused(engine::AssetCache::Load<engine::SkeletonData>(kInput, error) != nullptr, error);
    error.clear();
    Refused(engine::AssetCache::Load<ServiceSettings>(kInput, error) != nullptr, error);
    error.clear();
    bool physics = engine::LoadPhysicsSettings(kInput, &error);
    Refused(physics, error);
    if (physics) engine::LoadPhysicsSettings("Settings/physics");

    engine::Resources::ClearCache();
    engine::prefs::Install(nullptr);
    return 0;
}
