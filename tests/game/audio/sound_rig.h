// A sound controller wired like the main scene's: its three sources as
// children and every clip set, each a silent clip named after its role
// ("play_a", "menu_b", "fly", "detect", "earn_item", "hint", ...), so a test
// can tell which sound the game asked for.
#pragma once

#include <memory>
#include <string>
#include <utility>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "game/audio/sound_controller.h"

namespace soundtest {

inline std::shared_ptr<engine::AudioClip> MakeClip(std::string name, float seconds) {
    return engine::AudioClip::Silence(std::move(name), seconds);
}

/// Builds the controller object `name` at the scene root; its start step runs in the next frame.
inline SoundController* BuildSoundController(engine::Scene& scene, const std::string& name) {
    engine::GameObject* root = scene.CreateObject(name);
    auto source = [&](const char* child, bool loop) {
        auto* s =
            scene.CreateObject(child, &root->transform())->AddComponent<engine::AudioSource>();
        s->SetPlayOnAwake(false);
        s->SetLoop(loop);
        return s;
    };
    engine::AudioSource* musicSource = source("Music", true);
    engine::AudioSource* effectsSource = source("Effects", false);
    engine::AudioSource* drawSource = source("Draw", false);
    drawSource->SetClip(MakeClip("draw", 0.5f));

    auto* c = root->AddComponent<SoundController>();
    if (!c->IsAlive()) return c;
    c->backgroundAudioSource = musicSource;
    c->audioSource = effectsSource;
    c->drawAudioSource = drawSource;
    c->listMusicMainMenu = {MakeClip("menu_a", 4), MakeClip("menu_b", 4)};
    c->listMusicSelectLevel = {MakeClip("select_a", 4), MakeClip("select_b", 4)};
    c->listMusicGamePlay = {MakeClip("play_a", 4), MakeClip("play_b", 4)};
    c->listSoundWinPopup = {MakeClip("fanfare_win", 2)};
    c->listSoundLosePopup = {MakeClip("fanfare_lose", 2)};
    c->winSound = {MakeClip("win_a", 1), MakeClip("win_b", 1)};
    c->loseSound = {MakeClip("lose_a", 1), MakeClip("lose_b", 1)};
    c->mainButton = MakeClip("click", 0.1f);
    c->hintButton = MakeClip("hint", 0.5f);
    c->detectSound = MakeClip("detect", 0.5f);
    c->earnItem = MakeClip("earn_item", 0.5f);
    c->flySound = MakeClip("fly", 0.5f);
    c->SeedRandom(7);
    return c;
}

}  // namespace soundtest
