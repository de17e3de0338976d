/*
 * Forwards two game signals to the bridge; both handlers hold it by reference, so it must stay
 * alive while they are connected.
 */
#include "game/services/game_analytics.h"

#include "game/events/game_events.h"
#include "game/services/bridge.h"

void ConnectGameAnalytics(Bridge& bridge) {
    game_events::levelLoaded.Connect(bridge, [&bridge](const game_events::LevelLoaded& e) {
        if (!e.bonus) bridge.SendEventLoadLevel(e.number);
    });
    game_events::hintRequested.Connect(bridge, [&bridge](const game_events::HintRequested& e) {
        bridge.SendEventShowHint(e.level);
    });
}
