// The analytics and attribution events the game sends, taken from its
// signals as the trace takes them, so each event is raised in one place and
// every observer sees the same thing.
//
//   levelLoaded (numbered levels) -> Bridge::SendEventLoadLevel
//   hintRequested                 -> Bridge::SendEventShowHint
//
// A bonus level sends nothing: it has no number of its own (the event
// carries the numbered level it stands before), and counting it would make
// that level look loaded twice.
#pragma once

class Bridge;

/// Connects `bridge` to the game's signals; the connections end with its object.
void ConnectGameAnalytics(Bridge& bridge);
