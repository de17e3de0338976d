// One call that registers every component type the game's templates use:
// the engine's and the game's own. The app, tools and scene tests call it
// once before loading templates.
#pragma once

void RegisterGameTypes();
