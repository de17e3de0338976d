// Pose: one end scene of a level (before the end, win, lose, lose for
// missing items). It collects its sprites and skeletons when it starts; a
// pose that is not `isBefore` hides itself then. FadeIn shows it and, once a
// skeleton has faded in, switches its effect objects on; FadeOut makes it
// vanish at once (scale 0) while keeping alpha 0 for a later FadeIn.
#pragma once

#include <string_view>
#include <vector>

#include "engine/core/component.h"

namespace engine {
template <typename T>
class ComponentType;
class GameObject;
class SpriteRenderer;
class SkeletonAnimation;
}  // namespace engine

class Pose : public engine::Component {
public:
    /// Effect objects switched on once the pose has faded in, off when it hides or fades out.
    std::vector<engine::Ref<engine::GameObject>> effect;

    /// Template fields: effect, duration (seconds, default 0.25), isBefore.
    static void Reflect(engine::ComponentType<Pose>& type);
    std::string_view typeName() const override { return "Pose"; }

    /// Scale 1; sprites and skeletons fade to alpha 1 over `duration`; effects on after a
    /// skeleton's fade.
    void FadeIn();
    /// Effects off; sprites and skeletons fade to 0; scale 0 at once.
    void FadeOut();
    /// Effects off; every sprite and skeleton at alpha 0 at once.
    void Hide();

    /// The pose is visible from the start.
    bool isBeforePose() const { return isBefore; }

    /// Collects the sprites and skeletons (own and children's); hides unless isBefore.
    void Start() override;

private:
    void SetEffectsActive(bool active);

    std::vector<engine::Ref<engine::SpriteRenderer>> sprites;
    std::vector<engine::Ref<engine::SkeletonAnimation>> skeletons;
    float duration = 0.25f;
    bool isBefore = false;
};
