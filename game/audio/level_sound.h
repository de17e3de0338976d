// LevelSound: a level's own win and lose clips, played on the level's own
// audio source (replacing whatever it was playing) when the sound
// controller is ready and effects are on. A clip that is not set plays
// nothing.
#pragma once

#include <memory>
#include <string_view>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/core/component.h"

namespace engine {
template <typename T>
class ComponentType;
}

class LevelSound : public engine::Component {
public:
    /// The level's audio source: found when the level starts, on this
    /// object or the nearest parent that has one.
    engine::Ref<engine::AudioSource> audioSource;
    /// Clips set on the level object; each may be unset.
    std::shared_ptr<engine::AudioClip> winSound, loseSound, loseCollectSound;

    /// Template fields: winSound, loseSound, loseCollectSound.
    static void Reflect(engine::ComponentType<LevelSound>& type);
    std::string_view typeName() const override { return "LevelSound"; }

    /// Plays winSound; the level calls it when it is won.
    void PlayWinSound() { PlayOwn(winSound); }
    /// Plays loseSound; the level calls it when it is lost.
    void PlayLoseSound() { PlayOwn(loseSound); }
    /// Plays loseCollectSound; the level calls it when it is lost for want of items.
    void PlayLoseCollectSound() { PlayOwn(loseCollectSound); }

    /// Finds audioSource unless the template set it; logs an error when there is none.
    void Start() override;

private:
    void PlayOwn(const std::shared_ptr<engine::AudioClip>& clip);
};
