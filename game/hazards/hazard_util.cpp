/*
 * Gives the hazard components a common way to read the attempt's state, play sounds and
 * animations, and switch lethal parts. Nothing is stored here between calls: the level and the
 * sound controller are looked up through scene_links each time.
 */
#include "game/hazards/hazard_util.h"

#include <string>

#include "engine/anim/skeleton_component.h"
#include "engine/core/block_pool.h"
#include "engine/core/game_object.h"
#include "game/events/game_events.h"
#include "game/level_play/play_links.h"

namespace hazards {

bool AttemptDecided() {
    const Level* level = scene_links::CurrentLevel();
    return level && (level->isWin || level->isLose);
}

void PlayClip(const std::shared_ptr<engine::AudioClip>& clip) {
    if (SoundController* sound = scene_links::Sound()) sound->PlayAudioClip(clip);
}

void PlayOnce(engine::SkeletonAnimation& anim, std::string_view name) {
    anim.state().SetAnimation(0, name, false);
}

void OnCompleteOnce(engine::SkeletonAnimation& anim, std::string_view name,
                    engine::Component& owner, engine::InlineFunction<void()> action) {
    // The listener id exists only after the handler has been added, so handler and caller share
    // this slot, filled in afterwards.
    auto id = engine::MakePooledShared<engine::AnimationState::ListenerId>(0);
    engine::AnimationState& state = anim.state();
    *id = state.AddCompleteListener(
        [&state, id, name = std::string(name), action = std::move(action)](engine::TrackEntry& e) {
            // Completions of other animations leave the handler waiting.
            if (e.animationName() != name) return;
            state.RemoveListener(*id);
            action();
        },
        engine::Ref<engine::Object>(&owner));
}

void SetLethal(engine::GameObject* part, bool lethal, engine::GameObject& hazard,
               std::string_view kind) {
    // Asking for the state the part already has raises no event.
    if (!part || part->activeSelf() == lethal) return;
    part->SetActive(lethal);
    game_events::hazardChanged.Emit({hazard, kind, lethal});
}

}  // namespace hazards
