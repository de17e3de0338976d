// Registration of the game's screens for templates.
#pragma once

/// Registers Win and MainMenu with the TypeRegistry. Call once at start-up,
/// before loading the main scene.
void RegisterScreensTypes();
