/*
 * Opens and closes the store over another screen, lends it the coin counter and keeps the skin
 * preview up to date. Opening makes sure the controller has started and refreshes it before
 * handing over to BasePopup; closing starts the preview's fade at once and leaves the counter and
 * the level's character to the callback given to BasePopup. isOpenOnMainMenu and counterHome_
 * carry what opening did over to closing. UpdateLineData and UpdateSwingData replace the preview's
 * content independently of its fades.
 */
#include "game/ui/store_popup.h"

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/render/particle_system.h"
#include "engine/render/sprite.h"
#include "engine/resources/resources.h"
#include "engine/resources/type_registry.h"
#include "engine/tween/ease.h"
#include "engine/tween/transform_tweens.h"
#include "engine/ui/button.h"
#include "engine/ui/page_scroll.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_image.h"
#include "engine/ui/ui_line.h"
#include "engine/ui/ui_tweens.h"
#include "game/audio/sound_controller.h"
#include "game/common/task_util.h"
#include "game/level_play/game_controller.h"
#include "game/level_play/level.h"
#include "game/level_play/line_data.h"
#include "game/progress/local_storage.h"
#include "game/ui/base_ui.h"
#include "game/ui/game_play.h"
#include "game/ui/item_skin.h"
#include "game/ui/store_controller.h"
#include "game/ui/store_page.h"
#include "game/ui/ui_controller.h"

namespace {

constexpr std::string_view IsInitializedDefaultSkinKey = "IsInitializedDefaultSkinKey";
constexpr float kCloseButtonDelay = 0.1f;
constexpr float kCloseButtonGrowSeconds = 0.25f;

void SetCoinGroupShown(bool shown) {
    UIController* ui = UIController::instance.get();
    if (ui && ui->coinGroup) ui->coinGroup->SetActive(shown);
}

}  // namespace

void StorePopup::Reflect(engine::ComponentType<StorePopup>& type) {
    type.Inherit<BasePopup>()
        .Field("btnClose", &StorePopup::btnClose)
        .Field("listDecoBG", &StorePopup::listDecoBG)
        .Field("storeController", &StorePopup::storeController)
        .Field("line", &StorePopup::line)
        .Field("swing", &StorePopup::swing)
        .Field("mc", &StorePopup::mc)
        .Field("coinSlot", &StorePopup::coinSlot);
}

bool StorePopup::IsInitializedDefaultSkin() {
    return LocalStorage::GetFlag(IsInitializedDefaultSkinKey, false);
}
void StorePopup::SetIsInitializedDefaultSkin(bool value) {
    LocalStorage::SetFlag(IsInitializedDefaultSkinKey, value);
}

void StorePopup::Awake() {
    if (!storeController)
        storeController = engine::Ref<StoreController>(
            gameObject()->GetComponentInChildren<StoreController>(true));
    // The listeners below hold a Ref rather than a bare pointer, so they do nothing once the popup
    // is gone.
    engine::Ref<StorePopup> self(this);
    if (btnClose)
        if (auto* button = btnClose->GetComponent<engine::Button>())
            button->AddListener([self] {
                if (self) self->OnClickClose();
            });
    for (engine::PageScroll* pages :
         gameObject()->GetComponentsInChildren<engine::PageScroll>(true))
        pages->onBeginDrag = [self] {
            if (self) self->OnBeginDrag();
        };
}

void StorePopup::Start() { EnsureStarted(); }

void StorePopup::EnsureStarted() {
    // Without a controller started_ stays false, so Start or the next OnOpen can try again. The
    // flag is raised before StartUp, so a nested call returns at once.
    if (started_ || !storeController) return;
    started_ = true;
    storeController->StartUp();
}

// --- Open and close ---

void StorePopup::OnOpen() { OnOpen(false); }

void StorePopup::OnOpen(bool openOnMainMenu) {
    EnsureStarted();
    if (btnClose) btnClose->transform().SetLocalScale(engine::Vec3{0.0f, 0.0f, 0.0f});
    if (storeController) {
        storeController->UpdateUI();
        storeController->UpdateBtnUnlockRandomStatus();
    }
    isOpenOnMainMenu = openOnMainMenu;
    if (!openOnMainMenu) {
        SetCoinGroupShown(true);
        MoveCounterIntoPanel();
    }
    engine::Ref<engine::GameObject> close = btnClose;
    BasePopup::OnOpen(
        [close] {
            // The growth waits 0.1 s and takes 0.25 s, so the button is full size 0.35 s after
            // this callback runs.
            if (close)
                engine::TweenLocalScale(*close, 1.0f, kCloseButtonGrowSeconds)
                    .SetDelay(kCloseButtonDelay);
        },
        nullptr);
    for (const engine::Ref<engine::UiImage>& deco : listDecoBG)
        if (deco) engine::TweenFade(*deco, 1.0f, kShowResultSeconds).SetEase(engine::Ease::OutExpo);
    ShowResult();
    // UpdateLineData leaves the effect stopped; this catches one that has been started since.
    if (fxLine && fxLine->isPlaying()) fxLine->Stop(true);
}

void StorePopup::OnClose() {
    for (const engine::Ref<engine::UiImage>& deco : listDecoBG)
        if (deco) engine::TweenFade(*deco, 0.0f, kDecoCloseSeconds).SetEase(engine::Ease::InExpo);
    HideResult();
    // Copied now because another OnOpen could change the member before the closing callback runs.
    const bool onMainMenu = isOpenOnMainMenu;
    engine::Ref<StorePopup> self(this);
    BasePopup::OnClose([self, onMainMenu] {
        if (!onMainMenu) SetCoinGroupShown(false);
        // Does nothing when no counter was moved, as after opening from the main menu.
        if (self) self->PutCounterBack();
        UIController* ui = UIController::instance.get();
        GameController* gc = GameController::instance.get();
        if (!ui || !gc || !ui->gamePlay || !gc->currentLevel) return;
        // The character is reloaded only while the gameplay screen is the current one. The cast
        // makes both sides BaseUI pointers, so the same object compares equal.
        if (ui->currentUI.get() == static_cast<BaseUI*>(ui->gamePlay.get()))
            gc->currentLevel->ReloadSwingItem();
    });
}

void StorePopup::MoveCounterIntoPanel() {
    UIController* ui = UIController::instance.get();
    engine::GameObject* counter = ui ? ui->coinGroup.get() : nullptr;
    // A filled counterHome_ means the counter already stands in coinSlot; recording it again would
    // store the slot as its home and lose the real one.
    if (!counter || !coinSlot || counterHome_) return;
    auto* rect = counter->GetComponent<engine::RectTransform>();
    engine::Transform* parent = counter->transform().parent();
    if (!rect || !parent) return;
    // Taken before SetParent, which changes the parent and the sibling index.
    counterHome_ = CounterHome{engine::Ref<engine::GameObject>(parent->gameObject()),
                               counter->transform().GetSiblingIndex(),
                               rect->anchorMin(),
                               rect->anchorMax(),
                               rect->pivot(),
                               rect->anchoredPosition()};
    counter->transform().SetParent(&coinSlot->transform(), false);
    rect->SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
    rect->SetPivot({0.5f, 0.5f});
    rect->SetAnchoredPosition({0.0f, 0.0f});
}

void StorePopup::PutCounterBack() {
    if (!counterHome_) return;
    // Copied because the reset on the next line destroys the stored value. Resetting before the
    // checks below lets the next opening record a fresh home even when the counter or its old
    // parent is gone.
    const CounterHome home = *counterHome_;
    counterHome_.reset();
    UIController* ui = UIController::instance.get();
    engine::GameObject* counter = ui ? ui->coinGroup.get() : nullptr;
    if (!counter || !home.parent) return;
    // The parent comes first, since the sibling index counts among its children; the position goes
    // last, since it is measured from the anchors and pivot.
    counter->transform().SetParent(&home.parent->transform(), false);
    counter->transform().SetSiblingIndex(home.siblingIndex);
    if (auto* rect = counter->GetComponent<engine::RectTransform>()) {
        rect->SetAnchors(home.anchorMin, home.anchorMax);
        rect->SetPivot(home.pivot);
        rect->SetAnchoredPosition(home.anchoredPosition);
    }
}

void StorePopup::OnClickClose() {
    UIController* ui = UIController::instance.get();
    // Only the button is held back here; a direct OnClose call goes through regardless.
    if ((ui && ui->isFlyingCoin) || isRandomItem) return;
    OnClose();
}

void StorePopup::OnBeginDrag() {
    if (SoundController* sound = SoundController::instance.get())
        sound->PlayAudioClip(sound->scrollPage);
}

// --- Preview ---

void StorePopup::ShowResult() {
    if (line) {
        // Starting from zero alpha makes the fade-in run in full even if an earlier fade-out was
        // cut short.
        line->SetColor(engine::Color{1.0f, 1.0f, 1.0f, 0.0f});
        engine::TweenFade(*line, 1.0f, kShowResultSeconds).SetEase(engine::Ease::OutExpo);
    }
    for (engine::UiImage* image : {swing.get(), mc.get()}) {
        if (!image) continue;
        image->SetAlpha(0.0f);
        engine::TweenFade(*image, 1.0f, kShowResultSeconds).SetEase(engine::Ease::OutExpo);
    }
}

void StorePopup::HideResult() {
    if (line) engine::TweenFade(*line, 0.0f, kHideResultSeconds).SetEase(engine::Ease::InExpo);
    for (engine::UiImage* image : {swing.get(), mc.get()})
        if (image)
            engine::TweenFade(*image, 0.0f, kHideResultSeconds).SetEase(engine::Ease::InExpo);
}

void StorePopup::UpdateLineData(const LineData& lineData) {
    if (line) line->colorGradient = lineData.colorGradient;
    // The whole object made for the previous effect goes, also when the
    // effect itself sat on one of its children.
    if (fxLineRoot_) scene().DestroyImmediate(fxLineRoot_.get());
    // Both are cleared before the early returns, so a line skin without an effect leaves fxLine
    // null and OnOpen has nothing to stop.
    fxLineRoot_.Reset();
    fxLine.Reset();
    if (!lineData.particle || !line) return;
    std::string error;
    engine::GameObject* fx =
        engine::Resources::Instantiate(*lineData.particle, scene(), &line->transform(), error);
    if (!fx) {
        engine::log::Error("store", "Cannot create the preview effect \"{}\": {}",
                           lineData.particle->name(), error);
        return;
    }
    // The root is kept even when no particle system is found in it, so the next call still
    // destroys it.
    fxLineRoot_ = engine::Ref<engine::GameObject>(fx);
    engine::ParticleSystem* particles = fx->GetComponentInChildren<engine::ParticleSystem>(true);
    if (!particles) return;
    fxLine = engine::Ref<engine::ParticleSystem>(particles);
    particles->Stop(true);
}

void StorePopup::UpdateSwingData(const SwingShopValue& swingShopValue,
                                 const std::shared_ptr<engine::Sprite>& sprite) {
    if (!swing) return;
    swing->SetSprite(sprite);
    swing->SetNativeSize();
    const float s = swingShopValue.scale;
    // One factor for all three axes keeps the proportions: a scale of 0.5 halves both width and
    // height.
    swing->transform().SetLocalScale(engine::Vec3{s, s, s});
    swing->transform().SetLocalPosition(swingShopValue.localPosition);
}
