/*
 * Shows the levels as rows of cells in a recycling list, with a cross-ads footer at the end.
 * LoadData builds one entry per row plus the footer; the entries serve only to tell the two kinds
 * apart, since a row works out its level numbers from its index. The list asks GetCellView for
 * views, which are filled from progress_, a snapshot shared by the rows and refreshed on every
 * opening. A tap on a cell closes this screen and loads its level under the fade.
 */
#include "game/ui/select_level.h"

#include <cstdio>

#include "engine/core/game_object.h"
#include "engine/render/sprite.h"
#include "engine/resources/template.h"
#include "engine/resources/template_field.h"
#include "engine/resources/type_registry.h"
#include "engine/tween/ease.h"
#include "engine/tween/transform_tweens.h"
#include "engine/tween/tween_manager.h"
#include "engine/ui/button.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_image.h"
#include "game/audio/sound_controller.h"
#include "game/level_play/game_controller.h"
#include "game/progress/local_storage.h"
#include "game/services/cross_ads_panel.h"
#include "game/ui/game_play.h"
#include "game/ui/store_popup.h"
#include "game/ui/ui_controller.h"

namespace {

UIController* Ui() { return UIController::instance.get(); }
SoundController* Sound() { return SoundController::instance.get(); }

void Play(std::shared_ptr<engine::AudioClip> SoundController::*clip) {
    if (SoundController* sound = Sound()) sound->PlayAudioClip(sound->*clip);
}

}  // namespace

// --- CellUI ---

void CellUI::Reflect(engine::ComponentType<CellUI>& type) {
    type.Field("container", &CellUI::container)
        .Field("textLevelID", &CellUI::textLevelID)
        .Field("bgImage", &CellUI::bgImage)
        .Field("spritePass", &CellUI::spritePass)
        .Field("spritePlaying", &CellUI::spritePlaying)
        .Field("spriteLock", &CellUI::spriteLock)
        .Field("button", &CellUI::button);
}

void CellUI::Awake() {
    if (!button) return;
    engine::Ref<CellUI> self(this);
    // The listener holds a Ref and tests it, so a click arriving after the cell is destroyed does
    // nothing.
    button->AddListener([self] {
        if (self) self->OnClick();
    });
}

// Reads storage once, so that many cells can be filled from one consistent state.
LevelProgress LevelProgress::Stored() {
    return {LocalStorage::CurrentLevelID(), LocalStorage::IsPassedAllLevel()};
}

void CellUI::SetData(int idCell) { SetData(idCell, LevelProgress::Stored()); }

// Fills a cell that may have shown another level before, so every visual is set anew. Numbers
// beyond the last level hide the container and leave the rest untouched, which happens at the end
// of an incomplete last row.
void CellUI::SetData(int idCell, const LevelProgress& progress) {
    const bool shown = idCell <= LocalStorage::TotalLevel();
    if (container) container->SetActive(shown);
    if (!shown) return;
    ID = idCell;
    if (textLevelID) {
        // Twelve characters hold the longest 32-bit value, sign and terminator included.
        char digits[12];
        std::snprintf(digits, sizeof digits, "%d", idCell);
        textLevelID->SetText(digits);
    }
    // A recycled cell may have been the pulsing one.
    engine::KillTweensOf(*gameObject());
    // The killed pulse may have stopped at any size, so the scale goes back to 1 before a new
    // pulse can start from it.
    transform().SetLocalScale(engine::Vec3{1.0f, 1.0f, 1.0f});
    pulsing_ = false;

    const int current = progress.currentLevel;
    // With current level 5, cell 4 is passed, 5 is playing and 6 is locked. Once all levels are
    // passed, the current one counts as passed too, so no cell pulses.
    const bool passed = idCell < current || (idCell == current && progress.passedAll);
    const bool playing = idCell == current && !passed;
    if (bgImage) bgImage->SetSprite(passed ? spritePass : playing ? spritePlaying : spriteLock);
    if (textLevelID)
        textLevelID->SetColor(passed ? kPassedColor : playing ? kPlayingColor : kLockedColor);
    // Locked cells cannot be pressed, which keeps OnClick from loading a level not yet reached.
    if (button) button->SetInteractable(passed || playing);
    if (!playing) return;
    pulsing_ = true;
    engine::TweenLocalScale(*gameObject(), kPulseScale, kPulseSeconds)
        .SetDelay(kPulseDelay)
        .SetEase(engine::Ease::Linear)
        .SetLoops(-1, engine::LoopType::Yoyo);
}

void CellUI::OnClick() {
    Play(&SoundController::choiceLevel);
    // The number is copied because the cell may be recycled for another level, or destroyed,
    // before the fade runs the step.
    const int id = ID;
    auto step = [id] {
        UIController* ui = Ui();
        if (ui && ui->selectLevel) ui->selectLevel->OnClose();
        if (GameController* gc = GameController::instance.get()) gc->LoadLevel(id);
        if (ui && ui->gamePlay) ui->gamePlay->OnOpen();
        if (SoundController* sound = Sound()) sound->PlayBackgroundSound(sound->listMusicGamePlay);
    };
    if (UIController* ui = Ui()) {
        ui->StartFadeScreen(step);
    } else {
        step();
    }
}

// --- Rows ---

void RowCellView::Reflect(engine::ComponentType<RowCellView>& type) {
    type.Field("listCell", &RowCellView::listCell);
}

void RowCellView::SetData(const std::vector<std::shared_ptr<Data>>& data, int startingIndex) {
    SetData(data, startingIndex, LevelProgress::Stored());
}

void RowCellView::SetData(const std::vector<std::shared_ptr<Data>>&, int startingIndex,
                          const LevelProgress& progress) {
    // Numbers run on from row to row: with 4 cells, row index 2 shows levels 9 to 12. The row
    // template must hold as many cells as numberOfCellsPerRow, by which LoadData counts the rows;
    // otherwise levels would be missing or rows left over. An empty slot loses its level but does
    // not shift the others.
    const int count = static_cast<int>(listCell.size());
    for (int i = 0; i < count; ++i)
        if (listCell[i]) listCell[i]->SetData(count * startingIndex + i + 1, progress);
}

void CrossAdsCellView::Reflect(engine::ComponentType<CrossAdsCellView>& type) {
    type.Field("crossAds", &CrossAdsCellView::crossAds);
}

void CrossAdsCellView::SetData(const std::vector<std::shared_ptr<Data>>&, int startingIndex) {
    startingIndex_ = startingIndex;
}

void CrossAdsCellView::Start() {
    if (crossAds) crossAds->ShowCrossAds();
}

// --- SelectLevel ---

void SelectLevel::Reflect(engine::ComponentType<SelectLevel>& type) {
    type.Inherit<BaseUI>()
        .Field("scroller", &SelectLevel::scroller)
        .Field("rowTemplate", &SelectLevel::rowTemplate)
        .Field("footerTemplate", &SelectLevel::footerTemplate)
        .Field("numberOfCellsPerRow", &SelectLevel::numberOfCellsPerRow);
}

void SelectLevel::Awake() {
    engine::BindButtonActions(*gameObject(),
                              {{"Back", engine::WhileAlive(this, &SelectLevel::OnClickBack)},
                               {"Store", engine::WhileAlive(this, &SelectLevel::OnClickStore)}});
    if (scroller) {
        scroller->SetDataSource(this, engine::Ref<engine::Component>(this));
        scroller->onBeginDrag = engine::WhileAlive(this, &SelectLevel::OnBeginDrag);
    }
}

void SelectLevel::Start() {
    // The list lays itself out once while the screen is hidden: shown at scale 0.
    if (!container) {
        LoadData();
        return;
    }
    // Remembered so that a screen already open when Start runs stays open after the layout pass.
    const bool shown = container->activeSelf();
    container->transform().SetLocalScale(engine::Vec3{0.0f, 0.0f, 0.0f});
    container->SetActive(true);
    LoadData();
    container->SetActive(shown);
    container->transform().SetLocalScale(engine::Vec3{1.0f, 1.0f, 1.0f});
}

// Rebuilds the entries and lays the list out again. The row count is fixed here; OnOpen refreshes
// only the progress.
void SelectLevel::LoadData() {
    progress_ = LevelProgress::Stored();
    data.clear();
    // A count of zero or less from the template is treated as 1, which avoids dividing by zero.
    const int perRow = numberOfCellsPerRow > 0 ? numberOfCellsPerRow : 1;
    const int total = LocalStorage::TotalLevel();
    // Rounds up: 50 levels at 4 per row give 12 full rows and one more for the last two. The
    // footer makes 14 entries, and with no levels it is the only one.
    const int rows = total / perRow + (total % perRow != 0 ? 1 : 0);
    for (int i = 0; i < rows; ++i) data.push_back(std::make_shared<RowData>());
    data.push_back(std::make_shared<FooterData>());
    if (scroller) scroller->ReloadData(0.0f);
}

int SelectLevel::CurrentRow() const {
    const int perRow = numberOfCellsPerRow > 0 ? numberOfCellsPerRow : 1;
    // Levels count from 1 and rows from 0, hence the subtraction: at 4 per row, level 4 is in row
    // 0 and level 5 in row 1.
    return (LocalStorage::CurrentLevelID() - 1) / perRow;
}

int SelectLevel::GetNumberOfCells(engine::RecyclingScrollList&) {
    return static_cast<int>(data.size());
}

// Rows and footer share one size, so the index does not matter.
float SelectLevel::GetCellViewSize(engine::RecyclingScrollList&, int) { return kCellViewSize; }

engine::ScrollCellView* SelectLevel::GetCellView(engine::RecyclingScrollList& list, int,
                                                 int cellIndex) {
    if (cellIndex < 0 || cellIndex >= static_cast<int>(data.size())) return nullptr;
    const int perRow = numberOfCellsPerRow;
    // The entry's type decides the view; whatever is not a RowData gets the footer.
    if (dynamic_cast<RowData*>(data[cellIndex].get())) {
        auto* row = list.GetCellView<RowCellView>(rowTemplate);
        if (!row) return nullptr;
        char name[40];
        // The name is only a label and counts cells from 0: at 4 per row, row 1 is "Cell 4 to 7"
        // and shows levels 5 to 8.
        std::snprintf(name, sizeof name, "Cell %d to %d", cellIndex * perRow,
                      cellIndex * perRow + perRow - 1);
        row->gameObject()->SetName(name);
        row->SetData(data, cellIndex, progress_);
        return row;
    }
    auto* footer = list.GetCellView<CrossAdsCellView>(footerTemplate);
    if (!footer) return nullptr;
    footer->gameObject()->SetName("[Cross Ads]");
    footer->SetData(data, cellIndex);
    return footer;
}

// Progress is read again because levels may have been passed since the last opening, and it must
// be fresh before ReloadData asks for the cells. The jump to the current level's row comes after
// the reload, so it acts on the new layout.
void SelectLevel::OnOpen() {
    UIController* ui = Ui();
    if (ui && ui->coinGroup) ui->coinGroup->SetActive(false);
    BaseUI::OnOpen();
    progress_ = LevelProgress::Stored();
    if (scroller) {
        scroller->ReloadData(0.0f);
        scroller->JumpToDataIndex(CurrentRow(), 0.5f, 0.5f);
    }
    if (SoundController* sound = Sound()) sound->PlayBackgroundSound(sound->listMusicSelectLevel);
}

void SelectLevel::OnClose() {
    BaseUI::OnClose();
    UIController* ui = Ui();
    // The coin group is switched on whatever its state was before OnOpen hid it.
    if (ui && ui->coinGroup) ui->coinGroup->SetActive(true);
}

void SelectLevel::OnClickBack() {
    engine::Ref<SelectLevel> self(this);
    auto step = [self] {
        // The screen may be destroyed while the fade is still closing; then the main menu is not
        // opened either.
        if (!self) return;
        self->OnClose();
        if (UIController* ui = Ui(); ui && ui->mainMenu) ui->mainMenu->OnOpen();
    };
    if (UIController* ui = Ui()) {
        ui->StartFadeScreen(step);
    } else {
        step();
    }
}

void SelectLevel::OnClickStore() {
    if (UIController* ui = Ui(); ui && ui->storePopup) ui->storePopup->OnOpen(false);
}

void SelectLevel::OnBeginDrag() { Play(&SoundController::scrollPage); }
