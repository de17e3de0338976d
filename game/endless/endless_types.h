// Registers the endless runner's component types with the template registry.
#pragma once

/// Endless, DinoGameController, Player, Ground, the spawners, Despawn,
/// Obstacle, AnimatedSprite and ObjectPoolManager.
void RegisterEndlessTypes();
