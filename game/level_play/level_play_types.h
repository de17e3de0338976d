// Registration of the level-play components for templates.
#pragma once

/// Registers GameController, Pen, Level, Pose, CharacterController,
/// CharacterCollision, Trap, SwingItem, Hint, LineAnimator, Tutorial,
/// ItemCollect and ItemCollectSuggest with the TypeRegistry, with
/// the engine types they use. Call once at start-up, before loading the main
/// scene or a level.
void RegisterLevelPlayTypes();
