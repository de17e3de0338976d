/*
 * Keeps one list of sounding voices and drives a backend from it. AudioSource starts, stops and
 * re-levels voices here, while BeginFrame advances their clocks and drops those that are done.
 * Play state is read from the list, not from the backend, so timing is the same on each backend. A
 * voice leaves the list only after its handle went to the backend's Stop, since its reference may
 * be what keeps the samples alive for the mixer.
 */
#include "engine/audio/audio.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/audio/audio_backend.h"
#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/audio/mixer_device.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"

namespace engine {
namespace {

// Voice clocks are sums of float frame steps.
constexpr double kEndTolerance = 1e-5;

}  // namespace

Audio::Audio(Engine& engine) : engine_(engine), backend_(audio_detail::MakeNullBackend()) {}

Audio::~Audio() { StopAll(); }

Audio& Audio::Of(Engine& engine) {
    if (auto* audio = engine.GetSystem<Audio>()) return *audio;
    return engine.AddSystem<Audio>(kSystemOrder, engine);
}

AudioBackendKind Audio::UseBackend(AudioBackendKind wanted) {
    // Handles mean something only to the backend that issued them, so the voices go while it still
    // exists.
    StopAll();
    // The old backend closes its device before a new one opens it.
    backend_.reset();
    if (wanted == AudioBackendKind::Device) {
        std::string error;
        backend_ = audio_detail::MakeDeviceBackend(error);
        if (backend_) {
            kind_ = AudioBackendKind::Device;
            return kind_;
        }
        log::Warning("audio", "No sound: {}; playing on the null backend", error);
    }
    if (wanted == AudioBackendKind::Recording) {
        recorded_.clear();
        backend_ = audio_detail::MakeRecordingBackend(recorded_);
        kind_ = AudioBackendKind::Recording;
        return kind_;
    }
    // Reached for Null and also after a failed device open, which left backend_ null. Other
    // methods call the pointer unchecked, so this function must not return without setting it.
    backend_ = audio_detail::MakeNullBackend();
    kind_ = AudioBackendKind::Null;
    return kind_;
}

void Audio::StartOpeningDevice() { audio_detail::MixerDevice::Instance().StartOpeningPlayback(); }

void Audio::LoadDeviceLibraryAhead() { audio_detail::MixerDevice::Instance().LoadLibraryAhead(); }

std::vector<std::string> Audio::RecordedClips() const {
    std::vector<std::string> names;
    names.reserve(recorded_.size());
    for (const AudioPlayRecord& r : recorded_) names.push_back(r.clip);
    return names;
}

void Audio::StopAll() {
    for (Voice& v : voices_) backend_->Stop(v.handle);
    voices_.clear();
}

float Audio::VolumeOf(const Voice& voice) const {
    const AudioSource* source = voice.source.get();
    if (!source || source->mute()) return 0.0f;
    // A source volume of 0.8 with scale 0.5 gives 0.4; with scale 2 it gives 1.6, cut to 1.
    return std::clamp(source->volume() * voice.volumeScale, 0.0f, 1.0f);
}

void Audio::StartVoice(AudioSource& source, std::shared_ptr<const AudioClip> clip, bool loop,
                       float volumeScale, bool oneShot) {
    // A source has at most one voice of its own. The old one stops before the clip is checked, so
    // playing a null or empty clip still ends the previous sound.
    if (!oneShot) StopVoices(source, true);
    // A zero-length clip must not enter voices_: for a loop, BeginFrame would take fmod by 0.
    if (!clip || clip->empty()) return;
    Voice voice;
    voice.source = Ref<AudioSource>(&source);
    voice.clip = std::move(clip);
    voice.volumeScale = volumeScale;
    voice.loop = loop;
    voice.oneShot = oneShot;
    voice.handle = backend_->Start(*voice.clip, loop, VolumeOf(voice));
    voices_.push_back(std::move(voice));
}

void Audio::StopVoices(const AudioSource& source, bool ownClipOnly) {
    std::erase_if(voices_, [&](const Voice& v) {
        if (v.source.get() != &source || (ownClipOnly && v.oneShot)) return false;
        backend_->Stop(v.handle);
        return true;
    });
}

void Audio::RefreshVolume(const AudioSource& source) {
    for (const Voice& v : voices_)
        if (v.source.get() == &source) backend_->SetVolume(v.handle, VolumeOf(v));
}

const Audio::Voice* Audio::OwnVoice(const AudioSource& source) const {
    for (const Voice& v : voices_)
        if (!v.oneShot && v.source.get() == &source) return &v;
    return nullptr;
}

bool Audio::HasVoices(const AudioSource& source) const {
    return std::any_of(voices_.begin(), voices_.end(),
                       [&](const Voice& v) { return v.source.get() == &source; });
}

std::vector<AudioVoiceInfo> Audio::Voices(const AudioSource& source) const {
    std::vector<AudioVoiceInfo> out;
    if (const Voice* own = OwnVoice(source))
        out.push_back({own->clip, static_cast<float>(own->time), VolumeOf(*own), own->loop, false});
    for (const Voice& v : voices_)
        if (v.oneShot && v.source.get() == &source)
            out.push_back({v.clip, static_cast<float>(v.time), VolumeOf(v), v.loop, true});
    return out;
}

void Audio::BeginFrame() {
    const double dt = engine_.time().unscaledDeltaTime;
    std::erase_if(voices_, [&](Voice& v) {
        // A source destroyed without OnDisable (immediate teardown) still
        // leaves no voice behind.
        bool done = !v.source;
        if (!done) {
            v.time += dt;
            const double length = v.clip->length();
            if (v.loop) {
                // The overshoot is kept so loops do not drift: in a 2 s clip, 2.02 becomes 0.02.
                if (v.time + kEndTolerance >= length)
                    v.time = std::fmod(v.time + kEndTolerance, length) - kEndTolerance;
                // A clock at 1.999995 of 2 s wraps to 0.000005 - 0.00001, just below zero, and is
                // put back to 0.
                if (v.time < 0.0) v.time = 0.0;
            } else {
                done = v.time + kEndTolerance >= length;
            }
        }
        // A clip that ran out needs Stop too: it returns the device channel for reuse.
        if (done) backend_->Stop(v.handle);
        return done;
    });
}

}  // namespace engine
