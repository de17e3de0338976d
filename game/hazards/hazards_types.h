// Registers the hazard and level-prop components of game/hazards.
#pragma once

/// Traps, the cannon, moving objects, physics and screen props, SlotCollider
/// (and the engine's TweenAnimation they rely on).
void RegisterHazardsTypes();
