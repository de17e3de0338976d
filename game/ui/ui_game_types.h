// Registration of the game's UI components for templates.
#pragma once

/// Registers UIController, the screen and popup bases, the gameplay, main
/// menu and win screens, the store popup and its cells, the fly-to-counter
/// views, ButtonRewarded, the rewarded-video overlay, BaseButton and ParticleMask with the
/// TypeRegistry (and the engine's UI types they use). Call once at start-up,
/// before loading the main scene.
void RegisterUiGameTypes();
