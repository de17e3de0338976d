// AudioSource: a component that plays clips through the Audio system.
//
// A source has its own clip, played with Play() (once or looping), and any
// number of one-shots on top (PlayOneShot), so several effects can sound at
// once from one source. Volume and mute apply at once to everything the
// source is playing. Disabling the source or deactivating its object stops
// it; with playOnAwake it starts its clip each time it becomes enabled.
//
// Template fields: clip (resource path or null), volume (0..1), loop,
// playOnAwake, mute. See audio.h for the clock voices run on.
#pragma once

#include <memory>
#include <string_view>

#include "engine/core/component.h"

namespace engine {

class Audio;
class AudioClip;
template <typename T>
class ComponentType;

class AudioSource final : public Component {
public:
    /// Template fields: clip, volume, loop, playOnAwake, mute.
    static void Reflect(ComponentType<AudioSource>& type);

    /// The source's own clip (null: none).
    const std::shared_ptr<AudioClip>& clip() const { return clip_; }
    /// Replaces the own clip; the old one stops if it was playing (one-shots go on).
    void SetClip(std::shared_ptr<AudioClip> clip);
    /// Volume, 0..1.
    float volume() const { return volume_; }
    /// Sets the volume, clamped to 0..1; heard at once.
    void SetVolume(float volume);
    /// Whether Play() repeats the clip without end.
    bool loop() const { return loop_; }
    /// Takes effect at the next Play().
    void SetLoop(bool loop) { loop_ = loop; }
    /// Whether the clip starts by itself when the source becomes enabled.
    bool playOnAwake() const { return playOnAwake_; }
    /// Takes effect the next time the source becomes enabled.
    void SetPlayOnAwake(bool playOnAwake) { playOnAwake_ = playOnAwake; }
    /// A muted source keeps playing (its clock runs) without being heard.
    bool mute() const { return mute_; }
    /// Mutes or unmutes at once.
    void SetMute(bool mute);

    /// Starts the own clip from its beginning (restarting it if it plays).
    /// Nothing happens without a clip or while the source is disabled.
    void Play();
    /// Plays `clip` once on top of everything else, at volume × `volumeScale`.
    /// A null clip is logged as a warning naming the object.
    void PlayOneShot(const std::shared_ptr<AudioClip>& clip, float volumeScale = 1.0f);
    /// Stops the own clip and every one-shot.
    void Stop();
    /// True while the own clip or any one-shot is sounding.
    bool isPlaying() const;
    /// Seconds into the own clip; 0 when it is not playing.
    float time() const;

    std::string_view typeName() const override { return "AudioSource"; }
    /// Plays the clip when playOnAwake is set.
    void OnEnable() override;
    /// Stops everything the source plays.
    void OnDisable() override;

private:
    /// The engine's Audio system if it exists; only starting a sound creates it.
    Audio* FindAudio() const;
    /// Logs a warning and returns false when the source cannot play now.
    bool CanPlay(std::string_view what) const;

    std::shared_ptr<AudioClip> clip_;
    float volume_ = 1.0f;
    bool loop_ = false;
    bool playOnAwake_ = true;
    bool mute_ = false;
};

/// Registers AudioSource with the TypeRegistry. Call once at start-up (the
/// app and tests do), before loading templates that use it.
void RegisterAudioTypes();

}  // namespace engine
