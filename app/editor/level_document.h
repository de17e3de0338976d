// LevelDocument: a level template being edited, with the editor's commands
// (place, select, move, rotate, scale, mirror, duplicate, delete, set a
// component field, the hint line) and undo/redo of every change.
//
// The document is the level's JSON itself, kept in the key order it was
// read in and written back with the layout of the hand-written levels, so
// opening and saving a level unchanged gives the same bytes and an edit
// diffs as the lines it touched. Every change is checked by parsing the
// whole document as a template (component types, field values through the
// type registry, references, nested templates): a change that would make
// the level fail to load is refused with the template's error and changes
// nothing.
#pragma once

#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/math.h"

class LevelDocument {
public:
    using Json = nlohmann::ordered_json;

    /// Reads a level file; nullopt with `error` naming the file and the
    /// problem when it is not a valid template.
    static std::optional<LevelDocument> Open(const std::filesystem::path& file, std::string& error);
    /// A new level `name`: the Level component, the travelling Root with the
    /// character rig, and nothing else.
    static LevelDocument New(std::string name);

    const Json& json() const { return doc_; }
    /// The document as it is written to disk.
    std::string Text() const;
    /// Writes Text() to `file` through a temporary file and a rename. False with `error`.
    bool Save(const std::filesystem::path& file, std::string& error) const;
    /// Null when the document loads as a template; else the template's error.
    std::optional<std::string> Check() const;

    // --- Objects: the level root's direct children, by name ---
    std::vector<std::string> ObjectNames() const;
    /// Selects `name` ("" selects nothing); false when there is no such object.
    bool Select(std::string_view name);
    const std::string& selection() const { return selection_; }

    /// Positions snap to multiples of this (0: no snapping).
    void SetGridStep(float step) { grid_ = step; }
    float gridStep() const { return grid_; }

    /// Adds an instance of the template at `resourcePath` ("Levels/Props/Saw")
    /// at `at` (snapped), named after it and unique, and selects it. The
    /// first goal prop of a level without a focusWin becomes its focusWin
    /// and poseWin.
    bool Place(std::string_view resourcePath, engine::Vec2 at, std::string& error);
    /// Adds an empty object `name` at `at` and selects it.
    bool PlacePlain(std::string_view name, engine::Vec2 at, std::string& error);
    /// Adds a copy of the level part `object` (a top-level object's JSON:
    /// components, children) at `at`, named after it and unique; references
    /// into it follow the new name, and an item joins the Level's
    /// listItemCollect. Selects it.
    bool PlaceObject(const Json& object, engine::Vec2 at, std::string& error);
    bool MoveTo(engine::Vec2 at, std::string& error);
    bool RotateBy(float degrees, std::string& error);
    /// Sets the selection's z rotation (degrees, kept within 0..360).
    bool SetRotation(float degrees, std::string& error);
    /// Sets the selection's scale (a negative x mirrors it; 0 is refused).
    bool SetScale(engine::Vec2 scale, std::string& error);
    /// The selection's position, rotation and scale as the level writes them
    /// (0, 0 / 0 / 1, 1 where it writes none).
    struct Placement {
        engine::Vec2 position;
        float rotation = 0.0f;
        engine::Vec2 scale{1, 1};
    };
    std::optional<Placement> SelectedPlacement() const;
    bool ScaleBy(float factor, std::string& error);
    /// Flips the selection left to right (its x scale changes sign).
    bool Mirror(std::string& error);
    /// Copies the selection one grid step (or 0.5) to the right and selects the copy.
    bool Duplicate(std::string& error);
    bool Delete(std::string& error);
    /// Adds component `type` to the selection (a plain object; an instance
    /// takes its components from its template).
    bool AddComponent(std::string_view type, std::string& error);
    /// Sets field `field` of the selection's first component `type` to `value`.
    bool SetField(std::string_view type, std::string_view field, const nlohmann::json& value,
                  std::string& error);
    /// Removes field `field` of the selection's first component `type`, so
    /// it takes its default again.
    bool ClearField(std::string_view type, std::string_view field, std::string& error);
    /// Stores the hint line (world points, starting at the character).
    bool SetHint(const std::vector<engine::Vec2>& points, std::string& error);
    /// Stores the route the tutorial hand traces (world points; the first is
    /// where it starts), adding the Tutorial object when there is none.
    bool SetTutorial(const std::vector<engine::Vec2>& points, std::string& error);

    // --- The level's own fields: those of the Level component on the root
    // (its ink budget "lengthLineLimit", "cameraOffset", "cameraZoom", ...) ---
    /// The Level component's JSON (null when the root has none).
    const Json* LevelComponent() const;
    bool SetLevelField(std::string_view field, const nlohmann::json& value, std::string& error);
    /// Removes a Level field so it takes its default (the scene's ink budget, no camera change).
    bool ClearLevelField(std::string_view field, std::string& error);

    bool CanUndo() const { return !undo_.empty(); }
    bool CanRedo() const { return !redo_.empty(); }
    bool Undo();
    bool Redo();

private:
    struct State {
        Json doc;
        std::string selection;
    };
    explicit LevelDocument(Json doc) : doc_(std::move(doc)) {}
    /// The first component `type` of `object`, or null.
    static Json* ComponentOf(Json& object, std::string_view type);
    /// Applies `change` to a copy; keeps it (and records undo) only when the
    /// result loads as a template.
    template <typename Change>
    bool Apply(Change change, std::string& error);
    Json* Find(Json& doc, std::string_view name) const;
    Json* Selected(Json& doc, std::string& error) const;
    std::string UniqueName(const Json& doc, std::string base) const;
    double Snap(double v) const;

    Json doc_;
    std::string selection_;
    float grid_ = 0.25f;
    std::vector<State> undo_, redo_;
};
