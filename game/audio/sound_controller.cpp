/*
 * Turns requests for music, effects and ducking into calls on three audio sources. A music request
 * starts its clip directly when none is loaded; otherwise the switch of clip is handed to
 * StartMusicFade as a step that runs at the silent midpoint. Fades and ducking are tasks that all
 * write the volume of backgroundAudioSource, scaled by volSound. Effects take a shorter path,
 * through PlayRandomAudioClip and PlayAudioClip to a one-shot. Awake must read the stored switches
 * before requests are made, since the play methods test them.
 */
#include "game/audio/sound_controller.h"

#include <algorithm>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/resources/type_registry.h"
#include "game/progress/local_storage.h"

// volSound and the two enable switches are left out because Start and Awake set them in code.
void SoundController::Reflect(engine::ComponentType<SoundController>& type) {
    type.Field("backgroundAudioSource", &SoundController::backgroundAudioSource)
        .Field("audioSource", &SoundController::audioSource)
        .Field("drawAudioSource", &SoundController::drawAudioSource)
        .Field("listMusicMainMenu", &SoundController::listMusicMainMenu)
        .Field("listMusicSelectLevel", &SoundController::listMusicSelectLevel)
        .Field("listMusicGamePlay", &SoundController::listMusicGamePlay)
        .Field("listSoundWinPopup", &SoundController::listSoundWinPopup)
        .Field("listSoundLosePopup", &SoundController::listSoundLosePopup)
        .Field("mainButton", &SoundController::mainButton)
        .Field("hintButton", &SoundController::hintButton)
        .Field("playButton", &SoundController::playButton)
        .Field("choiceLevel", &SoundController::choiceLevel)
        .Field("openSetting", &SoundController::openSetting)
        .Field("closeSetting", &SoundController::closeSetting)
        .Field("scrollPage", &SoundController::scrollPage)
        .Field("detectSound", &SoundController::detectSound)
        .Field("earnItem", &SoundController::earnItem)
        .Field("flySound", &SoundController::flySound)
        .Field("winSound", &SoundController::winSound)
        .Field("loseSound", &SoundController::loseSound)
        .Field("isReady", &SoundController::isReady);
}

// --- Lifecycle ---

void SoundController::Awake() {
    if (instance && instance.get() != this) {
        // The duplicate must return straight after this: going on would replace the registered
        // controller with one that is being destroyed.
        scene().DestroyImmediate(gameObject());
        return;
    }
    instance = engine::Ref<SoundController>(this);
    // The engine keeps one scene for the whole run, so there is no scene
    // change for the controller to survive and nothing to mark.
    isSoundEnable = LocalStorage::IsSoundEnable();
    isMusicEnable = LocalStorage::IsMusicEnable();
}

void SoundController::Start() {
    volSound = 1.0f;
    SoundBackground();
    // Said once here rather than on every request that would need them.
    const std::pair<const char*, const engine::Ref<engine::AudioSource>*> sources[] = {
        {"backgroundAudioSource", &backgroundAudioSource},
        {"audioSource", &audioSource},
        {"drawAudioSource", &drawAudioSource}};
    for (const auto& [name, source] : sources)
        if (!*source)
            engine::log::Error(
                "audio", "SoundController on \"{}\": {} is not set; what it plays stays silent",
                gameObject()->name(), name);
    // Asked only when the source exists, so a missing source is reported once, by the loop above.
    if (drawAudioSource && !drawAudioSource->clip())
        engine::log::Error(
            "audio", "SoundController on \"{}\": drawAudioSource has no clip; drawing stays silent",
            gameObject()->name());
}

// --- Settings ---

void SoundController::SetSoundEnable(bool value) {
    isSoundEnable = value;
    LocalStorage::SetIsSoundEnable(value);
}

void SoundController::SetMusicEnable(bool value) {
    isMusicEnable = value;
    LocalStorage::SetIsMusicEnable(value);
}

// --- Music ---

void SoundController::PlayBackgroundSound(const ClipList& list) {
    if (!isReady || !isMusicEnable) return;
    engine::AudioSource* music = backgroundAudioSource.get();
    // The list is checked last, so an empty one is logged only when music could have played.
    if (!music || !CheckNotEmpty(list)) return;
    // A source without a clip has nothing to fade out. StopBackgroundSound unloads the clip at its
    // midpoint, so a later request takes this branch too.
    if (!music->clip()) {
        music->SetClip(PickRandom(list));
        music->Play();
        return;
    }
    // The list is copied because the midpoint runs about a second later, when the caller's list
    // may be gone. The Ref lets the step notice that the controller was destroyed meanwhile.
    StartMusicFade([self = engine::Ref<SoundController>(this), list] {
        if (!self || !self->backgroundAudioSource) return;
        engine::AudioSource& source = *self->backgroundAudioSource;
        source.SetClip(self->PickRandom(list));
        source.Play();  // restarts the track when the pick is the one that played
    });
}

void SoundController::StopBackgroundSound() {
    if (!backgroundAudioSource) return;
    // After the midpoint the fade still raises the volume, with nothing playing. That leaves the
    // source audible for the next PlayBackgroundSound, which starts its clip without touching the
    // volume.
    StartMusicFade([music = backgroundAudioSource] {
        if (!music) return;
        music->Stop();
        music->SetClip(nullptr);
    });
}

void SoundController::UpdateSoundBackground() {
    if (!isReady) return;
    if (isMusicEnable)
        PlayBackgroundSound(listMusicMainMenu);
    else
        StopBackgroundSound();
}

void SoundController::StartMusicFade(std::function<void()> midpoint) {
    // Two fades would write the same volume against each other. A fade stopped before its midpoint
    // never runs its step, so the latest request wins: music asked for early in a stop fade
    // cancels that stop.
    if (coFadeBackgroundSound) StopTask(coFadeBackgroundSound);
    coFadeBackgroundSound =
        StartTask(IEFadeInSound(backgroundAudioSource, kMusicFadeSeconds, std::move(midpoint)));
}

engine::Task SoundController::IEFadeInSound(engine::Ref<engine::AudioSource> source, float duration,
                                            std::function<void()> action) {
    // For a duration of 2, half is 1: at t = 0.25 the volume is 0.75 of volSound on the way down
    // and 0.25 on the way up. With a duration of 0 both loops are skipped, so nothing divides by
    // zero and the action runs at once.
    const float half = duration * 0.5f;
    float t = 0.0f;
    while (t < half) {
        t += time().deltaTime;
        // Checked again on every step, because the source can be destroyed while the task waits
        // for the next frame.
        if (!source) co_return;
        source->SetVolume(volSound * (1.0f - std::min(t / half, 1.0f)));
        co_await engine::NextFrame{};
    }
    if (!source) co_return;
    // Makes the switch silent even when the loop above was skipped.
    source->SetVolume(0.0f);
    if (action) action();
    t = 0.0f;
    while (t < half) {
        t += time().deltaTime;
        if (!source) co_return;
        source->SetVolume(volSound * std::min(t / half, 1.0f));
        co_await engine::NextFrame{};
    }
    if (source) source->SetVolume(1.0f);
}

void SoundController::ControlBGM(float delay) {
    if (!isReady) return;
    // Both tasks start now and the second one waits. With a delay of 3 the music is silent from
    // second 1 to second 3 and back at full volume by second 4.
    StartTask(DuckBackgroundSound());
    StartTask(RestoreBackgroundSound(delay));
}

engine::Task SoundController::DuckBackgroundSound() {
    float t = 0.0f;
    for (;;) {
        t += time().deltaTime;
        SetMusicVolume(volSound * (1.0f - std::min(t / kDuckSeconds, 1.0f)));
        // Tested after the write, so the last step has already set the volume to exactly 0, even
        // when a long frame overshoots kDuckSeconds.
        if (t >= kDuckSeconds) co_return;
        co_await engine::NextFrame{};
    }
}

engine::Task SoundController::RestoreBackgroundSound(float delay) {
    co_await engine::WaitSeconds{delay};
    float t = 0.0f;
    for (;;) {
        t += time().deltaTime;
        SetMusicVolume(volSound * std::min(t / kDuckSeconds, 1.0f));
        if (t >= kDuckSeconds) co_return;
        co_await engine::NextFrame{};
    }
}

void SoundController::SetMusicVolume(float volume) {
    // The ducking tasks rely on this check and make none of their own, so they run to their end
    // without a source.
    if (backgroundAudioSource) backgroundAudioSource->SetVolume(volume);
}

void SoundController::UpdateVolume() {
    volSound = 1.0f;
    SoundBackground();
}

void SoundController::SoundBackground() { SetMusicVolume(volSound); }

// --- Effects ---

void SoundController::PlayAudioClip(const std::shared_ptr<engine::AudioClip>& clip) {
    if (!isReady || !isSoundEnable || !audioSource) return;
    audioSource->PlayOneShot(clip, volSound);
}

void SoundController::PlayRandomAudioClip(const ClipList& list) {
    // PlayAudioClip repeats these tests; making them first avoids a pick, and an error about an
    // empty list, while effects are off.
    if (!isReady || !isSoundEnable) return;
    if (auto clip = PickRandom(list)) PlayAudioClip(clip);
}

void SoundController::StopAudioClip() {
    if (isReady && isSoundEnable && audioSource) audioSource->Stop();
}

void SoundController::PlaySoundDraw() {
    // The isPlaying test makes repeated calls during one stroke harmless: the sound carries on
    // instead of starting over.
    if (isSoundEnable && drawAudioSource && !drawAudioSource->isPlaying()) drawAudioSource->Play();
}

void SoundController::PlayWinPopup() {
    ControlBGM(kPopupDuckDelay);
    PlayRandomAudioClip(listSoundWinPopup);
}

void SoundController::PlayLosePopup() {
    ControlBGM(kPopupDuckDelay);
    PlayRandomAudioClip(listSoundLosePopup);
}

void SoundController::PlaySoundWin() { PlayRandomAudioClip(winSound); }

void SoundController::PlaySoundLose() { PlayRandomAudioClip(loseSound); }

// --- Helpers ---

bool SoundController::CheckNotEmpty(const ClipList& list) const {
    if (!list.empty()) return true;
    engine::log::Error("audio", "SoundController: the clip list {} is empty; add at least one clip",
                       ListName(list));
    return false;
}

std::shared_ptr<engine::AudioClip> SoundController::PickRandom(const ClipList& list) {
    if (!CheckNotEmpty(list)) return nullptr;
    // Both bounds are inclusive, so three clips give 0 to 2. The check above must come first: for
    // an empty list, size() - 1 would wrap to a huge index.
    std::uniform_int_distribution<size_t> pick(0, list.size() - 1);
    return list[pick(random_)];
}

std::string SoundController::ListName(const ClipList& list) const {
    const std::pair<const char*, const ClipList*> fields[] = {
        {"listMusicMainMenu", &listMusicMainMenu},
        {"listMusicSelectLevel", &listMusicSelectLevel},
        {"listMusicGamePlay", &listMusicGamePlay},
        {"listSoundWinPopup", &listSoundWinPopup},
        {"listSoundLosePopup", &listSoundLosePopup},
        {"winSound", &winSound},
        {"loseSound", &loseSound}};
    for (const auto& [name, field] : fields)
        if (field == &list) return name;
    return "(not a field of the controller)";
}
