/*
 * Turns level events and button taps into what the gameplay screen shows. Awake makes the links:
 * named button actions lead to the OnClick handlers, and level, hint and stroke events lead to the
 * title, the hint button, the pencil and the item slots. The handlers pass BlockClick first and
 * then hand the request to the game controller, the store popup or the fade. Item slots go through
 * a cycle: SetUpItemCollectSuggest adds and lays them out, and ResetItemCollectSuggest has to
 * empty the container before the next set-up, which appends without clearing.
 */
#include "game/ui/game_play.h"

#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/resources/resources.h"
#include "engine/resources/type_registry.h"
#include "engine/tween/transform_tweens.h"
#include "engine/tween/tween_manager.h"
#include "engine/ui/button.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_image.h"
#include "engine/ui/ui_tweens.h"
#include "game/events/game_events.h"
#include "game/level_play/game_controller.h"
#include "game/level_play/item_collect.h"
#include "game/level_play/item_collect_suggest.h"
#include "game/level_play/level.h"
#include "game/ui/base_popup.h"
#include "game/ui/screen_links.h"
#include "game/ui/store_popup.h"
#include "game/ui/ui_controller.h"

using scene_links::Controller;
using scene_links::CurrentLevel;
using scene_links::Ui;

namespace {

// Tolerates an empty reference, so a badge or group left unset in the template is skipped instead
// of dereferenced.
void SetActive(const engine::Ref<engine::GameObject>& object, bool active) {
    if (object) object->SetActive(active);
}

}  // namespace

void GamePlay::Reflect(engine::ComponentType<GamePlay>& type) {
    type.Inherit<BaseUI>()
        .Field("textLevel", &GamePlay::textLevel)
        .Field("parentItemCollectSuggest", &GamePlay::parentItemCollectSuggest)
        .Field("btnHint", &GamePlay::btnHint)
        .Field("groupBottom", &GamePlay::groupBottom)
        .Field("showPencil", &GamePlay::showPencil)
        .Field("pencil", &GamePlay::pencil)
        .Field("hintVideo", &GamePlay::hintVideo)
        .Field("hintNumber", &GamePlay::hintNumber)
        .Field("hintNumberText", &GamePlay::hintNumberText)
        .Field("skipVideo", &GamePlay::skipVideo);
}

void GamePlay::Awake() {
    engine::BindButtonActions(*gameObject(),
                              {{"Back", engine::WhileAlive(this, &GamePlay::OnClickBack)},
                               {"Store", engine::WhileAlive(this, &GamePlay::OnClickStore)},
                               {"Hint", engine::WhileAlive(this, &GamePlay::OnClickHint)},
                               {"Skip", engine::WhileAlive(this, &GamePlay::OnClickSkip)}});
    // The item slots follow the level on stage.
    game_events::levelLoaded.Connect(*this, [this](const auto&) { SetUpItemCollectSuggest(); });
    // Two events clear the slots, this one and winStaged below. Whichever comes second finds no
    // children and does nothing.
    game_events::levelUnloaded.Connect(*this, [this](const auto&) { ResetItemCollectSuggest(); });
    game_events::hintsChanged.Connect(*this, [this](const auto&) { UpdateUIButtonHint(); });
    // The title and the hint button follow the level being played.
    game_events::levelStarting.Connect(*this, [this](const game_events::LevelStarting& e) {
        // Stops the tasks this screen still runs for the previous attempt before the same level
        // starts again.
        if (e.reload) StopAllTasks();
        if (textLevel)
            textLevel->SetText(e.bonus ? std::string("Level Bonus")
                                       : "Level " + std::to_string(e.number));
    });
    game_events::hintOffered.Connect(*this, [this](const game_events::HintOffered& e) {
        // Compares with activeSelf first, so a repeated offer with the same value does not toggle
        // the button again.
        if (btnHint && btnHint->activeSelf() != e.offered) btnHint->SetActive(e.offered);
    });
    game_events::winStaged.Connect(*this, [this](const auto&) { ResetItemCollectSuggest(); });
    // The pencil follows the pen's strokes.
    game_events::strokeStarted.Connect(*this, [this](const auto&) { ShowPencil(); });
    game_events::strokeExtended.Connect(
        *this, [this](const game_events::StrokeChanged& e) { FocusPencil(e.point); });
    game_events::strokeEnded.Connect(*this, [this](const auto&) { HidePencil(); });
}

void GamePlay::Start() {
    if (UIController* ui = Ui()) ui->CalibrationObject(groupBottom.get(), kGroupBottomOffset);
}

// --- Buttons ---

bool GamePlay::BlockClick() const {
    // With no level on stage this is false, so Back still works on an empty screen.
    Level* level = CurrentLevel();
    return level && (level->isWin || level->isLose);
}

void GamePlay::OnClickBack() {
    if (BlockClick()) return;
    // The step may run later, under the fade, when this screen could already be gone; the handle
    // lets it notice that and stop.
    engine::Ref<GamePlay> self(this);
    auto step = [self] {
        if (!self) return;
        // The screen closes before the level is destroyed, and the next screen opens last. Without
        // a UI controller the first two still happen and nothing opens.
        self->OnClose();
        if (GameController* gc = Controller()) gc->DestroyLevel();
        UIController* ui = Ui();
        if (!ui) return;
        // Without a level select the main menu keeps the game playable.
        if (ui->selectLevel) {
            ui->selectLevel->OnOpen();
        } else if (ui->mainMenu) {
            ui->mainMenu->OnOpen();
        }
    };
    if (UIController* ui = Ui()) {
        ui->StartFadeScreen(step);
    } else {
        step();
    }
}

void GamePlay::OnClickStore() {
    if (BlockClick()) return;
    // A finished drawing also blocks the store, even though the level is not yet won or lost.
    if (Level* level = CurrentLevel(); level && level->doneDraw) return;
    if (UIController* ui = Ui())
        if (ui->storePopup) ui->storePopup->OnOpen();
}

void GamePlay::OnClickHint() {
    if (BlockClick()) return;
    if (GameController* gc = Controller()) gc->ShowHint();
}

void GamePlay::OnClickSkip() {
    if (BlockClick()) return;
    if (GameController* gc = Controller()) gc->SkipLevel();
}

// --- Open and close ---

void GamePlay::OnOpen() {
    // Badges and coin group are set before the base class opens the screen, so it does not appear
    // with the old state. The gift check comes last because its popup belongs over an open screen.
    UpdateUIButtonHint();
    UpdateUIButtonSkip();
    UIController* ui = Ui();
    if (ui) SetActive(ui->coinGroup, false);
    BaseUI::OnOpen();
    if (ui) ui->CheckGiftPopup();
}

void GamePlay::OnClose() {
    BaseUI::OnClose();
    if (UIController* ui = Ui()) SetActive(ui->coinGroup, true);
}

// Hides both badges whatever the hint count is; it runs on each opening and on each hintsChanged
// event.
void GamePlay::UpdateUIButtonHint() {
    SetActive(hintVideo, false);
    SetActive(hintNumber, false);
}

void GamePlay::UpdateUIButtonSkip() { SetActive(skipVideo, false); }

// --- Pencil ---

void GamePlay::ShowPencil() {
    // Restarts the pencil from a known state. The fade is a tween on the image and the wobble a
    // tween on its object, so both targets are cleared; a fade-out left from the previous stroke
    // would otherwise deactivate the pencil during this one.
    if (!showPencil || !pencil) return;
    engine::GameObject* object = pencil->gameObject();
    object->SetActive(true);
    engine::KillTweensOf(*pencil);
    engine::KillTweensOf(*object);
    // Starts at -5 degrees, so that the yoyo tween to +5 swings evenly about upright; one way
    // takes 0.5 s, there and back 1 s.
    object->transform().SetLocalEulerAngles({0, 0, -kPencilAngle});
    engine::Ref<engine::GameObject> target(object);
    engine::TweenFade(*pencil, 1.0f, kPencilFade).OnComplete([target] {
        if (!target) return;
        engine::TweenLocalRotation(*target, kPencilAngle, kPencilSwing)
            .SetLoops(-1, engine::LoopType::Yoyo);
    });
}

void GamePlay::FocusPencil(engine::Vec2 pos) {
    if (!showPencil || !pencil) return;
    pencil->transform().SetPosition({pos, 0.0f});
}

void GamePlay::HidePencil() {
    if (!showPencil || !pencil) return;
    engine::GameObject* object = pencil->gameObject();
    engine::KillTweensOf(*object);  // the wobble stops at once
    engine::Ref<engine::UiImage> image = pencil;
    // The object stays active until the fade ends, since deactivating it now would cut the fade
    // off from view.
    engine::TweenFade(*pencil, 0.0f, kPencilFade).OnComplete([image] {
        if (!image) return;
        engine::KillTweensOf(*image);
        image->gameObject()->SetActive(false);
    });
}

// --- Item slots ---

std::shared_ptr<const engine::Template> GamePlay::ItemSlotTemplate() {
    // Returns the cached template, or null after one failed load. The flag stops later levels from
    // trying the load and logging the error again.
    if (itemSlotTemplate_ || itemSlotMissingLogged_) return itemSlotTemplate_;
    std::string error;
    itemSlotTemplate_ = engine::Resources::Load(kItemSlotPath, error);
    if (!itemSlotTemplate_) {
        itemSlotMissingLogged_ = true;
        engine::log::Error("ui", "Cannot load the item slot template \"{}\": {}", kItemSlotPath,
                           error);
    }
    return itemSlotTemplate_;
}

void GamePlay::SetUpItemCollectSuggest() {
    Level* level = CurrentLevel();
    if (!level || level->listItemCollect.empty() || !parentItemCollectSuggest) return;
    std::shared_ptr<const engine::Template> slot = ItemSlotTemplate();
    if (!slot) return;
    // An item that is empty or whose slot cannot be created is skipped, and the remaining items
    // still get theirs.
    for (const engine::Ref<ItemCollect>& item : level->listItemCollect) {
        if (!item) continue;
        std::string error;
        engine::GameObject* created = engine::Resources::Instantiate(
            *slot, scene(), &parentItemCollectSuggest->transform(), error);
        if (!created) {
            engine::log::Error("ui", "Cannot create an item slot: {}", error);
            continue;
        }
        ItemCollectSuggest* suggest = created->GetComponent<ItemCollectSuggest>();
        if (!suggest) continue;  // a slot template without its component shows nothing of the item
        suggest->InitData(item->sprite, item->spriteCollectSuggest);
        // Links the level's item to its slot, so code holding the item can reach the slot that
        // stands for it.
        item->targetCollectSuggest = engine::Ref<ItemCollectSuggest>(suggest);
    }
    // Laid out after the loop because centring needs the widths of all slots.
    LayOutItemSlots();
}

void GamePlay::LayOutItemSlots() {
    // The slots stand in one row centred on their container, in list order
    // (sizes and gap in canvas units).
    constexpr float kSlotGap = 20.0f;
    engine::Transform& parent = parentItemCollectSuggest->transform();
    std::vector<engine::RectTransform*> slots;
    // Takes every child of the container, not just those added by the last set-up, so leftovers
    // would widen the row and push it off centre.
    for (int i = 0; i < parent.childCount(); ++i)
        if (auto* rt = parent.GetChild(i)->gameObject()->GetComponent<engine::RectTransform>())
            slots.push_back(rt);
    if (slots.empty()) return;
    // Starting at minus one gap cancels the gap added after the last slot. Three slots of width
    // 100 give -20 + 3 * 120 = 340, so x starts at -170 and the slots are placed at -120, 0 and
    // 120.
    float total = -kSlotGap;
    for (engine::RectTransform* rt : slots) total += rt->rect().width + kSlotGap;
    float x = -total * 0.5f;
    for (engine::RectTransform* rt : slots) {
        const float width = rt->rect().width;
        // Only x changes; the slot keeps the height its template gave it.
        rt->SetAnchoredPosition({x + width * 0.5f, rt->anchoredPosition().y});
        x += width + kSlotGap;
    }
}

void GamePlay::ResetItemCollectSuggest() {
    if (!parentItemCollectSuggest) return;
    engine::Transform& parent = parentItemCollectSuggest->transform();
    // Counts down because each immediate destruction shrinks the child list; counting up would
    // skip every second slot.
    for (int i = parent.childCount() - 1; i >= 0; --i)
        scene().DestroyImmediate(parent.GetChild(i)->gameObject());
}
