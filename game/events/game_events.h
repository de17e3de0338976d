// The game's typed events, in one place.
//
// Each signal is raised once, by the code that decides what it reports, and
// only there; observers (the trace writer, screens, sounds, analytics)
// connect to it and never compare game state to find out what happened;
// analytics and attribution observe them too (game/services/game_analytics.h).
// Every signal carries one event struct, so a field can be added without
// touching the observers that do not need it.
//
// Who raises what:
//   sessionStarted   GameController, as it starts: where the player begins
//   levelStarting    GameController, as it begins to load a level (before the
//                    level on stage goes)
//   levelLoaded      GameController, once a level object is on stage
//   levelUnloaded    GameController, as the level on stage is destroyed
//   strokeStarted, strokeExtended, strokeEnded
//                    Pen, when a drawing gesture starts, gains a point, ends
//   pathReleased     Pen, when a drawn path is handed to the level
//   outcomeDecided   GameController, when the attempt is won or lost
//   winStaged        Level, when its win pose is staged
//   levelPassed      GameController, when a won level has played its win out
//   allLevelsPassed  GameController, after the last level is won or skipped
//   hintOffered      GameController and Level, when the player may or may no
//                    longer ask for the hint
//   screenShown/Hidden  BaseUI, when a screen's content is shown or hidden
//   popupOpened/Closed  BasePopup, at the start of an open, at the end of a close
//   coinsChanged, hintsChanged  Wallet, whenever a stored count moves
//   itemCollected    ItemCollect, when the character takes it
//   hintShown        Level, when its hint line is shown
//   hintRequested    GameController, when the player asks for the hint (not
//                    the hint the first levels show by themselves)
//   adLoaded, adShown, adRewarded, adClosed, adFailed, adPaid
//                    AdsManager, on the main thread, for either ad source
//   skinUnlocked     SkinFlags, when a store skin becomes owned
//   skinInUse        ItemSkin, when the store applies the skin in use of a
//                    page (as it starts, and each time one is put in use)
//   hazardChanged    a hazard (game/hazards), when its lethal part turns on or off
//   cannonFired      Cannon, when its bullet is pushed off
//   runStarted       DinoGameController, when a runner run begins to move
//                    (the first tap after opening, or Replay)
//   runnerJumped     Player, when the runner leaves the ground on a tap
//   runOver          DinoGameController, at a game over, with the run's score
//   bestScoreChanged DinoGameController, when a higher best score is stored
//   crossAdsDownloaded  CrossAdsManager, when a promoted game's video download
//                    ends, well (stored in the cache) or not
//   crossAdsRevealed CrossAdsManager, when the panel shows a cached entry
//
// Adding an event (a hazard, the endless runner, ads): declare its struct
// and signal here, raise it where the game decides, document it above.
// Connect with `Connect(owner, handler)` from a component so the connection
// dies with it, or keep a ScopedConnection; signals run on the main thread.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/math.h"
#include "engine/core/signal.h"
#include "game/events/lose_type.h"

class Level;
class BaseUI;
class BasePopup;
class ItemCollect;
class Cannon;
struct LineData;
namespace engine {
class GameObject;
class Template;
}  // namespace engine

namespace game_events {

/// Where a session begins: the first start plays level 1 at once, a player
/// who passed every level goes to the endless runner, anyone else to the menu.
enum class SessionEntry { FirstPlay, AllPassed, Menu };

struct SessionStarted {
    SessionEntry entry;
};

struct LevelStarting {
    int number;  ///< The numbered level (for a bonus level the one it stands before).
    bool bonus;
    bool reload;  ///< Loaded again after a lose (ReloadLevel): screens drop their timed work.
};

struct LevelLoaded {
    Level& level;
    /// GameController::currentLevelID (for a bonus level the numbered level it stands before).
    int number;
    bool bonus;
};

struct LevelUnloaded {
    Level* level;  ///< Null when the object on stage had no Level.
};

struct StrokeChanged {
    engine::Vec2 point;  ///< The pointer, world (the point added, for strokeExtended).
};

struct PathReleased {
    int level;
    size_t points;  ///< Points of the path, the character's root first.
    float length;   ///< World units.
    float ink;      ///< The ink budget, world units.
};

enum class Outcome { Win, Lose };

struct OutcomeDecided {
    Outcome kind;
    int level;
    /// For a lose caused by a trap: the family of the lose animation it chose.
    /// Empty for a win and for a lose no trap caused (a lose box, missing items, a bad landing).
    std::optional<LoseType> loseType;
    /// The head animation chosen for the lose; empty when none was chosen.
    std::string animation;
};

struct LevelStage {
    Level& level;
};

struct AllLevelsPassed {};

struct HintOffered {
    bool offered;
};

struct ScreenChanged {
    BaseUI& screen;
    std::string_view name;  ///< The screen object's name.
};

struct PopupChanged {
    BasePopup& popup;
    std::string_view name;  ///< The popup object's name.
};

struct CounterChanged {
    int total;  ///< The stored count after the change.
    int delta;
};

struct ItemCollected {
    ItemCollect& item;
    std::string_view name;  ///< The item object's name.
};

struct HintShown {
    Level& level;
};

struct HintRequested {
    int level;  ///< GameController::currentLevelID.
};

struct SkinUnlocked {
    std::string_view key;  ///< The store cell's key ("ShopItem_3").
};

/// Exactly one of `line` and `swing` is meant: a line skin carries its look,
/// a character skin the template of its swing item (null when the cell has none).
struct SkinInUse {
    std::string_view key;
    const LineData* line;
    std::shared_ptr<const engine::Template> swing;
};

/// Which ad source an ad event concerns.
enum class AdSource { AdSdk, BackupAds };

struct AdEvent {
    AdSource source;
    std::string_view unitId;
    std::string_view message;  ///< Why it failed (adFailed), else empty.
};

struct AdPaid {
    AdSource source;
    double revenue;  ///< In units of `currency`.
    std::string_view currency;
    std::string_view network;  ///< The ad source that served the video.
};

struct HazardChanged {
    engine::GameObject& hazard;  ///< The object whose component decided.
    std::string_view kind;       ///< That component's type name ("TrapFire119", "SlotCollider").
    bool lethal;                 ///< True when the lethal part was just switched on.
};

struct CannonFired {
    Cannon& cannon;
    float forceX, forceY;  ///< The force added to the bullet, newtons.
};

struct RunStarted {
    bool replay;  ///< Started by Replay (true) or by the first tap after opening.
};

struct RunnerJumped {
    float score;  ///< The run's score at the jump.
};

struct RunOver {
    float score;  ///< Distance of the run.
    float best;   ///< The stored best score after the run.
};

struct BestScoreChanged {
    float best;      ///< The new stored best score.
    float previous;  ///< The best score it replaced.
};

struct CrossAdsDownloaded {
    int id;                  ///< The entry's id, which names its cache file.
    int position;            ///< Its place in the received list.
    std::string_view error;  ///< Empty when the video is now in the cache.
};

struct CrossAdsRevealed {
    int id;                     ///< The entry on display.
    std::string_view gameName;  ///< The name the panel shows.
};

inline engine::Signal<const SessionStarted&> sessionStarted;
inline engine::Signal<const LevelStarting&> levelStarting;
inline engine::Signal<const LevelLoaded&> levelLoaded;
inline engine::Signal<const LevelUnloaded&> levelUnloaded;
inline engine::Signal<const StrokeChanged&> strokeStarted;
inline engine::Signal<const StrokeChanged&> strokeExtended;
inline engine::Signal<const StrokeChanged&> strokeEnded;
inline engine::Signal<const PathReleased&> pathReleased;
inline engine::Signal<const OutcomeDecided&> outcomeDecided;
inline engine::Signal<const LevelStage&> winStaged;
inline engine::Signal<const LevelStage&> levelPassed;
inline engine::Signal<const AllLevelsPassed&> allLevelsPassed;
inline engine::Signal<const HintOffered&> hintOffered;
inline engine::Signal<const ScreenChanged&> screenShown;
inline engine::Signal<const ScreenChanged&> screenHidden;
inline engine::Signal<const PopupChanged&> popupOpened;
inline engine::Signal<const PopupChanged&> popupClosed;
inline engine::Signal<const CounterChanged&> coinsChanged;
inline engine::Signal<const CounterChanged&> hintsChanged;
inline engine::Signal<const ItemCollected&> itemCollected;
inline engine::Signal<const HintShown&> hintShown;
inline engine::Signal<const HintRequested&> hintRequested;
inline engine::Signal<const SkinUnlocked&> skinUnlocked;
inline engine::Signal<const SkinInUse&> skinInUse;
inline engine::Signal<const AdEvent&> adLoaded;
inline engine::Signal<const AdEvent&> adShown;
inline engine::Signal<const AdEvent&> adRewarded;
inline engine::Signal<const AdEvent&> adClosed;
inline engine::Signal<const AdEvent&> adFailed;
inline engine::Signal<const AdPaid&> adPaid;
inline engine::Signal<const HazardChanged&> hazardChanged;
inline engine::Signal<const CannonFired&> cannonFired;
inline engine::Signal<const RunStarted&> runStarted;
inline engine::Signal<const RunnerJumped&> runnerJumped;
inline engine::Signal<const RunOver&> runOver;
inline engine::Signal<const BestScoreChanged&> bestScoreChanged;
inline engine::Signal<const CrossAdsDownloaded&> crossAdsDownloaded;
inline engine::Signal<const CrossAdsRevealed&> crossAdsRevealed;

}  // namespace game_events
