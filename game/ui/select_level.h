// SelectLevel: the screen with all 150 levels, three to a row, in a
// recycling list (only the rows in view exist), ending with a footer row.
// A cell shows its level passed, current (pulsing) or locked; passed and
// current cells play their level, locked ones take no tap. Every opening
// reloads the list and centres the row of the current level.
//
// Back returns to the main menu; Store opens the store in its in-game form.
#pragma once

#include <memory>
#include <string_view>
#include <vector>

#include "engine/core/object.h"
#include "engine/ui/scroll_list.h"
#include "game/ui/base_ui.h"

namespace engine {
class Button;
class GameObject;
class Sprite;
class Template;
class Text;
class UiImage;
template <typename T>
class ComponentType;
}  // namespace engine

/// An entry of the level list.
struct Data {
    virtual ~Data() = default;
};
/// One row of level cells.
struct RowData : Data {};
/// The stored progress the looks of the cells follow.
struct LevelProgress {
    int currentLevel = 1;
    bool passedAll = false;
    /// Read from LocalStorage now.
    static LevelProgress Stored();
};
/// The footer under the last row.
struct FooterData : Data {};

/// One level cell of a row.
class CrossAds;

class CellUI : public engine::Component {
public:
    /// Colours of the level number in the three looks.
    static constexpr engine::Color kPassedColor{64 / 255.0f, 108 / 255.0f, 139 / 255.0f, 1.0f};
    static constexpr engine::Color kPlayingColor{190 / 255.0f, 138 / 255.0f, 27 / 255.0f, 1.0f};
    static constexpr engine::Color kLockedColor{110 / 255.0f, 110 / 255.0f, 110 / 255.0f, 1.0f};
    /// The current cell pulses to this scale and back, this many seconds each way.
    static constexpr float kPulseScale = 1.1f;
    static constexpr float kPulseSeconds = 1.0f;
    static constexpr float kPulseDelay = 0.1f;

    /// The level shown.
    int ID = 0;
    /// The cell's content; inactive for numbers past the last level.
    engine::Ref<engine::GameObject> container;
    engine::Ref<engine::Text> textLevelID;
    engine::Ref<engine::UiImage> bgImage;
    std::shared_ptr<engine::Sprite> spritePass, spritePlaying, spriteLock;
    /// Disabled on locked cells.
    engine::Ref<engine::Button> button;

    static void Reflect(engine::ComponentType<CellUI>& type);
    std::string_view typeName() const override { return "CellUI"; }

    /// Shows level `idCell` in its look (or nothing past the last level).
    void SetData(int idCell);
    /// The same with the progress already read (a list reads it once per opening).
    void SetData(int idCell, const LevelProgress& progress);
    /// Plays the cell's level under the fade.
    void OnClick();
    /// True while the cell pulses as the current level.
    bool isPulsing() const { return pulsing_; }

    void Awake() override;

private:
    bool pulsing_ = false;
};

/// A row of the list: numberOfCellsPerRow cells, left to right.
class RowCellView : public engine::ScrollCellView {
public:
    std::vector<engine::Ref<CellUI>> listCell;

    static void Reflect(engine::ComponentType<RowCellView>& type);
    std::string_view typeName() const override { return "RowCellView"; }

    /// Row `startingIndex` shows levels cells x startingIndex + 1 onwards.
    void SetData(const std::vector<std::shared_ptr<Data>>& data, int startingIndex);
    /// The same with the progress already read.
    void SetData(const std::vector<std::shared_ptr<Data>>& data, int startingIndex,
                 const LevelProgress& progress);
};

/// The footer row, holding the cross-promotion panel.
class CrossAdsCellView : public engine::ScrollCellView {
public:
    /// Where the footer shows the cross-promotion panel (when it first starts).
    engine::Ref<CrossAds> crossAds;

    static void Reflect(engine::ComponentType<CrossAdsCellView>& type);
    std::string_view typeName() const override { return "CrossAdsCellView"; }

    /// Only remembers its place in the list.
    void SetData(const std::vector<std::shared_ptr<Data>>& data, int startingIndex);
    void Start() override;

private:
    int startingIndex_ = -1;
};

class SelectLevel : public BaseUI, public engine::IScrollListDataSource {
public:
    /// Height of every entry, rows and footer alike.
    static constexpr float kCellViewSize = 275.0f;

    engine::Ref<engine::RecyclingScrollList> scroller;
    /// Templates of a row (RowCellView) and of the footer (CrossAdsCellView).
    std::shared_ptr<const engine::Template> rowTemplate, footerTemplate;
    /// The rows in order, then the footer.
    std::vector<std::shared_ptr<Data>> data;
    int numberOfCellsPerRow = 3;

    /// Template fields: container (BaseUI), scroller, rowTemplate, footerTemplate,
    /// numberOfCellsPerRow.
    static void Reflect(engine::ComponentType<SelectLevel>& type);
    std::string_view typeName() const override { return "SelectLevel"; }

    /// Hides the coin counter, opens, reloads and centres the current level's row.
    void OnOpen() override;
    /// Closes and shows the coin counter again.
    void OnClose() override;
    /// Under the fade: closes and opens the main menu.
    void OnClickBack();
    /// Opens the store in its in-game form over this screen.
    void OnClickStore();
    /// The list's drag: the page-scroll sound.
    void OnBeginDrag();

    /// A fresh list: one row per numberOfCellsPerRow levels (rounded up), then the footer.
    void LoadData();
    /// The row of the current level.
    int CurrentRow() const;

    int GetNumberOfCells(engine::RecyclingScrollList& list) override;
    float GetCellViewSize(engine::RecyclingScrollList& list, int dataIndex) override;
    engine::ScrollCellView* GetCellView(engine::RecyclingScrollList& list, int dataIndex,
                                        int cellIndex) override;

    /// Binds the buttons and the list.
    void Awake() override;
    /// Lays the list out once, unseen.
    void Start() override;

private:
    /// The progress read at the last reload: looks cannot change while the screen is open.
    LevelProgress progress_;
};
