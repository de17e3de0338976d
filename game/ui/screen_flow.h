// The screen changes that follow play: where a session starts, the win
// screen once a won level has played out (or, without one, the next level
// under the fade), and the endless screen after the last level. Level play
// announces each of these (game/events/game_events.h) and never opens a
// screen itself; this is the one place that answers with screens.
#pragma once

class UIController;

/// Connects `ui` to level play's announcements; the connections end with its object.
void ConnectScreenFlow(UIController& ui);
