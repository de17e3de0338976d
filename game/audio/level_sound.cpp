/*
 * Finds the level's audio source in Start, then passes each win or lose request through PlayOwn,
 * which drops it unless a SoundController exists, is ready and has effects on.
 */
#include "game/audio/level_sound.h"

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/resources/type_registry.h"
#include "game/audio/sound_controller.h"

void LevelSound::Reflect(engine::ComponentType<LevelSound>& type) {
    type.Field("winSound", &LevelSound::winSound)
        .Field("loseSound", &LevelSound::loseSound)
        .Field("loseCollectSound", &LevelSound::loseCollectSound);
}

void LevelSound::Start() {
    if (!audioSource)
        audioSource = engine::Ref<engine::AudioSource>(
            gameObject()->GetComponentInParent<engine::AudioSource>());
    // Logged once at start; PlayOwn later returns quietly on the empty reference.
    if (!audioSource)
        engine::log::Error("audio",
                           "LevelSound on \"{}\": no AudioSource on its object or above it; the "
                           "level's own sounds are off",
                           gameObject()->name());
}

void LevelSound::PlayOwn(const std::shared_ptr<engine::AudioClip>& clip) {
    // Looked up on every call, so a change of the effects switch applies to the next clip.
    const SoundController* controller = SoundController::instance.get();
    if (!controller || !controller->isReady || !controller->isSoundEnable || !clip || !audioSource)
        return;
    audioSource->SetClip(clip);
    audioSource->Play();
}
