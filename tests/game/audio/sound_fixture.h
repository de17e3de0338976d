// A sound controller wired like the main scene's (sound_rig.h), on the null
// backend, with an in-memory preference store.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/audio/audio.h"
#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/prefs/preference_store.h"
#include "game/audio/sound_controller.h"
#include "tests/game/audio/sound_rig.h"
#include "tests/support/test_support.h"

namespace soundtest {

using engine::AudioClip;
using engine::AudioSource;
using Clip = std::shared_ptr<AudioClip>;

inline constexpr float kFrame = 1.0f / 60.0f;

/// Runs queued actions in its Update, so a test can call the controller
/// from inside a frame as game code does.
class FrameActions : public engine::Component {
public:
    std::vector<std::function<void()>> pending;
    void Update() override {
        auto run = std::move(pending);
        pending.clear();
        for (auto& action : run) action();
    }
};

class SoundTest : public engine::testing::EngineTest {
protected:
    void SetUp() override {
        engine::prefs::Install(store.get());
        engine::Audio::Of(engine);
        actions = Make("Actions")->AddComponent<FrameActions>();
        controller = MakeController("SoundController");
        engine.Frame();  // the controller's start step
    }

    /// A controller with its three sources as children and every clip set.
    SoundController* MakeController(const std::string& name) {
        return BuildSoundController(scene(), name);
    }

    /// Runs one frame in whose Update `action` runs.
    void CallInFrame(std::function<void()> action) {
        actions->pending.push_back(std::move(action));
        engine.Frame();
    }

    AudioSource& music() { return *controller->backgroundAudioSource; }
    AudioSource& effects() { return *controller->audioSource; }
    AudioSource& draw() { return *controller->drawAudioSource; }
    /// Name of the music source's clip, "" when it has none.
    std::string MusicClip() { return music().clip() ? music().clip()->name() : ""; }
    /// Names of the clips sounding on `source`.
    std::vector<std::string> Sounding(const AudioSource& source) {
        std::vector<std::string> names;
        for (const auto& v : engine::Audio::Of(engine).Voices(source))
            names.push_back(v.clip->name());
        return names;
    }
    static bool Holds(const SoundController::ClipList& list, const std::string& name) {
        for (const auto& c : list)
            if (c && c->name() == name) return true;
        return false;
    }

    std::unique_ptr<engine::PreferenceStore> store = engine::PreferenceStore::InMemory();
    FrameActions* actions = nullptr;
    SoundController* controller = nullptr;
};

}  // namespace soundtest
