// SoundController: the game's one audio manager, a component of the main
// scene reached through `SoundController::instance`.
//
// Music plays on `backgroundAudioSource` from per-screen lists of clips and
// changes with a 2-second cross-fade (one second down, switch, one second
// up); effects play as one-shots on the shared `audioSource`, so several
// sound at once; `drawAudioSource` plays the drawing sound. The win and lose
// popups duck the music for a while. Two stored switches turn effects and
// music on and off (LocalStorage "SoundKey" and "MusicKey").
//
// Fades and ducking are timed tasks stepped once per frame on game time,
// the first step in the frame of the call. At most one music fade runs
// (coFadeBackgroundSound; a new one stops the old); ducking runs beside it
// and writes the same volume.
//
// While `isReady` is false every operation does nothing except
// PlaySoundDraw and StopBackgroundSound, which look only at their own
// conditions. An empty clip list is an authoring error: it is logged
// naming the list and the request does nothing.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/core/component.h"
#include "engine/core/random_seed.h"
#include "game/common/context_instance.h"

namespace engine {
template <typename T>
class ComponentType;
}

class SoundController : public engine::Component {
public:
    using ClipList = std::vector<std::shared_ptr<engine::AudioClip>>;

    /// The registered controller (empty before the first wakes and after it is destroyed).
    /// (Kept in the current engine context: each engine has its own.)
    static inline ContextInstance<SoundController> instance;

    /// Length of every music fade: half down, then half up with the new clip.
    static constexpr float kMusicFadeSeconds = 2.0f;
    /// How long ducking takes to reach silence, and the restore to reach full volume.
    static constexpr float kDuckSeconds = 1.0f;
    /// Hold before the music comes back under a win or lose popup.
    static constexpr float kPopupDuckDelay = 3.0f;

    /// Plays the music.
    engine::Ref<engine::AudioSource> backgroundAudioSource;
    /// Plays effects, several at once.
    engine::Ref<engine::AudioSource> audioSource;
    /// Plays the drawing sound; its clip and looping are set on the scene object.
    engine::Ref<engine::AudioSource> drawAudioSource;

    /// Music of the main menu.
    ClipList listMusicMainMenu;
    /// Music of level select.
    ClipList listMusicSelectLevel;
    /// Music of play (also at a start on the endless screen).
    ClipList listMusicGamePlay;
    /// Fanfares of the win screen.
    ClipList listSoundWinPopup;
    /// Fanfares of a lose popup.
    ClipList listSoundLosePopup;

    /// Effects; each may be unset (then nothing plays).
    std::shared_ptr<engine::AudioClip> mainButton, hintButton, playButton, choiceLevel, openSetting,
        closeSetting, scrollPage, detectSound, earnItem, flySound;
    /// Effects of winning and losing a level, picked at random.
    ClipList winSound, loseSound;

    /// Volume of music and effects, 0..1; 1 from the start step on.
    float volSound = 1.0f;
    /// Effects on; read from LocalStorage when the object wakes.
    bool isSoundEnable = true;
    /// Music on; read from LocalStorage when the object wakes.
    bool isMusicEnable = true;
    /// Set on the scene object; while false only the drawing sound plays.
    bool isReady = true;
    /// The music fade that is running, if any.
    engine::TaskHandle coFadeBackgroundSound;

    /// Template fields: the three sources, every clip and list, and isReady.
    static void Reflect(engine::ComponentType<SoundController>& type);
    std::string_view typeName() const override { return "SoundController"; }

    /// Whether effects are on.
    bool SoundEnable() const { return isSoundEnable; }
    /// Switches effects and stores the setting at once.
    void SetSoundEnable(bool value);
    /// Whether music is on.
    bool MusicEnable() const { return isMusicEnable; }
    /// Switches music and stores the setting at once (the music itself
    /// follows on UpdateSoundBackground).
    void SetMusicEnable(bool value);

    /// Starts a track of `list` at once when no music is loaded, else
    /// cross-fades to one over 2 s (even from a track of the same list).
    void PlayBackgroundSound(const ClipList& list);
    /// Fades the music out and unloads it (2 s fade, stop at its midpoint);
    /// works whatever isReady and the music switch say.
    void StopBackgroundSound();
    /// Main-menu music when music is on, else StopBackgroundSound; for the music switch.
    void UpdateSoundBackground();
    /// Plays `clip` once on the effects source, over whatever else sounds.
    void PlayAudioClip(const std::shared_ptr<engine::AudioClip>& clip);
    /// Plays a clip of `list` picked uniformly at random, as PlayAudioClip does.
    void PlayRandomAudioClip(const ClipList& list);
    /// Stops every effect on the effects source.
    void StopAudioClip();
    /// Starts the drawing sound unless it is playing; ignores isReady.
    void PlaySoundDraw();
    /// Ducks the music for 3 s and plays a win fanfare.
    void PlayWinPopup();
    /// Ducks the music for 3 s and plays a lose fanfare.
    void PlayLosePopup();
    /// Plays a random clip of winSound.
    void PlaySoundWin();
    /// Plays a random clip of loseSound.
    void PlaySoundLose();
    /// Lowers the music to silence within 1 s, holds it, and raises it back
    /// over 1 s starting `delay` seconds (game time) after the call.
    void ControlBGM(float delay);
    /// volSound = 1, then SoundBackground().
    void UpdateVolume();
    /// Sets the music source's volume to volSound.
    void SoundBackground();

    /// Reseeds the random picks (tests; by default seeded from the system).
    void SeedRandom(uint32_t seed) { random_.seed(seed); }

    /// Registers the first controller in `instance` (a later one destroys its
    /// own object at once) and reads the two stored switches.
    void Awake() override;
    /// volSound = 1 and the music volume set; reports sources that are not set.
    void Start() override;

private:
    /// The music fade: down over half of `duration`, then `action`, then up.
    engine::Task IEFadeInSound(engine::Ref<engine::AudioSource> source, float duration,
                               std::function<void()> action);
    engine::Task DuckBackgroundSound();
    engine::Task RestoreBackgroundSound(float delay);
    /// Stops the running fade and starts a new one that runs `midpoint`.
    void StartMusicFade(std::function<void()> midpoint);
    /// False, after logging the list's name, when `list` is empty.
    bool CheckNotEmpty(const ClipList& list) const;
    /// A clip of `list` picked uniformly at random; null (after logging) when it is empty.
    std::shared_ptr<engine::AudioClip> PickRandom(const ClipList& list);
    /// The field name of `list`, for messages.
    std::string ListName(const ClipList& list) const;
    void SetMusicVolume(float volume);

    std::mt19937 random_{engine::RandomSeed()};
};
