/*
 * Draws the level editor's windows anew each frame with Dear ImGui and turns buttons, fields, keys
 * and stage clicks into commands on the level document. Document commands pass through Do(), which
 * tells the editor about a success and puts a refusal's reason into status_; selecting and setting
 * the grid go to the document directly. The toolbar, palette, stage mouse and shortcuts share
 * tool_, which decides what a press on the stage means. A drag or stroke is kept in members
 * between frames and becomes one command on release.
 */
#include "app/editor/editor_panels.h"

#include <fmt/format.h>
#include <imgui.h>

#include "engine/render/camera.h"
#include "engine/render/render_system.h"
#include "engine/resources/type_registry.h"
#include "engine/tool_ui/tool_ui.h"

namespace {

using Json = LevelDocument::Json;

// The toolbar's place follows from this width. In a window 1440 wide the palette ends at 368, the
// toolbar runs from 376 to 1064 and the inspector starts at 1072, which leaves gaps of 8.
constexpr float kPanelWidth = 360.0f;
const ImVec4 kErrorColour(1.0f, 0.45f, 0.4f, 1.0f);
const ImVec4 kGoodColour(0.5f, 0.95f, 0.55f, 1.0f);

}  // namespace

// Both references are kept, so the editor and the tool UI must outlive this object.
EditorPanels::EditorPanels(LevelEditor& editor, engine::ToolUi& ui) : editor_(editor), ui_(ui) {
    std::string error;
    LoadVerifySettings(verify_, error);
}

// A command is a callable that takes the document and an error text and returns whether it worked.
// Without a document nothing happens and the old status stays. The undo and redo commands set no
// error text, so when they return false the status line just becomes empty.
template <typename Command>
void EditorPanels::Do(Command command) {
    LevelDocument* doc = editor_.document();
    if (!doc) return;
    std::string error;
    if (command(*doc, error)) {
        editor_.DocumentChanged();
        status_.clear();
    } else {
        status_ = error;
    }
}

bool EditorPanels::SelectObject(const std::string& name) {
    LevelDocument* doc = editor_.document();
    return doc && doc->Select(name);
}

// ImGui reports the mouse in window units and the camera wants framebuffer pixels, hence the
// scale: at a factor of 2, (100, 50) becomes pixel (200, 100). Without a main camera a default
// vector is returned.
engine::Vec2 EditorPanels::MouseWorld() const {
    const ImGuiIO& io = ImGui::GetIO();
    const engine::Camera* camera = engine::Camera::main();
    const engine::Vec3 pixel(io.MousePos.x * io.DisplayFramebufferScale.x,
                             io.MousePos.y * io.DisplayFramebufferScale.y, 0.0f);
    return camera ? camera->ScreenToWorldPoint(pixel).xy() : engine::Vec2{};
}

// The reverse of MouseWorld: pixels are divided by the framebuffer scale, so pixel (200, 100) at a
// factor of 2 is drawn at (100, 50). Without a camera the world point is taken as a pixel.
engine::Vec2 EditorPanels::ToScreen(engine::Vec2 world) const {
    const ImGuiIO& io = ImGui::GetIO();
    const engine::Camera* camera = engine::Camera::main();
    const engine::Vec2 pixel =
        camera ? camera->WorldToScreenPoint(engine::Vec3(world)).xy() : world;
    return {pixel.x / io.DisplayFramebufferScale.x, pixel.y / io.DisplayFramebufferScale.y};
}

void EditorPanels::Frame() {
    // Comes first so that the panels below are built from the document as it is after a reload.
    editor_.ReloadIfChangedOnDisk();
    Toolbar();
    // Read after Toolbar(), whose button can switch the mode in this same frame.
    if (editor_.mode() == LevelEditor::Mode::Edit) {
        PaletteWindow();
        InspectorWindow();
        // Runs before the overlay, so a point added to the stroke now is already drawn this frame.
        StageMouse();
        DrawOverlay();
    }
    // Called in both modes, since F5 must also lead back from test play.
    Shortcuts();
    // Stays last, so the pointer goes where the mode says after both the toolbar button and the F5
    // key had their turn.
    ui_.SetPointerToGame(editor_.mode() == LevelEditor::Mode::Play);
}

void EditorPanels::Toolbar() {
    const ImGuiIO& io = ImGui::GetIO();
    ImGui::SetNextWindowPos(ImVec2(kPanelWidth + 16, 8), ImGuiCond_Always);
    ImGui::SetNextWindowSize(ImVec2(io.DisplaySize.x - 2 * kPanelWidth - 32, 0), ImGuiCond_Always);
    ImGui::Begin("Level", nullptr,
                 ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoCollapse);
    // The star after the number marks unsaved changes.
    ImGui::Text("Level %d%s  %s", editor_.number(), editor_.unsaved() ? " *" : "",
                editor_.file().filename().string().c_str());
    LevelDocument* doc = editor_.document();
    if (!editor_.loadError().empty())
        ImGui::TextColored(kErrorColour, "%s", editor_.loadError().c_str());
    if (ImGui::Button(editor_.mode() == LevelEditor::Mode::Edit ? "Test play (F5)"
                                                                : "Back to editing (F5)"))
        editor_.TogglePlay();
    // The play button above stays available without a document; the controls in this block use
    // `doc` and need one.
    if (doc && editor_.mode() == LevelEditor::Mode::Edit) {
        ImGui::SameLine();
        if (ImGui::Button("Save (Ctrl+S)")) {
            std::string error;
            status_ = editor_.Save(error) ? "saved " + editor_.file().string() : error;
        }
        ImGui::SameLine();
        // BeginDisabled is called whether or not undo is possible, and so is EndDisabled. The pair
        // therefore stays balanced even when the click in between changes what CanUndo() returns.
        ImGui::BeginDisabled(!doc->CanUndo());
        if (ImGui::Button("Undo")) Do([](LevelDocument& d, std::string&) { return d.Undo(); });
        ImGui::EndDisabled();
        ImGui::SameLine();
        ImGui::BeginDisabled(!doc->CanRedo());
        if (ImGui::Button("Redo")) Do([](LevelDocument& d, std::string&) { return d.Redo(); });
        ImGui::EndDisabled();
        ImGui::SameLine();
        if (ImGui::Button("Verify")) editor_.Verify(verify_);
        // The labels stand in the order of the Tool enum, because the loop casts the index to a
        // Tool. Change both together, along with the skipped index 1.
        const char* tools[] = {"Select", "Place", "Draw hint", "Tutorial route"};
        for (int i = 0; i < 4; ++i) {
            if (i == 1) continue;  // chosen from the palette
            if (i > 0) ImGui::SameLine();
            if (ImGui::RadioButton(tools[i], tool_ == static_cast<Tool>(i)))
                tool_ = static_cast<Tool>(i);
        }
        ImGui::SameLine();
        float grid = doc->gridStep();
        ImGui::SetNextItemWidth(70);
        // The field edits a local copy, so a negative entry is dropped and the document keeps its
        // step. Zero is accepted; the arrow keys then use a step of their own.
        if (ImGui::InputFloat("grid", &grid, 0, 0, "%.2f") && grid >= 0) doc->SetGridStep(grid);
        // placing_ is -1 until a palette entry was chosen, so it is tested before it serves as an
        // index.
        if (tool_ == Tool::Place && placing_ >= 0)
            ImGui::Text("Click the stage to place %s (Esc: stop)",
                        editor_.palette()[placing_].label.c_str());
        if (tool_ == Tool::DrawHint) ImGui::Text("Drag from the character to draw the hint line");
        if (tool_ == Tool::DrawTutorial)
            ImGui::Text("Drag to draw the route the tutorial hand traces");
    }
    if (const auto& report = editor_.lastReport())
        ImGui::TextColored(
            report->passed ? kGoodColour : kErrorColour, "Verifier: %s%s", report->result.c_str(),
            report->passed
                ? fmt::format(" (hint decided in {:.2f} s, ink {:.1f} of {:.1f}, wins at {:.0f}% "
                              "of release moments)",
                              report->sweep.firstDecision, report->sweep.pathLength,
                              report->facts.inkBudget, report->sweep.winShare() * 100.0f)
                      .c_str()
                : "");
    if (!status_.empty()) ImGui::TextWrapped("%s", status_.c_str());
    ImGui::End();
}

void EditorPanels::PaletteWindow() {
    const ImGuiIO& io = ImGui::GetIO();
    ImGui::SetNextWindowPos(ImVec2(8, 8), ImGuiCond_Always);
    ImGui::SetNextWindowSize(ImVec2(kPanelWidth, io.DisplaySize.y - 16), ImGuiCond_Always);
    ImGui::Begin("Palette", nullptr, ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoResize);
    const auto& palette = editor_.palette();
    // A heading is drawn when the group differs from that of the entry before, so entries of one
    // group have to be neighbours in the palette or their heading appears twice.
    std::string group;
    for (size_t i = 0; i < palette.size(); ++i) {
        const PaletteEntry& e = palette[i];
        if (e.group != group) {
            group = e.group;
            ImGui::Separator();
            ImGui::TextDisabled("%s", group.c_str());
        }
        const bool chosen = tool_ == Tool::Place && placing_ == static_cast<int>(i);
        // ImGui hides what follows "##" but uses it for the widget's identity, so two entries with
        // the same label still act as separate rows.
        if (ImGui::Selectable(fmt::format("{}##{}", e.label, i).c_str(), chosen)) {
            tool_ = Tool::Place;
            // An index into editor_.palette() is stored, not the entry, so it is only meaningful
            // for the list in its present order.
            placing_ = static_cast<int>(i);
        }
        if (ImGui::IsItemHovered()) ImGui::SetTooltip("from %s", e.source.c_str());
    }
    ImGui::End();
}

void EditorPanels::InspectorWindow() {
    const ImGuiIO& io = ImGui::GetIO();
    ImGui::SetNextWindowPos(ImVec2(io.DisplaySize.x - kPanelWidth - 8, 8), ImGuiCond_Always);
    ImGui::SetNextWindowSize(ImVec2(kPanelWidth, io.DisplaySize.y - 16), ImGuiCond_Always);
    ImGui::Begin("Inspector", nullptr, ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoResize);
    LevelDocument* doc = editor_.document();
    if (!doc) {
        ImGui::TextWrapped("The level does not load; fix its file and it is read again.");
        // Begin() needs its End() on this early way out as well.
        ImGui::End();
        return;
    }
    // Applies to the fields of both sections and is undone by the PopItemWidth at the end.
    ImGui::PushItemWidth(150);
    if (ImGui::CollapsingHeader("Level", ImGuiTreeNodeFlags_DefaultOpen)) LevelFields(*doc);
    // A copy, so the keys and comparisons below keep the same name even if a button changes the
    // selection halfway through the frame.
    const std::string selected = doc->selection();
    if (selected.empty()) {
        ImGui::TextDisabled("Click an object on the stage to inspect it");
    } else if (ImGui::CollapsingHeader(selected.c_str(), ImGuiTreeNodeFlags_DefaultOpen)) {
        const Json* object = nullptr;
        for (const Json& child : doc->json()["children"])
            if (child.value("name", std::string()) == selected) object = &child;
        if (auto placement = doc->SelectedPlacement()) {
            // Position, rotation and scale are wrapped as made-up InspectorFields, so they use the
            // same edit control as the component fields below.
            InspectorField position{"position",
                                    {engine::FieldKind::Vector2},
                                    Json::array({placement->position.x, placement->position.y})};
            InspectorField rotation{"rotation", {engine::FieldKind::Float}, placement->rotation};
            InspectorField scale{"scale",
                                 {engine::FieldKind::Vector2},
                                 Json::array({placement->scale.x, placement->scale.y})};
            nlohmann::json v;
            // The key joins the object's name and the field's, so the position fields of two
            // objects do not share one. The type test comes before the numbers are read, since
            // get<float>() throws on a value of another kind.
            if (fields_.Edit(selected + "/position", position, v, status_) && v.is_array())
                Do([&](LevelDocument& d, std::string& e) {
                    return d.MoveTo({v[0].get<float>(), v[1].get<float>()}, e);
                });
            if (fields_.Edit(selected + "/rotation", rotation, v, status_) && v.is_number())
                Do([&](LevelDocument& d, std::string& e) {
                    return d.SetRotation(v.get<float>(), e);
                });
            if (fields_.Edit(selected + "/scale", scale, v, status_) && v.is_array())
                Do([&](LevelDocument& d, std::string& e) {
                    return d.SetScale({v[0].get<float>(), v[1].get<float>()}, e);
                });
            if (ImGui::Button("Rotate 15 (R)"))
                Do([](LevelDocument& d, std::string& e) { return d.RotateBy(15, e); });
            ImGui::SameLine();
            if (ImGui::Button("Mirror (M)"))
                Do([](LevelDocument& d, std::string& e) { return d.Mirror(e); });
            ImGui::SameLine();
            if (ImGui::Button("Duplicate"))
                Do([](LevelDocument& d, std::string& e) { return d.Duplicate(e); });
            ImGui::SameLine();
            if (ImGui::Button("Delete"))
                Do([](LevelDocument& d, std::string& e) { return d.Delete(e); });
            // The factors of the two buttons undo each other: 1.25 times 0.8 is 1, so Bigger
            // followed by Smaller leads back to the old scale, apart from rounding.
            if (ImGui::Button("Bigger"))
                Do([](LevelDocument& d, std::string& e) { return d.ScaleBy(1.25f, e); });
            ImGui::SameLine();
            if (ImGui::Button("Smaller"))
                Do([](LevelDocument& d, std::string& e) { return d.ScaleBy(0.8f, e); });
        }
        // An instance shows just its template's name; the component fields and "Add component" are
        // offered only for objects without a template.
        if (object && object->contains("template")) {
            ImGui::TextWrapped("Instance of %s: its components come from that template.",
                               (*object)["template"].get<std::string>().c_str());
        } else if (object) {
            for (const InspectorComponent& c : InspectObject(*object)) {
                // Components can have fields with equal labels; the type name on the ID stack
                // keeps their widgets apart. Each PushID needs the PopID at the end of the loop
                // body.
                ImGui::PushID(c.type.c_str());
                ImGui::Separator();
                ImGui::TextColored(kGoodColour, "%s", c.type.c_str());
                if (!c.registered) ImGui::TextColored(kErrorColour, "not a registered component");
                for (const InspectorField& f : c.fields) {
                    nlohmann::json v;
                    const std::string key = selected + "/" + c.type + "/" + f.name;
                    if (fields_.Edit(key, f, v, status_))
                        Do([&](LevelDocument& d, std::string& e) {
                            return d.SetField(c.type, f.name, v, e);
                        });
                    // The button to clear a field appears only where the object holds a value of
                    // its own.
                    if (f.value) {
                        ImGui::SameLine();
                        if (ImGui::SmallButton(fmt::format("x##{}", key).c_str()))
                            Do([&](LevelDocument& d, std::string& e) {
                                return d.ClearField(c.type, f.name, e);
                            });
                        if (ImGui::IsItemHovered()) ImGui::SetTooltip("back to the default");
                    }
                }
                ImGui::PopID();
            }
            // `names` holds pointers into these strings, so `types` must stay alive and unchanged
            // until the last use below.
            const std::vector<std::string> types = engine::TypeRegistry::Instance().Names();
            std::vector<const char*> names;
            for (const std::string& t : types) names.push_back(t.c_str());
            ImGui::Combo("##add", &addComponent_, names.data(), static_cast<int>(names.size()));
            ImGui::SameLine();
            // The index is kept between frames and starts at 0, so this test also covers an empty
            // list, where 0 < 0 is false.
            if (ImGui::Button("Add component") && addComponent_ < static_cast<int>(types.size()))
                Do([&](LevelDocument& d, std::string& e) {
                    return d.AddComponent(types[addComponent_], e);
                });
        }
    }
    ImGui::PopItemWidth();
    ImGui::End();
}

void EditorPanels::LevelFields(LevelDocument& doc) {
    const Json* level = doc.LevelComponent();
    if (!level) {
        ImGui::TextColored(kErrorColour, "the root has no Level component");
        return;
    }
    // InspectObject reads an object with a "components" list, so the Level component is copied
    // into a stand-alone one. The loop then works on the copy, while edits go to the document by
    // field name through SetLevelField.
    Json holder = Json::object();
    holder["components"] = Json::array({*level});
    for (const InspectorComponent& c : InspectObject(holder))
        for (const InspectorField& f : c.fields) {
            nlohmann::json v;
            if (fields_.Edit("level/" + f.name, f, v, status_))
                Do([&](LevelDocument& d, std::string& e) { return d.SetLevelField(f.name, v, e); });
            // The hover test refers to the widget drawn last, so it has to follow Edit directly.
            if (f.name == "lengthLineLimit" && ImGui::IsItemHovered())
                ImGui::SetTooltip("the ink budget; 0 keeps the scene's");
        }
}

void EditorPanels::StageMouse() {
    LevelDocument* doc = editor_.document();
    // A click meant for a panel must not also select or place something on the stage behind it.
    if (!doc || ui_.WantsMouse()) return;
    const engine::Vec2 at = MouseWorld();
    switch (tool_) {
        case Tool::Place:
            if (ImGui::IsMouseClicked(ImGuiMouseButton_Left) && placing_ >= 0) {
                // The entry is copied, so the command does not depend on the palette list while
                // the document changes.
                const PaletteEntry entry = editor_.palette()[placing_];
                Do([&](LevelDocument& d, std::string& e) { return PlaceEntry(d, entry, at, e); });
                // One click places one object. The tool goes back to Select even when the document
                // refused the entry, and the reason is then in the status line.
                tool_ = Tool::Select;
            }
            break;
        case Tool::Select:
            if (ImGui::IsMouseClicked(ImGuiMouseButton_Left)) {
                doc->Select(editor_.ObjectAt(at));
                // A drag starts only if the new selection has a placement. The press point and the
                // object's position are both kept, as the drag is measured from them.
                if (auto p = doc->SelectedPlacement()) {
                    dragging_ = true;
                    dragFrom_ = at;
                    dragStartPosition_ = p->position;
                }
            }
            if (dragging_ && ImGui::IsMouseDown(ImGuiMouseButton_Left)) {
                // The staged copy follows the mouse; the document changes on release.
                if (engine::GameObject* staged = editor_.StageObject(doc->selection())) {
                    // Adding the mouse's way since the press keeps the object from jumping to the
                    // pointer. Grabbed at (1.5, 2) while it sits at (1, 2), it is at (2, 3) once
                    // the mouse reaches (2.5, 3).
                    const engine::Vec2 to = dragStartPosition_ + (at - dragFrom_);
                    // The drag is flat, so the staged object's own z is kept.
                    staged->transform().SetLocalPosition(
                        engine::Vec3(to, staged->transform().localPosition().z));
                }
            }
            if (dragging_ && ImGui::IsMouseReleased(ImGuiMouseButton_Left)) {
                dragging_ = false;
                // A move of 0.02 world units or less counts as a click and leaves the document
                // alone, so selecting an object with a slightly unsteady hand does not edit it.
                if (engine::Vec2::Distance(at, dragFrom_) > 0.02f) {
                    const engine::Vec2 to = dragStartPosition_ + (at - dragFrom_);
                    Do([&](LevelDocument& d, std::string& e) { return d.MoveTo(to, e); });
                }
            }
            break;
        case Tool::DrawHint:
        case Tool::DrawTutorial:
            if (ImGui::IsMouseClicked(ImGuiMouseButton_Left)) {
                // A new press drops whatever was left of an earlier stroke.
                stroke_.clear();
                // A hint starts at the character's hanging point, wherever the press lands.
                engine::GameObject* root = editor_.StageObject("Root");
                // Without a staged "Root" object the hint starts at the mouse, as a tutorial route
                // does.
                stroke_.push_back(
                    tool_ == Tool::DrawHint && root ? root->transform().position().xy() : at);
            }
            // A point is added once the mouse is 0.15 world units from the last one. With the last
            // point at (0, 0), (0.1, 0) is skipped and (0.2, 0) is kept, so resting the mouse adds
            // nothing.
            if (!stroke_.empty() && ImGui::IsMouseDown(ImGuiMouseButton_Left) &&
                engine::Vec2::Distance(stroke_.back(), at) >= 0.15f)
                stroke_.push_back(at);
            if (!stroke_.empty() && ImGui::IsMouseReleased(ImGuiMouseButton_Left)) {
                // The points are moved out before the command runs. A moved-from vector has no
                // promised content, so the clear() makes sure stroke_ is empty, which is what ends
                // the stroke.
                const std::vector<engine::Vec2> points = std::move(stroke_);
                stroke_.clear();
                if (tool_ == Tool::DrawHint) {
                    Do([&](LevelDocument& d, std::string& e) { return d.SetHint(points, e); });
                } else {
                    Do([&](LevelDocument& d, std::string& e) { return d.SetTutorial(points, e); });
                }
            }
            break;
    }
}

void EditorPanels::Shortcuts() {
    // Otherwise typing an "r" or "m" into a text field would also rotate or mirror the object.
    if (ui_.WantsKeyboard()) return;
    using engine::ToolKey;
    using engine::ToolUi;
    // Handled ahead of the mode test, so it works during test play. The test below then sees the
    // mode as it is after the switch.
    if (ToolUi::KeyPressed(ToolKey::F5)) editor_.TogglePlay();
    if (editor_.mode() != LevelEditor::Mode::Edit || !editor_.document()) return;
    // This branch ends in a return, so a plain key's action never runs with Ctrl held: Ctrl+R does
    // not rotate.
    if (ToolUi::CtrlHeld()) {
        if (ToolUi::KeyPressed('Z') && !ToolUi::ShiftHeld())
            Do([](LevelDocument& d, std::string&) { return d.Undo(); });
        // Shift tells the two uses of Ctrl+Z apart, so one press cannot both undo and redo.
        if (ToolUi::KeyPressed('Y') || (ToolUi::KeyPressed('Z') && ToolUi::ShiftHeld()))
            Do([](LevelDocument& d, std::string&) { return d.Redo(); });
        if (ToolUi::KeyPressed('S')) {
            std::string error;
            status_ = editor_.Save(error) ? "saved " + editor_.file().string() : error;
        }
        if (ToolUi::KeyPressed('D'))
            Do([](LevelDocument& d, std::string& e) { return d.Duplicate(e); });
        return;
    }
    if (ToolUi::KeyPressed(ToolKey::Delete))
        Do([](LevelDocument& d, std::string& e) { return d.Delete(e); });
    if (ToolUi::KeyPressed('R'))
        Do([](LevelDocument& d, std::string& e) {
            return d.RotateBy(ToolUi::ShiftHeld() ? -15.0f : 15.0f, e);
        });
    if (ToolUi::KeyPressed('M')) Do([](LevelDocument& d, std::string& e) { return d.Mirror(e); });
    // Only the tool changes; placing_ keeps its index, and the palette stops marking the entry
    // because it tests the tool as well.
    if (ToolUi::KeyPressed(ToolKey::Escape)) tool_ = Tool::Select;
    // With the grid step at 0 the arrow keys would not move anything, so they use 0.05 instead.
    const float step = editor_.document()->gridStep() > 0 ? editor_.document()->gridStep() : 0.05f;
    // Both arrays share one order, so an entry and its key must be changed together. World y grows
    // upwards, which is why Up adds the step.
    const engine::Vec2 nudges[] = {{-step, 0}, {step, 0}, {0, step}, {0, -step}};
    const ToolKey keys[] = {ToolKey::Left, ToolKey::Right, ToolKey::Up, ToolKey::Down};
    for (int i = 0; i < 4; ++i)
        if (ToolUi::KeyPressed(keys[i]))
            if (auto p = editor_.document()->SelectedPlacement()) {
                const engine::Vec2 to = p->position + nudges[i];
                Do([&](LevelDocument& d, std::string& e) { return d.MoveTo(to, e); });
            }
}

void EditorPanels::DrawOverlay() {
    LevelDocument* doc = editor_.document();
    if (!doc) return;
    // The background list is drawn behind the ImGui windows, so the panels cover the lines instead
    // of being crossed by them.
    ImDrawList* draw = ImGui::GetBackgroundDrawList();
    auto polyline = [&](const std::vector<engine::Vec2>& points, ImU32 colour) {
        std::vector<ImVec2> screen;
        for (engine::Vec2 p : points) {
            const engine::Vec2 s = ToScreen(p);
            screen.emplace_back(s.x, s.y);
        }
        // A single point makes no line, as right after a press with a drawing tool.
        if (screen.size() >= 2)
            draw->AddPolyline(screen.data(), static_cast<int>(screen.size()), colour, 0, 3.0f);
    };
    // The hint and tutorial routes stay hidden on stage until used; show them here.
    for (const Json& child : doc->json()["children"]) {
        // A child without a name reads as an empty string and is skipped by the next test.
        const std::string name = child.value("name", std::string());
        if (name != "Hint" && name != "Tutorial") continue;
        for (const Json& c : child.value("components", Json::array()))
            if (c.value("type", std::string()) == "LineRenderer") {
                std::vector<engine::Vec2> points;
                // Entries with fewer than two coordinates are passed over, and a third one is
                // ignored because the overlay is flat.
                for (const Json& p : c.value("positions", Json::array()))
                    if (p.is_array() && p.size() >= 2)
                        points.push_back({p[0].get<float>(), p[1].get<float>()});
                polyline(points, name == "Hint" ? IM_COL32(255, 90, 170, 200)
                                                : IM_COL32(90, 120, 255, 200));
            }
    }
    // Empty unless a stroke is being drawn, so nothing appears otherwise.
    polyline(stroke_, IM_COL32(255, 230, 80, 255));
    engine::Vec2 min, max;
    if (!doc->selection().empty() && editor_.BoundsOf(doc->selection(), min, max)) {
        // World y points up and screen y down, so the upper left corner on screen comes from min.x
        // and max.y, the lower right one from max.x and min.y.
        const engine::Vec2 a = ToScreen({min.x, max.y}), b = ToScreen({max.x, min.y});
        draw->AddRect(ImVec2(a.x - 2, a.y - 2), ImVec2(b.x + 2, b.y + 2),
                      IM_COL32(80, 220, 255, 255), 0, 0, 2.0f);
        // The name goes 18 units above the frame's upper edge, clear of the outline.
        draw->AddText(ImVec2(a.x, a.y - 18), IM_COL32(80, 220, 255, 255), doc->selection().c_str());
    }
}
