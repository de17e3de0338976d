// CharacterCollision: on the character's body; turns its contacts with
// tagged colliders into the level's outcomes.
//
// Solid contacts (first one only, see isDetected): "BoxDetect" catches the
// character with smoke and the detect sound (a lose, delayed on the layer
// "BoxContainWin"), "Trap" loses with the Trap's animation, "BoxLose"
// releases the character and loses. Triggers: "BoxWater" sinks the body
// (gravity x0.25, mass x0.5 on every entry), "BoxWin" halts the run and asks
// for the win check, "BoxLose" and "Trap" lose.
//
// Trap: on a hazard tagged "Trap" (or on a "BoxDetect" that shows an impact).
#pragma once

#include <string_view>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "game/events/lose_type.h"

namespace engine {
template <typename T>
class ComponentType;
class GameObject;
class SkeletonAnimation;
}  // namespace engine

/// Tag and layer names that level templates use.
namespace level_tags {
inline constexpr std::string_view kPlayer = "Player";
inline constexpr std::string_view kBoxWin = "BoxWin";
inline constexpr std::string_view kBoxLose = "BoxLose";
inline constexpr std::string_view kBoxDetect = "BoxDetect";
inline constexpr std::string_view kTrap = "Trap";
inline constexpr std::string_view kBoxWater = "BoxWater";
inline constexpr std::string_view kTowel = "Towel";
/// Physics layer of a detect box that surrounds a win zone.
inline constexpr std::string_view kBoxContainWinLayer = "BoxContainWin";
}  // namespace level_tags

class CharacterCollision : public engine::Component {
public:
    /// Factors applied to the body on each entry into water.
    static constexpr float kWaterGravityFactor = 0.25f;
    static constexpr float kWaterMassFactor = 0.5f;

    std::string_view typeName() const override { return "CharacterCollision"; }

    void OnCollisionEnter2D(const engine::Collision2D& collision) override;
    void OnTriggerEnter2D(engine::Collider2D& other) override;
};

class Trap : public engine::Component {
public:
    /// The lose animation family this hazard causes.
    LoseType trapType = LoseType::Normal;

    /// Template fields: trapType, trapBefore, trapAfter, impactEffect.
    static void Reflect(engine::ComponentType<Trap>& type);
    std::string_view typeName() const override { return "Trap"; }

    /// Swaps the look (when both are set) and shows the impact at `posDetect`.
    void Detection(engine::Vec3 posDetect);

private:
    engine::Ref<engine::GameObject> trapBefore, trapAfter;
    engine::Ref<engine::SkeletonAnimation> impactEffect;
};
