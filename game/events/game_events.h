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
//   outcomeDecided   LevelAttempt, when the attempt is won or lost
//   winStaged        Level, when its win pose is staged
//   levelPassed      LevelAttempt, when a won level has played its win out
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
// and signal here (a member of Signals and its SignalOf), raise it where
// the game decides, document it above.
// Connect with `Connect(owner, handler)` from a component so the connection
// dies with it, or keep a ScopedConnection; signals run on the main thread.
// The signals live in the current engine::Context (Signals, below): a test
// or a second engine inside its own context sees only its own.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "engine/core/context.h"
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

/// Every signal of the game. One set lives in each engine::Context, so two
/// engines in one process, each inside its own context, share none.
struct Signals {
    engine::Signal<const SessionStarted&> sessionStarted;
    engine::Signal<const LevelStarting&> levelStarting;
    engine::Signal<const LevelLoaded&> levelLoaded;
    engine::Signal<const LevelUnloaded&> levelUnloaded;
    engine::Signal<const StrokeChanged&> strokeStarted;
    engine::Signal<const StrokeChanged&> strokeExtended;
    engine::Signal<const StrokeChanged&> strokeEnded;
    engine::Signal<const PathReleased&> pathReleased;
    engine::Signal<const OutcomeDecided&> outcomeDecided;
    engine::Signal<const LevelStage&> winStaged;
    engine::Signal<const LevelStage&> levelPassed;
    engine::Signal<const AllLevelsPassed&> allLevelsPassed;
    engine::Signal<const HintOffered&> hintOffered;
    engine::Signal<const ScreenChanged&> screenShown;
    engine::Signal<const ScreenChanged&> screenHidden;
    engine::Signal<const PopupChanged&> popupOpened;
    engine::Signal<const PopupChanged&> popupClosed;
    engine::Signal<const CounterChanged&> coinsChanged;
    engine::Signal<const CounterChanged&> hintsChanged;
    engine::Signal<const ItemCollected&> itemCollected;
    engine::Signal<const HintShown&> hintShown;
    engine::Signal<const HintRequested&> hintRequested;
    engine::Signal<const SkinUnlocked&> skinUnlocked;
    engine::Signal<const SkinInUse&> skinInUse;
    engine::Signal<const AdEvent&> adLoaded;
    engine::Signal<const AdEvent&> adShown;
    engine::Signal<const AdEvent&> adRewarded;
    engine::Signal<const AdEvent&> adClosed;
    engine::Signal<const AdEvent&> adFailed;
    engine::Signal<const AdPaid&> adPaid;
    engine::Signal<const HazardChanged&> hazardChanged;
    engine::Signal<const CannonFired&> cannonFired;
    engine::Signal<const RunStarted&> runStarted;
    engine::Signal<const RunnerJumped&> runnerJumped;
    engine::Signal<const RunOver&> runOver;
    engine::Signal<const BestScoreChanged&> bestScoreChanged;
    engine::Signal<const CrossAdsDownloaded&> crossAdsDownloaded;
    engine::Signal<const CrossAdsRevealed&> crossAdsRevealed;
};

/// One of the game's signals, found in the current context each time it is
/// used; it reads like the engine::Signal it stands for.
template <typename Event, engine::Signal<const Event&> Signals::*Member>
struct SignalOf {
    engine::Signal<const Event&>& signal() const {
        return engine::Context::Current().Get<Signals>().*Member;
    }
    operator engine::Signal<const Event&>&() const { return signal(); }

    void Emit(const Event& event) const { signal().Emit(event); }
    template <typename... Args>
    engine::Connection Connect(Args&&... args) const {
        return signal().Connect(std::forward<Args>(args)...);
    }
};

inline constexpr SignalOf<SessionStarted, &Signals::sessionStarted> sessionStarted{};
inline constexpr SignalOf<LevelStarting, &Signals::levelStarting> levelStarting{};
inline constexpr SignalOf<LevelLoaded, &Signals::levelLoaded> levelLoaded{};
inline constexpr SignalOf<LevelUnloaded, &Signals::levelUnloaded> levelUnloaded{};
inline constexpr SignalOf<StrokeChanged, &Signals::strokeStarted> strokeStarted{};
inline constexpr SignalOf<StrokeChanged, &Signals::strokeExtended> strokeExtended{};
inline constexpr SignalOf<StrokeChanged, &Signals::strokeEnded> strokeEnded{};
inline constexpr SignalOf<PathReleased, &Signals::pathReleased> pathReleased{};
inline constexpr SignalOf<OutcomeDecided, &Signals::outcomeDecided> outcomeDecided{};
inline constexpr SignalOf<LevelStage, &Signals::winStaged> winStaged{};
inline constexpr SignalOf<LevelStage, &Signals::levelPassed> levelPassed{};
inline constexpr SignalOf<AllLevelsPassed, &Signals::allLevelsPassed> allLevelsPassed{};
inline constexpr SignalOf<HintOffered, &Signals::hintOffered> hintOffered{};
inline constexpr SignalOf<ScreenChanged, &Signals::screenShown> screenShown{};
inline constexpr SignalOf<ScreenChanged, &Signals::screenHidden> screenHidden{};
inline constexpr SignalOf<PopupChanged, &Signals::popupOpened> popupOpened{};
inline constexpr SignalOf<PopupChanged, &Signals::popupClosed> popupClosed{};
inline constexpr SignalOf<CounterChanged, &Signals::coinsChanged> coinsChanged{};
inline constexpr SignalOf<CounterChanged, &Signals::hintsChanged> hintsChanged{};
inline constexpr SignalOf<ItemCollected, &Signals::itemCollected> itemCollected{};
inline constexpr SignalOf<HintShown, &Signals::hintShown> hintShown{};
inline constexpr SignalOf<HintRequested, &Signals::hintRequested> hintRequested{};
inline constexpr SignalOf<SkinUnlocked, &Signals::skinUnlocked> skinUnlocked{};
inline constexpr SignalOf<SkinInUse, &Signals::skinInUse> skinInUse{};
inline constexpr SignalOf<AdEvent, &Signals::adLoaded> adLoaded{};
inline constexpr SignalOf<AdEvent, &Signals::adShown> adShown{};
inline constexpr SignalOf<AdEvent, &Signals::adRewarded> adRewarded{};
inline constexpr SignalOf<AdEvent, &Signals::adClosed> adClosed{};
inline constexpr SignalOf<AdEvent, &Signals::adFailed> adFailed{};
inline constexpr SignalOf<AdPaid, &Signals::adPaid> adPaid{};
inline constexpr SignalOf<HazardChanged, &Signals::hazardChanged> hazardChanged{};
inline constexpr SignalOf<CannonFired, &Signals::cannonFired> cannonFired{};
inline constexpr SignalOf<RunStarted, &Signals::runStarted> runStarted{};
inline constexpr SignalOf<RunnerJumped, &Signals::runnerJumped> runnerJumped{};
inline constexpr SignalOf<RunOver, &Signals::runOver> runOver{};
inline constexpr SignalOf<BestScoreChanged, &Signals::bestScoreChanged> bestScoreChanged{};
inline constexpr SignalOf<CrossAdsDownloaded, &Signals::crossAdsDownloaded> crossAdsDownloaded{};
inline constexpr SignalOf<CrossAdsRevealed, &Signals::crossAdsRevealed> crossAdsRevealed{};

}  // namespace game_events
