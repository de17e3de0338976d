// Registration of the game's audio components for templates.
#pragma once

/// Registers SoundController and LevelSound (and the engine's AudioSource
/// they use) with the TypeRegistry. Call once at start-up, before loading
/// the main scene or a level.
void RegisterAudioGameTypes();
