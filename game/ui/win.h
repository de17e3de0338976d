// Win: the screen shown after a level has been won.
//
// It frames the finished level, plays the win effects and the level's
// ending picture, shows the coins earned and offers the ways on:
//   Next        pays coinEarned with the counter pulse, then the next level;
//   Extra coin  a rewarded video, then coinEarned x the multiplier under the
//               sweeping indicator (in place of coinEarned, not on top);
//   Back        pays coinEarned at once, then level select;
//   Next on a replay (a level passed before): no coins, then the next level.
// After a win of the last level every way on but Back leads to the endless
// screen; opening the screen for that win stores that every level is passed.
//
// One way on per opening: once one has been taken, further taps (and a
// video reward arriving late) are dropped until the screen opens again, so
// coins are never paid twice. Next, Extra coin and Back also wait while
// coins fly to the counter. Calls into absent screens are skipped.
#pragma once

#include <string_view>
#include <vector>

#include "engine/core/object.h"
#include "engine/resources/record_type.h"
#include "engine/tween/tween.h"
#include "game/ui/base_ui.h"

namespace engine {
class CanvasGroup;
class GameObject;
class ParticleSystem;
class Text;
class UiImage;
template <typename T>
class ComponentType;
}  // namespace engine

/// A multiplier mark of the extra-coin bar.
struct ItemExtra {
    /// The object marking the multiplier's place on the bar.
    engine::Ref<engine::GameObject> item;
    /// The multiplier.
    int value = 1;

    /// Record fields: item, value.
    static void Reflect(engine::RecordType<ItemExtra>& t);
};

class CrossAds;

class Win : public BaseUI {
public:
    /// Seconds of the screen's fade-in.
    static constexpr float kFadeInSeconds = 1.0f;
    /// Seconds each button takes to grow.
    static constexpr float kButtonGrowSeconds = 0.25f;
    /// Seconds between the extra-coin button and Next of a first win.
    static constexpr float kNextAfterExtraSeconds = 1.5f;
    /// Seconds of one sweep of the indicator.
    static constexpr float kSweepSeconds = 1.0f;
    /// Seconds of the level framing.
    static constexpr float kFramingSeconds = 0.5f;
    /// Scale of the level while framed.
    static constexpr float kFramingScale = 0.9f;
    /// Seconds of the ending picture's fade-in.
    static constexpr float kEndingFadeSeconds = 0.25f;

    /// The alpha of the whole screen; found on `container`.
    engine::Ref<engine::CanvasGroup> canvasGroup;
    /// The point of the display to which the level's focus point is brought.
    engine::Ref<engine::GameObject> centerPoint;
    /// The win effects, played with their children once the level is framed.
    std::vector<engine::Ref<engine::ParticleSystem>> effectWin;
    /// The extra-coin button.
    engine::Ref<engine::GameObject> btnExtraCoin;
    /// Next of a first win.
    engine::Ref<engine::GameObject> btnNextLevel;
    /// The multiplier marks of the bar.
    std::vector<ItemExtra> listItemExtra;
    /// The indicator sweeping between `start` and `end`.
    engine::Ref<engine::GameObject> point;
    engine::Ref<engine::GameObject> start, end;
    /// The coins earned, and the coins times the multiplier under the indicator.
    engine::Ref<engine::Text> textCoinEarned, textCoinExtra;
    /// The coins earned by this win (the level's coinEarned).
    int coinEarned = 0;
    /// The level's ending picture; transparent when the level has none.
    engine::Ref<engine::UiImage> endingImage;
    /// Objects shown only on a first win.
    std::vector<engine::Ref<engine::GameObject>> listObjNext;
    /// Next of a replayed level.
    engine::Ref<engine::GameObject> btnNextOnReplay;
    /// Where this screen shows the cross-promotion panel.
    engine::Ref<CrossAds> crossAds;

    /// Template fields: container (BaseUI) and every field above but
    /// canvasGroup and coinEarned.
    static void Reflect(engine::ComponentType<Win>& type);
    std::string_view typeName() const override { return "Win"; }

    /// Chooses the form, starts the indicator, fades in, grows the buttons
    /// (the rate rule runs as the extra-coin button has grown, 1.25 s in),
    /// plays the fanfare, frames the level and shows the cross-promotion panel.
    void OnOpen() override;
    /// Stops the effects, hides the cross-promotion panel, stops the indicator,
    /// hides the screen.
    void OnClose() override;

    /// The multiplier of the mark nearest the world x `x`; the first of equally
    /// near marks wins. 1 (after logging) when the bar has no mark.
    int GetExtra(float x) const;
    /// Shows the level's ending picture at its own size, fading in.
    void ShowEndingLevel();

    /// Next: pays coinEarned with the pulse, then the way on under the fade.
    void OnClickNextLevel();
    /// Extra coin: stops the indicator and offers the video; once it is
    /// watched, pays coinEarned x the multiplier, then the way on.
    void OnClickExtraCoin();
    /// Next of a replay: the way on under the fade, no coins.
    void OnClickNextLevelOnReplay();
    /// Back: under the fade, destroys the level, pays coinEarned at once, level select.
    void OnClickBack();

    /// True while the first-win form is shown (after OnOpen).
    bool isFirstWinForm() const { return firstWinForm_; }
    /// True while the indicator sweeps.
    bool isIndicatorRunning() const { return indicator_.IsActive(); }

    /// Finds canvasGroup and binds the buttons.
    void Awake() override;

private:
    /// Closes, then the next level (gameplay) or after the last level the endless screen.
    void LeaveToNext();
    /// Pays `coins` with the counter pulse, then LeaveToNext under the fade.
    void PayAndLeave(int coins);
    /// Takes the one way on of this opening; false when one was taken already.
    bool TakeWayOn();
    /// The multiplier under the indicator now.
    int ExtraUnderIndicator() const;
    void StopIndicator();
    void GrowButtons(unsigned opening);
    void FrameLevel();

    engine::Tween indicator_;
    unsigned opening_ = 0;
    bool firstWinForm_ = false;
    bool wayTaken_ = false;
};
