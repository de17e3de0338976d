/*
 * Keeps the playback settings of one source and turns calls into voice requests to the Audio
 * system, which holds the voices. Play and PlayOneShot pass CanPlay first, then hand clip, loop
 * flag and volume scale to StartVoice. The other calls go through FindAudio and have no effect, or
 * report silence, when it returns null. Enabling and disabling the component lead into Play and
 * Stop.
 */
#include "engine/audio/audio_source.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/audio.h"
#include "engine/audio/audio_clip.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/resources/type_registry.h"

namespace engine {

void AudioSource::Reflect(ComponentType<AudioSource>& type) {
    type.Field("clip", &AudioSource::clip_)
        .Setter<float>("volume",
                       [](AudioSource& source, const nlohmann::json& value, LoadContext& ctx,
                          std::string& error) {
                           // Parsed into a local so that a rejected value leaves volume_ as it
                           // was. A template value out of range is an error here, while SetVolume
                           // clamps it.
                           float volume = 0.0f;
                           if (!FieldTraits<float>::Parse(value, volume, ctx, error)) return false;
                           if (volume < 0.0f || volume > 1.0f) {
                               error = "volume must be between 0 and 1, got " + value.dump();
                               return false;
                           }
                           source.volume_ = volume;
                           return true;
                       })
        .Field("loop", &AudioSource::loop_)
        .Field("playOnAwake", &AudioSource::playOnAwake_)
        .Field("mute", &AudioSource::mute_);
}

void RegisterAudioTypes() { TypeRegistry::Instance().Register<AudioSource>("AudioSource"); }

// The object is tested first, so engine() is not reached on a source without one.
Audio* AudioSource::FindAudio() const {
    return gameObject() ? engine().GetSystem<Audio>() : nullptr;
}

void AudioSource::SetClip(std::shared_ptr<AudioClip> clip) {
    // Setting the same clip again returns early and lets it play on.
    if (clip == clip_) return;
    // Stops the old clip before clip_ changes; `true` limits this to the own voice, where Stop()
    // passes false.
    if (Audio* audio = FindAudio()) audio->StopVoices(*this, true);
    clip_ = std::move(clip);
}

void AudioSource::SetVolume(float volume) {
    // NaN is caught first because std::clamp would let it through.
    volume_ = std::isnan(volume) ? 0.0f : std::clamp(volume, 0.0f, 1.0f);
    if (Audio* audio = FindAudio()) audio->RefreshVolume(*this);
}

void AudioSource::SetMute(bool mute) {
    mute_ = mute;
    if (Audio* audio = FindAudio()) audio->RefreshVolume(*this);
}

bool AudioSource::CanPlay(std::string_view what) const {
    if (gameObject() && isActiveAndEnabled() && !isDestroying()) return true;
    log::Warning("audio", "{} on \"{}\" ignored: the AudioSource is disabled or inactive", what,
                 gameObject() ? gameObject()->name() : std::string("?"));
    return false;
}

void AudioSource::Play() {
    if (!CanPlay("Play")) return;
    if (Audio* audio = SystemOf<Audio>(engine(), "Audio"))
        audio->StartVoice(*this, clip_, loop_, 1.0f, false);
}

void AudioSource::PlayOneShot(const std::shared_ptr<AudioClip>& clip, float volumeScale) {
    if (!clip) {
        log::Warning("audio", "PlayOneShot on \"{}\" without a clip",
                     gameObject() ? gameObject()->name() : "?");
        return;
    }
    if (!CanPlay("PlayOneShot")) return;
    // One-shots ignore loop_. The scale has no upper limit: 2 is passed on as 2, while -1 and NaN
    // become 0.
    if (Audio* audio = SystemOf<Audio>(engine(), "Audio"))
        audio->StartVoice(*this, clip, false,
                          std::isnan(volumeScale) ? 0.0f : std::max(volumeScale, 0.0f), true);
}

void AudioSource::Stop() {
    if (Audio* audio = FindAudio()) audio->StopVoices(*this, false);
}

bool AudioSource::isPlaying() const {
    const Audio* audio = FindAudio();
    return audio && audio->HasVoices(*this);
}

float AudioSource::time() const {
    const Audio* audio = FindAudio();
    // Null without an Audio system as well as without an own voice; both read as 0 seconds.
    const Audio::Voice* own = audio ? audio->OwnVoice(*this) : nullptr;
    return own ? static_cast<float>(own->time) : 0.0f;
}

void AudioSource::OnEnable() {
    // The clip test keeps a source without one from calling Play().
    if (playOnAwake_ && clip_) Play();
}

void AudioSource::OnDisable() { Stop(); }

}  // namespace engine
