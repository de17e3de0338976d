// LevelEditor: one level being edited over the live stage, without any
// drawing of its own (the window's panels are editor_panels.h), so tests
// drive it headless.
//
// The document (LevelDocument) is the truth; after every change the stage
// shows it: the level's template is handed to the resource cache under the
// level's path and GameController loads it as it loads any level. While
// editing, game time stands still (the level shows its starting state);
// test play lets time run and hands the pointer to the game, and going back
// rebuilds the same edit state. The verifier's checks run on the document
// through the same cache entry. The level's file is watched: when it
// changes on disk (another editor, a text editor) and nothing here is
// unsaved, it is read again; prop templates it instances that change are
// read again too.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "app/editor/level_document.h"
#include "app/editor/palette.h"
#include "app/level_verifier.h"
#include "engine/core/math.h"

namespace engine {
class Engine;
class GameObject;
}  // namespace engine
class GameWatch;
class StrokePlayer;

class LevelEditor {
public:
    enum class Mode { Edit, Play };

    LevelEditor(engine::Engine& engine, GameWatch& watch, StrokePlayer& strokes);

    /// Opens level `number` from its file, or starts a new level of that
    /// number when it has none (saved into the first resource root). A file
    /// that does not load leaves no document and loadError() says why.
    void Open(int number);
    int number() const { return number_; }
    const std::filesystem::path& file() const { return file_; }
    /// Why the level's file did not open ("" when it did).
    const std::string& loadError() const { return loadError_; }

    /// Null while the file does not load.
    LevelDocument* document() { return document_ ? &*document_ : nullptr; }
    const std::vector<PaletteEntry>& palette() const { return palette_; }

    /// Call after any change to the document: the stage shows it again.
    void DocumentChanged();
    /// Edits not saved yet.
    bool unsaved() const { return unsaved_; }
    bool Save(std::string& error);

    Mode mode() const { return mode_; }
    /// Switches between editing and playing; both start from the document.
    void TogglePlay();

    /// Runs the verifier's checks on the document as it is now (headless,
    /// on the virtual clock) and keeps the result; the stage is rebuilt after.
    const LevelReport& Verify(const VerifySettings& settings);
    const std::optional<LevelReport>& lastReport() const { return lastReport_; }

    /// Reads the level's file again when it changed on disk (see above);
    /// true when the stage changed. Cheap: compares file times.
    bool ReloadIfChangedOnDisk();

    /// The level object on stage, or null.
    engine::GameObject* StageLevel() const;
    /// The staged copy of top-level object `name`, or null.
    engine::GameObject* StageObject(const std::string& name) const;
    /// The top-level object whose picture or collider holds `world`
    /// (the smallest, so a small part on a big one can be picked); "" for none.
    std::string ObjectAt(engine::Vec2 world) const;
    /// World box of a staged top-level object (its colliders and pictures).
    bool BoundsOf(const std::string& name, engine::Vec2& min, engine::Vec2& max) const;

private:
    void Stage();
    void SetTimeRunning(bool running);
    std::filesystem::file_time_type FileTime() const;

    engine::Engine& engine_;
    GameWatch& watch_;
    StrokePlayer& strokes_;
    int number_ = 0;
    std::filesystem::path file_;
    std::optional<LevelDocument> document_;
    std::string loadError_;
    std::vector<PaletteEntry> palette_;
    Mode mode_ = Mode::Edit;
    bool unsaved_ = false;
    std::filesystem::file_time_type seenFileTime_{};
    std::optional<LevelReport> lastReport_;
};
