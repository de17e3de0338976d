// What the level verifier checks and how strictly: the range of levels,
// how a person plays (reading delay, finger pace, how long they hold before
// letting go), the shortcut fan, and the rules for single levels and for
// ranges of levels. The data lives in the resource "Settings/verify".
#pragma once

#include <functional>
#include <set>
#include <string>
#include <vector>

/// The shape of a display, as its width and height (9 and 19.5).
struct DisplayShape {
    float width = 9.0f;
    float height = 16.0f;
    float aspect() const { return width / height; }
    /// "9:19.5".
    std::string Name() const;
};

/// How the playtests play and the rules every level keeps.
struct PlaytestRules {
    /// Seconds from the level's appearance to the finger going down.
    float readingDelay = 1.0f;
    /// Finger pace along a route, world units per second.
    float fingerSpeed = 8.0f;
    /// Release moments: every `sweepStep` s over `sweepSeconds` s after the stroke is drawn.
    float sweepSeconds = 10.0f;
    float sweepStep = 0.1f;
    /// A level with timed hazards wins at no less than this share of the moments...
    float minWinShare = 0.3f;
    /// ...and loses at no run of moments longer than this (seconds).
    float maxLosingStretch = 8.0f;
    /// The shortcut fan: a stroke every `fanStepDegrees`, at these shares of the ink budget,
    /// clipped to the view of each display.
    float fanStepDegrees = 5.0f;
    std::vector<float> fanInkShares = {0.25f, 0.5f, 0.75f, 1.0f};
    std::vector<DisplayShape> fanDisplays = {{9.0f, 19.5f}, {3.0f, 4.0f}};
    /// On a level with timed hazards a lazy stroke is also let go after
    /// these holds (seconds): the straight stroke and the drops after each,
    /// the fan's strokes after each in turn.
    std::vector<float> lazyHolds = {0.0f, 1.5f, 3.0f, 4.5f};
    /// Routes are compared after resampling to this many points; a mean
    /// distance up to `copyDistance` makes a copy.
    int routeSamples = 64;
    float copyDistance = 0.8f;
};

/// Rules over the levels from..to taken together (their shares).
struct RangeRule {
    int from = 1;
    int to = 1;
    /// No start-and-goal placement is shared by more than this share of the levels.
    float maxPlacementShare = 1.0f;
    /// At least this share has the goal level with or above the character.
    float minGoalLevelOrAboveShare = 0.0f;
    /// At most this share of the routes copies an earlier level's.
    float maxCopyShare = 1.0f;
};

/// Where the gameplay screen's title band begins (`top`, and up) and its
/// button band (`bottom`, and down), as y in the 9:16 view of the scene's
/// camera. At a level's start its character, swing item and goal lie between.
struct ScreenBands {
    float top = 7.75f;
    float bottom = -7.6f;
};

struct VerifySettings {
    int from = 1;
    /// Last level checked; 0: the last level that exists.
    int to = 0;
    /// Game seconds an attempt may take after its release before it counts as undecided.
    float timeLimit = 20.0f;
    /// Game seconds a level is left alone.
    float idleSeconds = 10.0f;
    /// Teaching levels: a lazy stroke may win them.
    std::set<int> straightLineExempt;
    /// Levels about to be remade: checked and shown, but the playtest rules
    /// (release windows, shortcuts, copies, display) do not fail them, and
    /// they are left out of the range rules and of the routes others are compared with.
    std::set<int> pendingRemake;
    /// Treat every level as final (the pending list is ignored).
    bool ignorePending = false;
    /// Drops are tried every `dropSpacing` units across the stage, from x = -dropReach to
    /// dropReach.
    float dropSpacing = 0.5f;
    float dropReach = 5.0f;
    PlaytestRules rules;
    ScreenBands bands;
    /// Swing skins whose items the display and band rules also check at the
    /// level's start, besides the skin in use (resource paths).
    std::vector<std::string> skins = {"Skins/Swing_Balloon", "Skins/Swing_Propeller"};
    std::vector<RangeRule> ranges;
    /// Polled between frames; when it returns true the run ends early (a signal).
    std::function<bool()> stopRequested;

    bool Pending(int level) const { return !ignorePending && pendingRemake.contains(level); }
    bool ShortcutExempt(int level) const { return straightLineExempt.contains(level); }
};

/// Reads "Settings/verify" into `settings` (keys left out keep their
/// defaults); a missing or bad file is reported in `error`, naming the
/// file and the value.
bool LoadVerifySettings(VerifySettings& settings, std::string& error);
