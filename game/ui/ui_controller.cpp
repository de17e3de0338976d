/*
 * Tracks the current screen and runs what the screens share: the fade, the coin counter, the pen's
 * permission to draw and the gift and rate popups. Coin effects raise isFlyingCoin and credit the
 * wallet at once; the flag keeps the coinsChanged handler from showing the new total before the
 * effect does. Fades and pulses are timed by delayed calls rather than by their tweens, so their
 * callbacks still run when the shown objects are gone.
 */
#include "game/ui/ui_controller.h"

#include <algorithm>
#include <string>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/render/camera.h"
#include "engine/resources/type_registry.h"
#include "engine/tween/ease.h"
#include "engine/tween/transform_tweens.h"
#include "engine/ui/canvas.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_image.h"
#include "engine/ui/ui_tweens.h"
#include "game/common/screen_cover.h"
#include "game/common/task_util.h"
#include "game/events/game_events.h"
#include "game/level_play/game_controller.h"
#include "game/level_play/pen.h"
#include "game/progress/local_storage.h"
#include "game/progress/wallet.h"
#include "game/ui/base_popup.h"
#include "game/ui/base_ui.h"
#include "game/ui/fly_view_manager.h"
#include "game/ui/game_play.h"
#include "game/ui/screen_flow.h"
#include "game/ui/screen_links.h"
#include "game/ui/store_popup.h"

using scene_links::Controller;

namespace {

// Levels whose first win brings the rate popup, as the level number that
// follows them (what currentLevelID holds once the win has been stored).
constexpr int kRateFollowingLevels[] = {6, 16, 51};

}  // namespace

void UIController::Reflect(engine::ComponentType<UIController>& type) {
    type.Field("canvasScaler", &UIController::canvasScaler)
        .Field("fadeScreenImage", &UIController::fadeScreenImage)
        .Field("coinGroup", &UIController::coinGroup)
        .Field("coinImage", &UIController::coinImage)
        .Field("coinText", &UIController::coinText)
        .Field("mainMenu", &UIController::mainMenu)
        .Field("selectLevel", &UIController::selectLevel)
        .Field("gamePlay", &UIController::gamePlay)
        .Field("win", &UIController::win)
        .Field("endless", &UIController::endless)
        .Field("storePopup", &UIController::storePopup)
        .Field("spinPopup", &UIController::spinPopup)
        .Field("ratePopup", &UIController::ratePopup)
        .Field("giftPopup", &UIController::giftPopup)
        .Field("flyViewManager", &UIController::flyViewManager)
        .Field("listLevelShowGift", &UIController::listLevelShowGift);
}

// --- Lifecycle ---

void UIController::Awake() {
    if (!instance) {
        instance = engine::Ref<UIController>(this);
        // Level play's fades are this controller's, while it lives.
        engine::Ref<UIController> self(this);
        ScreenCover::Install(this, [self](Callback step) {
            // Without a controller the step runs directly, so level play goes on without a fade.
            if (self) {
                self->StartFadeScreen(std::move(step));
            } else if (step) {
                step();
            }
        });
        ConnectScreenFlow(*this);
    }
    // A coin effect shows the coins arriving itself; any other change shows at once.
    game_events::coinsChanged.Connect(*this, [this](const game_events::CounterChanged&) {
        if (!isFlyingCoin) ShowStoredCoins();
    });
    game_events::popupOpened.Connect(*this, [this](const auto&) { UpdateDrawing(); });
    game_events::popupClosed.Connect(*this, [this](const auto&) { UpdateDrawing(); });
}

// --- Drawing ---

void UIController::SetCurrentScreen(BaseUI& screen) {
    currentUI = engine::Ref<BaseUI>(&screen);
    UpdateDrawing();
}

void UIController::UpdateDrawing() {
    Pen* pen = Pen::OfScene();
    if (!pen) return;
    auto open = [](const BasePopup* popup) { return popup && popup->isActive; };
    const bool gameplayCurrent =
        gamePlay && currentUI && currentUI.get() == static_cast<BaseUI*>(gamePlay.get());
    // Drawing needs the gameplay screen to be current and both the store and gift popups closed;
    // the spin and rate popups are not consulted.
    pen->SetDrawingEnabled(gameplayCurrent && !open(storePopup.get()) && !open(giftPopup.get()));
}

void UIController::Start() {
    const float r = RoundedAspect();
    if (canvasScaler) {
        // Below the reference aspect the canvas follows the width, above it the height; at exactly
        // the reference the scaler's own setting stays.
        if (r < kReferenceAspect)
            canvasScaler->SetMatchWidthOrHeight(0.0f);
        else if (r > kReferenceAspect)
            canvasScaler->SetMatchWidthOrHeight(1.0f);
    }
    ShowStoredCoins();
}

float UIController::RoundedAspect() {
    const engine::Camera* camera = engine::Camera::main();
    // A 1080 by 1920 view has aspect 0.5625 and yields 0.56; callers compare this rounded value
    // with kReferenceAspect.
    return TaskUtil::Round(camera ? camera->aspect() : engine::Screen::aspect(), 2);
}

void UIController::CalibrationObject(engine::GameObject* object, float offset) {
    if (!object) return;
    const float r = RoundedAspect();
    if (r >= kReferenceAspect) return;
    engine::Transform& t = object->transform();
    const engine::Vec3 p = t.localPosition();
    // The shift grows as the aspect falls: at 0.46 an offset of 100 raises y by 54. It adds to the
    // current position, so a second call shifts the object again, and z becomes 0.
    t.SetLocalPosition(engine::Vec3{p.x, p.y + (1.0f - r) * offset, 0.0f});
}

// --- Fade ---

void UIController::StartFadeScreen(Callback callback) {
    // The tweens only show the fade; its steps are delayed calls, which are
    // never cancelled, so navigation goes on even if the image is destroyed.
    if (fadeScreenImage) {
        // Made transparent before it is activated, so the image does not flash at the alpha of an
        // earlier fade.
        fadeScreenImage->SetAlpha(0.0f);
        fadeScreenImage->gameObject()->SetActive(true);
        engine::TweenFade(*fadeScreenImage, 1.0f, kFadeSeconds).SetEase(engine::Ease::InBack);
    }
    engine::Ref<UIController> self(this);
    TaskUtil::Delay(kFadeSeconds, [self, callback = std::move(callback)] {
        // The callback runs once the fade-in time is over, whether or not the controller still
        // exists. self is tested afterwards because the callback itself may have destroyed the
        // controller.
        if (callback) callback();
        if (self) self->EndFadeScreen();
    });
}

void UIController::EndFadeScreen() {
    if (!fadeScreenImage) return;
    // The delayed call holds the image, not the controller, so the image is switched off even if
    // the controller goes first.
    engine::Ref<engine::UiImage> image = fadeScreenImage;
    engine::TweenFade(*fadeScreenImage, 0.0f, kFadeSeconds).SetEase(engine::Ease::OutBack);
    TaskUtil::Delay(kFadeSeconds, [image] {
        if (image) image->gameObject()->SetActive(false);
    });
}

// --- Coins ---

void UIController::CreditCoins(int amount) { Wallet::AddCoins(amount); }

void UIController::ShowStoredCoins() {
    if (coinText) coinText->SetText(std::to_string(Wallet::Coins()));
}

void UIController::PulseCoinText(Callback onComplete) {
    // As with the fade, the steps are delayed calls: the guard is always
    // released, even if the counter goes away during the pulse.
    engine::Ref<UIController> self(this);
    engine::Ref<engine::GameObject> number(coinText ? coinText->gameObject() : nullptr);
    if (number) engine::TweenLocalScale(*number, kPulseScale, kPulseSeconds);
    TaskUtil::Delay(kPulseSeconds, [self, number, onComplete = std::move(onComplete)]() mutable {
        if (self) self->ShowStoredCoins();
        if (number) engine::TweenLocalScale(*number, 1.0f, kPulseSeconds);
        // onComplete runs two pulse lengths after the start: the text changes at the peak, then
        // the number shrinks back.
        TaskUtil::Delay(kPulseSeconds, std::move(onComplete));
    });
}

void UIController::StartScaleCoin(int coinEarned, Callback onComplete) {
    // Raised before the credit, so a coinsChanged sent by it does not show the new total ahead of
    // the pulse.
    isFlyingCoin = true;
    CreditCoins(coinEarned);
    engine::Ref<UIController> self(this);
    PulseCoinText([self, onComplete = std::move(onComplete)] {
        // Lowered before onComplete, so a callback that starts another coin effect keeps its own
        // flag raised.
        if (self) self->isFlyingCoin = false;
        if (onComplete) onComplete();
    });
}

void UIController::StartFlyViewCoin(engine::Vec3 startPosition, int coinEarned,
                                    Callback onCompleteFly) {
    isFlyingCoin = true;
    engine::Ref<UIController> self(this);
    // Shared by both paths below: it shows the stored total, holds it for kFlyEndHoldSeconds, and
    // only then lowers the flag and reports completion.
    auto arrived = [self, onCompleteFly = std::move(onCompleteFly)]() mutable {
        if (self) self->ShowStoredCoins();
        TaskUtil::Delay(kFlyEndHoldSeconds, [self, onCompleteFly = std::move(onCompleteFly)] {
            if (self) self->isFlyingCoin = false;
            if (onCompleteFly) onCompleteFly();
        });
    };
    FlyViewManager* fly = flyViewManager.get();
    if (!fly) {
        // No fly manager in the scene: the counter pulse shows the arrival.
        CreditCoins(coinEarned);
        PulseCoinText(std::move(arrived));
        return;
    }
    fly->SetStoreObjParent(coinGroup);
    fly->SetStoreSth(coinText);
    fly->SetTargetTran(coinImage);
    fly->SetFlyObjParent(engine::Ref<engine::GameObject>(fly->gameObject()));
    CreditCoins(coinEarned);
    fly->Collect(kFlyCoinValue, startPosition, std::move(arrived));
}

// --- Popup rules ---

void UIController::CheckGiftPopup() {
    if (!Controller()) return;
    const int level = Controller()->currentLevelID;
    const bool listed = std::find(listLevelShowGift.begin(), listLevelShowGift.end(), level) !=
                        listLevelShowGift.end();
    // The stored level acts as a high-water mark: with 10 stored, levels up to 10 give nothing and
    // a listed 12 does.
    if (!listed || LocalStorage::LastLevelShowGift() >= level) return;
    // Stored before the delay, so another check meanwhile does not schedule the popup twice.
    LocalStorage::SetLastLevelShowGift(level);
    engine::Ref<BasePopup> popup = giftPopup;
    TaskUtil::Delay(kGiftPopupDelay, [popup] {
        if (popup) popup->OnOpen();
    });
}

void UIController::CheckRatePopup() {
    if (!Controller()) return;
    const int level = Controller()->currentLevelID;
    const bool due = std::find(std::begin(kRateFollowingLevels), std::end(kRateFollowingLevels),
                               level) != std::end(kRateFollowingLevels);
    // level follows the win, so level - 1 is the level won: at 6 the prompt belongs to level 5,
    // and a stored 5 or more blocks it. With 5 stored, 16 can still prompt because 5 is below 15,
    // unless the player has rated.
    if (!due || LocalStorage::IsRated() || LocalStorage::RateLevel() >= level - 1) return;
    // The prompt is spent only when it is shown: a scene without the popup keeps it.
    if (!ratePopup) return;
    LocalStorage::SetRateLevel(level - 1);
    ratePopup->OnOpen();
}
