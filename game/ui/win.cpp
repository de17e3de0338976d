/*
 * Runs the screen that follows a won level, from its opening animation to the payment of coins and
 * the change to the next screen. OnOpen resets everything to its hidden state, then starts
 * independent tweens and delayed calls; these compare the opening number they captured with
 * opening_, so leftovers of an earlier opening do nothing. A button handler claims the single way
 * on through TakeWayOn, and payment, fade and LeaveToNext then follow as a chain of callbacks.
 * Callbacks hold the screen by engine::Ref and test it first, because the screen may be destroyed
 * while they wait.
 */
#include "game/ui/win.h"

#include <cmath>
#include <limits>
#include <string>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/prefs/preference_store.h"
#include "engine/render/particle_system.h"
#include "engine/render/sprite_renderer.h"
#include "engine/resources/type_registry.h"
#include "engine/tween/ease.h"
#include "engine/tween/transform_tweens.h"
#include "engine/tween/tween_manager.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_image.h"
#include "engine/ui/ui_tweens.h"
#include "game/audio/sound_controller.h"
#include "game/common/task_util.h"
#include "game/level_play/game_controller.h"
#include "game/level_play/level.h"
#include "game/progress/local_storage.h"
#include "game/progress/pending_win_reward.h"
#include "game/progress/wallet.h"
#include "game/services/bridge.h"
#include "game/services/cross_ads_panel.h"
#include "game/ui/game_play.h"
#include "game/ui/screen_links.h"
#include "game/ui/ui_controller.h"

using scene_links::Controller;
using scene_links::Ui;

namespace {

// This helper and the three after it skip an empty reference, since objects and screens wired in
// the scene may be absent.
void SetActive(const engine::Ref<engine::GameObject>& object, bool active) {
    if (object) object->SetActive(active);
}

void SetScale(const engine::Ref<engine::GameObject>& object, float scale) {
    if (object) object->transform().SetLocalScale(engine::Vec3{scale, scale, scale});
}

void Grow(const engine::Ref<engine::GameObject>& object, float delay) {
    // The tween starts from the object's present scale, so the growth is visible only because
    // OnOpen has set the buttons to 0.
    if (object) engine::TweenLocalScale(*object, 1.0f, Win::kButtonGrowSeconds).SetDelay(delay);
}

void OpenScreen(const engine::Ref<BaseUI>& screen) {
    if (screen) screen->OnOpen();
}

/// The last numbered level has just been won (rather than the one before it,
/// whose win also leaves currentLevelID at the last level).
bool LastLevelWon(const GameController& gc) {
    return gc.currentLevelID == LocalStorage::TotalLevel() && !gc.isPlayBeforeLastLevel;
}

}  // namespace

void ItemExtra::Reflect(engine::RecordType<ItemExtra>& t) {
    t.Field("item", &ItemExtra::item).Field("value", &ItemExtra::value);
}

void Win::Reflect(engine::ComponentType<Win>& type) {
    // canvasGroup and coinEarned are left out because Awake and OnOpen fill them at run time.
    type.Inherit<BaseUI>()
        .Field("centerPoint", &Win::centerPoint)
        .Field("effectWin", &Win::effectWin)
        .Field("btnExtraCoin", &Win::btnExtraCoin)
        .Field("btnNextLevel", &Win::btnNextLevel)
        .Field("listItemExtra", &Win::listItemExtra)
        .Field("point", &Win::point)
        .Field("start", &Win::start)
        .Field("end", &Win::end)
        .Field("textCoinEarned", &Win::textCoinEarned)
        .Field("textCoinExtra", &Win::textCoinExtra)
        .Field("endingImage", &Win::endingImage)
        .Field("listObjNext", &Win::listObjNext)
        .Field("btnNextOnReplay", &Win::btnNextOnReplay)
        .Field("crossAds", &Win::crossAds);
}

void Win::Awake() {
    // A group that is already set is kept. Without a container or a group the screen still works,
    // but its alpha is never changed.
    if (container && !canvasGroup)
        canvasGroup =
            engine::Ref<engine::CanvasGroup>(container->GetComponent<engine::CanvasGroup>());
    engine::BindButtonActions(
        *gameObject(),
        {{"NextLevel", engine::WhileAlive(this, &Win::OnClickNextLevel)},
         {"ExtraCoin", engine::WhileAlive(this, &Win::OnClickExtraCoin)},
         {"NextLevelOnReplay", engine::WhileAlive(this, &Win::OnClickNextLevelOnReplay)},
         {"Back", engine::WhileAlive(this, &Win::OnClickBack)}});
}

// --- Open and close ---

void Win::OnOpen() {
    // The new number makes pending steps of the previous opening stale, and clearing wayTaken_
    // lets one button act again.
    ++opening_;
    wayTaken_ = false;
    GameController* gc = Controller();
    const int n = gc ? gc->currentLevelID : 0;

    // Without a controller n is 0, so the first-win form then appears only if CurrentLevelID() is
    // -1 or lower.
    firstWinForm_ = gc ? gc->WinPaysCoins() : n - 1 >= LocalStorage::CurrentLevelID();
    for (const auto& object : listObjNext) SetActive(object, firstWinForm_);
    SetActive(btnNextOnReplay, !firstWinForm_);

    if (canvasGroup) canvasGroup->SetAlpha(0.0f);
    SetScale(btnExtraCoin, 0.0f);
    SetScale(btnNextLevel, 0.0f);
    SetScale(btnNextOnReplay, 0.0f);

    Level* level = gc ? gc->currentLevel.get() : nullptr;
    // The amount is copied because OnClickBack destroys the level before it adds the coins.
    coinEarned = level ? level->coinEarned : 0;
    if (textCoinEarned) textCoinEarned->SetText(std::to_string(coinEarned));

    if (point && start) point->transform().SetPosition(start->transform().position());
    if (endingImage) {
        // A fade left from the previous opening would otherwise go on raising the alpha and show
        // the old picture over the new level.
        engine::KillTweensOf(*endingImage);
        endingImage->SetColor(engine::Color{1.0f, 1.0f, 1.0f, 0.0f});
    }

    BaseUI::OnOpen();

    if (gc && LastLevelWon(*gc)) LocalStorage::SetIsPassedAllLevel(true);

    StopIndicator();
    if (point && end) {
        engine::Ref<Win> self(this);
        // The sweep runs from where point stands now, which is start after the move above, to end
        // and back without limit until StopIndicator. With 10 coins and the mark of value 3
        // nearest, each update writes 30.
        indicator_ = engine::TweenPosition(*point, end->transform().position(), kSweepSeconds)
                         .SetEase(engine::Ease::Linear)
                         .SetLoops(-1, engine::LoopType::Yoyo)
                         .OnUpdate([self] {
                             if (self && self->textCoinExtra)
                                 self->textCoinExtra->SetText(std::to_string(
                                     self->coinEarned * self->ExtraUnderIndicator()));
                         });
    }
    // Written once directly, so the text is right before the first tween update and also when
    // there is no indicator to sweep.
    if (textCoinExtra) textCoinExtra->SetText(std::to_string(coinEarned * ExtraUnderIndicator()));

    if (canvasGroup)
        engine::TweenFade(*canvasGroup, 1.0f, kFadeInSeconds).SetEase(engine::Ease::OutExpo);
    GrowButtons(opening_);

    if (SoundController* sound = scene_links::Sound()) sound->PlayWinPopup();
    FrameLevel();
    if (crossAds) crossAds->ShowCrossAds();
}

void Win::GrowButtons(unsigned opening) {
    // The steps are delayed calls, the tweens only show them: the rate rule
    // runs 1.25 s in even if a button is missing. A step of an earlier
    // opening does nothing.
    engine::Ref<Win> self(this);
    // Counted from the opening, the extra-coin button grows from 1.0 s, the replay button from
    // 1.25 s, and Next from 2.75 s (1.0 + 0.25 + 1.5), reaching full size at 3.0 s.
    auto current = [self, opening] { return self && self->opening_ == opening; };
    TaskUtil::Delay(kFadeInSeconds, [self, current] {
        if (!current()) return;
        Grow(self->btnExtraCoin, 0.0f);
        Grow(self->btnNextOnReplay, kButtonGrowSeconds);
        TaskUtil::Delay(kButtonGrowSeconds, [self, current] {
            if (!current()) return;
            if (UIController* ui = Ui()) ui->CheckRatePopup();
            Grow(self->btnNextLevel, kNextAfterExtraSeconds);
        });
    });
}

void Win::FrameLevel() {
    GameController* gc = Controller();
    Level* level = gc ? gc->currentLevel.get() : nullptr;
    if (!level) return;
    engine::GameObject* object = level->gameObject();
    const engine::Vec3 center = centerPoint ? centerPoint->transform().position() : engine::Vec3{};
    const engine::Vec3 focus =
        level->focusWin ? level->focusWin->transform().position() : object->transform().position();
    // Scaling by 0.9 moves the focus towards the level's origin, so the target makes up for the
    // scaled offset. For an unrotated level at the world origin with scale 1, a focus at x = 2 and
    // a center at x = 0 give a target of -1.8, and -1.8 + 2 x 0.9 = 0 puts the focus on the
    // center.
    const engine::Vec3 target = center - focus * kFramingScale;
    engine::Ref<engine::GameObject> levelObject(object);
    engine::TweenPosition(*object, target, kFramingSeconds).OnUpdate([levelObject] {
        if (!levelObject) return;
        engine::Transform& t = levelObject->transform();
        const engine::Vec3 p = t.localPosition();
        // The target takes its z from the center and the focus, so the local z is put back to 0 at
        // each update to keep the level at its depth.
        t.SetLocalPosition(engine::Vec3{p.x, p.y, 0.0f});
    });
    engine::Ref<Win> self(this);
    const unsigned opening = opening_;
    // Effects and ending picture wait for the end of the scaling, when the level has reached its
    // final size.
    engine::TweenLocalScale(*object, kFramingScale, kFramingSeconds).OnComplete([self, opening] {
        if (!self || self->opening_ != opening) return;
        for (const auto& effect : self->effectWin)
            if (effect) effect->Play(true);
        self->ShowEndingLevel();
    });
}

namespace {

// True when the level's focus (its goal) already draws `picture`: the
// framed level shows it, and the picture on top would show it a second
// time, a little apart from the first.
bool FocusDraws(const Level& level, const std::shared_ptr<engine::Sprite>& picture) {
    const engine::GameObject* focus = level.focusWin ? level.focusWin.get() : nullptr;
    if (!focus) return false;
    // Sprites are compared as objects, not by their pixels, so an equal picture held in another
    // Sprite does not count.
    for (const engine::SpriteRenderer* r : focus->GetComponentsInChildren<engine::SpriteRenderer>())
        if (r->sprite() == picture) return true;
    return false;
}

}  // namespace

void Win::ShowEndingLevel() {
    GameController* gc = Controller();
    Level* level = gc ? gc->currentLevel.get() : nullptr;
    if (!level || !level->endingSprite || !endingImage) return;
    if (FocusDraws(*level, level->endingSprite)) return;
    // The sprite is set before SetNativeSize, which takes the size from it. On the early returns
    // above the image stays transparent, as OnOpen left it.
    endingImage->SetSprite(level->endingSprite);
    endingImage->SetNativeSize();
    engine::TweenFade(*endingImage, 1.0f, kEndingFadeSeconds);
}

void Win::OnClose() {
    for (const auto& effect : effectWin)
        if (effect) effect->Stop(true);
    if (crossAds) crossAds->HideCrossAds();
    if (canvasGroup) {
        // The fade-in is killed before the alpha is set; a tween still running would make the
        // closed screen visible again.
        engine::KillTweensOf(*canvasGroup);
        canvasGroup->SetAlpha(0.0f);
    }
    StopIndicator();
    BaseUI::OnClose();
}

// --- Multiplier ---

int Win::GetExtra(float x) const {
    const ItemExtra* best = nullptr;
    float bestDistance = std::numeric_limits<float>::infinity();
    // Only the world x counts. With marks at -1, 0 and 1 and x = 0.4, the distances are 1.4, 0.4
    // and 0.6, so the mark at 0 gives the value. Entries without an object are passed over.
    for (const ItemExtra& mark : listItemExtra) {
        if (!mark.item) continue;
        const float distance = std::fabs(mark.item->transform().position().x - x);
        if (distance < bestDistance) {  // strictly: the first of equal marks stays
            best = &mark;
            bestDistance = distance;
        }
    }
    if (!best) {
        engine::log::Error("ui", "Win on \"{}\": listItemExtra has no mark; the multiplier is 1",
                           gameObject()->name());
        return 1;
    }
    return best->value;
}

int Win::ExtraUnderIndicator() const {
    // Without an indicator the mark nearest world x 0 decides.
    return point ? GetExtra(point->transform().position().x) : GetExtra(0.0f);
}

void Win::StopIndicator() {
    if (indicator_.IsActive()) indicator_.Kill();
    // The handle is emptied as well, so isIndicatorRunning reports false. The point object stays
    // where the sweep left it.
    indicator_ = engine::Tween();
}

// --- Ways on ---

bool Win::TakeWayOn() {
    // The flag is cleared only by OnOpen, so a claimed way on cannot be given back within the same
    // opening.
    if (wayTaken_) return false;
    wayTaken_ = true;
    return true;
}

void Win::LeaveToNext() {
    // Closing comes first on every path; without a controller nothing more happens.
    OnClose();
    GameController* gc = Controller();
    UIController* ui = Ui();
    if (!gc) return;
    // With 50 levels, a win of level 49 leaves currentLevelID at 50 but has isPlayBeforeLastLevel
    // set, so it takes this branch and play goes on.
    if (!LastLevelWon(*gc)) {
        gc->NextLevel();
        if (ui && ui->gamePlay) ui->gamePlay->OnOpen();
        return;
    }
    gc->DestroyLevel();
    // Without an endless screen the main menu keeps the game playable.
    if (ui) OpenScreen(ui->endless ? ui->endless : ui->mainMenu);
}

void Win::PayAndLeave(int coins) {
    UIController* ui = Ui();
    if (!ui) {
        PendingWinReward::Clear();
        LeaveToNext();
        return;
    }
    engine::Ref<Win> self(this);
    // The coins are credited at once; the win's waiting coins go with them.
    engine::prefs::Current().WriteTogether([&] {
        PendingWinReward::Clear();
        // StartScaleCoin stores the coins during this call, inside the grouped write, while its
        // callback runs only after the pulse. The controller is therefore looked up again there,
        // and the screen changes once the fade covers the display.
        ui->StartScaleCoin(coins, [self] {
            if (!self || !Ui()) return;
            Ui()->StartFadeScreen([self] {
                if (self) self->LeaveToNext();
            });
        });
    });
}

void Win::OnClickNextLevel() {
    UIController* ui = Ui();
    // The coin test stands before TakeWayOn so that a tap dropped during a coin effect does not
    // use up the way on.
    if ((ui && ui->isFlyingCoin) || !TakeWayOn()) return;
    PayAndLeave(coinEarned);
}

void Win::OnClickExtraCoin() {
    UIController* ui = Ui();
    // The way on is only tested here and is claimed when the reward arrives, so a video without a
    // reward leaves the other buttons usable.
    if ((ui && ui->isFlyingCoin) || wayTaken_) return;
    // Stopping first fixes the point, so the multiplier read next matches what the player sees. It
    // is captured by value and is not read again after the video.
    StopIndicator();
    const int multiplier = ExtraUnderIndicator();
    Bridge* bridge = Bridge::Instance();
    if (!bridge) return;
    engine::Ref<Win> self(this);
    const unsigned opening = opening_;
    bridge->ShowRewardedAd([self, opening, multiplier] {
        // Next or Back may have been used while the video was pending; TakeWayOn then fails and
        // the reward pays nothing.
        if (!self || self->opening_ != opening || !self->TakeWayOn()) return;
        self->PayAndLeave(self->coinEarned * multiplier);
    });
}

void Win::OnClickNextLevelOnReplay() {
    if (!TakeWayOn()) return;
    PendingWinReward::Clear();
    engine::Ref<Win> self(this);
    // The same step serves both cases: under the fade, or at once when there is no controller to
    // run one.
    auto step = [self] {
        if (self) self->LeaveToNext();
    };
    if (UIController* ui = Ui()) {
        ui->StartFadeScreen(step);
    } else {
        step();
    }
}

void Win::OnClickBack() {
    UIController* ui = Ui();
    if ((ui && ui->isFlyingCoin) || !TakeWayOn()) return;
    engine::Ref<Win> self(this);
    auto step = [self] {
        if (!self) return;
        self->OnClose();
        if (GameController* gc = Controller()) gc->DestroyLevel();
        // Both writes wait until this step, so the waiting reward stays stored during the fade.
        // The coins go straight to the Wallet, without the pulse, and the counter follows through
        // coinsChanged.
        engine::prefs::Current().WriteTogether([&] {
            PendingWinReward::Clear();
            Wallet::AddCoins(self->coinEarned);
        });
        UIController* controller = Ui();
        // Without a level select the main menu keeps the game playable.
        if (controller)
            OpenScreen(controller->selectLevel ? controller->selectLevel : controller->mainMenu);
    };
    if (ui) {
        ui->StartFadeScreen(step);
    } else {
        step();
    }
}
