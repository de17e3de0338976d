// The `inkway --edit` window's panels (Dear ImGui over the stage): the
// toolbar with save, undo, test play and the verifier's result; the
// palette; the inspector of the selection and of the level's own fields;
// and the mouse on the stage (select, drag with grid snapping, place,
// draw the hint line or the tutorial route). Every change goes through the
// LevelEditor's document, so it is checked and undoable.
#pragma once

#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "app/editor/field_controls.h"
#include "app/editor/field_list.h"
#include "app/editor/level_editor.h"
#include "engine/core/math.h"

namespace engine {
class ToolUi;
}

class EditorPanels {
public:
    EditorPanels(LevelEditor& editor, engine::ToolUi& ui);
    /// Builds this frame's panels and carries out what was clicked or typed.
    void Frame();
    /// Selects `name` as a click would (scripted pictures).
    /// Selects the level's object called `name`; false if it has none.
    bool SelectObject(const std::string& name);
    /// A line of feedback under the toolbar (the last error or what was done).
    const std::string& status() const { return status_; }

private:
    enum class Tool { Select, Place, DrawHint, DrawTutorial };

    void Toolbar();
    void PaletteWindow();
    void InspectorWindow();
    void LevelFields(LevelDocument& doc);
    void StageMouse();
    void Shortcuts();
    void DrawOverlay();
    /// Applies a document command; on success the stage shows it, else the
    /// status line says why.
    template <typename Command>
    void Do(Command command);
    engine::Vec2 MouseWorld() const;
    engine::Vec2 ToScreen(engine::Vec2 world) const;

    LevelEditor& editor_;
    engine::ToolUi& ui_;
    Tool tool_ = Tool::Select;
    int placing_ = -1;
    std::string status_;
    VerifySettings verify_;
    // Dragging the selection on the stage.
    bool dragging_ = false;
    engine::Vec2 dragFrom_, dragStartPosition_;
    // The stroke of the hint or tutorial tool, in world points.
    std::vector<engine::Vec2> stroke_;
    FieldControls fields_;
    int addComponent_ = 0;
};
