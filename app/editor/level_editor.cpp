/*
 * Keeps one level's document, its file on disk and the live stage in step. Opening, editing,
 * switching mode, verifying and rereading all end in Stage(), which parses the document, hands it
 * to the resource cache and restarts the level from there. unsaved_ and seenFileTime_ together
 * decide whether a newer file may replace the document. The lookups at the end read the staged
 * objects, not the JSON, so they answer for the document as it was last staged.
 */
#include "app/editor/level_editor.h"

#include <fmt/format.h>

#include <limits>
#include <set>

#include "engine/audio/audio.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/physics/collider_2d.h"
#include "engine/render/render_system.h"
#include "engine/render/sprite_renderer.h"
#include "engine/resources/resource_paths.h"
#include "engine/resources/resources.h"
#include "game/level_play/game_controller.h"
#include "game/level_play/level.h"

namespace {

// Open resolves the file by this string and Stage uses it as the cache key, so both must keep
// getting it from here.
std::string LevelPath(int number) { return "Levels/Level_" + std::to_string(number); }

/// The prop templates a document instances at its top level.
std::set<std::string> PropsOf(const LevelDocument::Json& doc) {
    // A set, so a prop instanced ten times in a level is checked for changes once.
    std::set<std::string> out;
    for (const auto& child : doc.value("children", LevelDocument::Json::array()))
        if (child.is_object() && child.contains("template") && child["template"].is_string())
            out.insert(child["template"].get<std::string>());
    return out;
}

}  // namespace

LevelEditor::LevelEditor(engine::Engine& engine, GameWatch& watch, StrokePlayer& strokes)
    : engine_(engine), watch_(watch), strokes_(strokes) {
    palette_ = BuildPalette(ReadShippedLevels(), PropTemplatePaths(), HazardComponentTypes());
}

std::filesystem::file_time_type LevelEditor::FileTime() const {
    std::error_code ec;
    const auto time = std::filesystem::last_write_time(file_, ec);
    // A missing file gives the default time rather than an error, so a level that has no file yet
    // compares equal to itself until one appears.
    return ec ? std::filesystem::file_time_type{} : time;
}

void LevelEditor::Open(int number) {
    number_ = number;
    loadError_.clear();
    unsaved_ = false;
    lastReport_.reset();
    const std::string path = LevelPath(number);
    if (auto found = engine::ResourcePaths::Resolve(path, ".json")) {
        file_ = *found;
        std::string error;
        document_ = LevelDocument::Open(file_, error);
        if (!document_) loadError_ = error;
    } else {
        const auto roots = engine::ResourcePaths::Roots();
        // With number 12 and no file this gives "Levels/Level_12.json" under the first root, or
        // under the working directory when there are no roots.
        file_ = (roots.empty() ? std::filesystem::path(".") : roots.front()) / (path + ".json");
        document_ = LevelDocument::New("Level_" + std::to_string(number));
        // Nothing is on disk yet, and the flag also stops a file that turns up later from
        // replacing the new level.
        unsaved_ = true;
    }
    seenFileTime_ = FileTime();
    Stage();
}

void LevelEditor::DocumentChanged() {
    unsaved_ = true;
    lastReport_.reset();
    Stage();
}

bool LevelEditor::Save(std::string& error) {
    if (!document_) {
        error = "there is no level to save: " + loadError_;
        return false;
    }
    std::error_code ec;
    // ec is not read: when the folder cannot be made, the write below fails and fills `error`.
    std::filesystem::create_directories(file_.parent_path(), ec);
    if (!document_->Save(file_, error)) return false;
    unsaved_ = false;
    // Takes over the time of our own write, or the next ReloadIfChangedOnDisk would treat it as
    // someone else's change.
    seenFileTime_ = FileTime();
    return true;
}

void LevelEditor::SetTimeRunning(bool running) { engine_.time().timeScale = running ? 1.0f : 0.0f; }

void LevelEditor::Stage() {
    GameController* game = GameController::instance.get();
    if (!game) return;
    if (!document_) {
        game->DestroyLevel();
        return;
    }
    std::string error;
    // The document is an ordered_json and the template parser is given a plain json, so it is
    // converted by way of text. The key order lost here matters only for the saved file, which is
    // written from the document.
    const nlohmann::json plain = nlohmann::json::parse(document_->json().dump());
    auto parsed = engine::Resources::ParseTemplateJson(plain, LevelPath(number_), error);
    if (!parsed) {
        loadError_ = error;  // the document refuses such changes; a file may still hold one
        // Returns before anything is replaced, so the stage keeps the level it showed before.
        return;
    }
    // Must come before StartLevelOnStage, which would otherwise load what the cache held earlier.
    engine::Resources::Provide(LevelPath(number_), std::move(parsed));
    SetTimeRunning(mode_ == Mode::Play);
    StartLevelOnStage(number_);
}

void LevelEditor::TogglePlay() {
    mode_ = mode_ == Mode::Edit ? Mode::Play : Mode::Edit;
    Stage();
}

// The reference returned points into lastReport_, so it holds only until the next edit, Open,
// reread or Verify. A missing document is reported as a result too, not as a failure of the call.
const LevelReport& LevelEditor::Verify(const VerifySettings& settings) {
    LevelReport report;
    report.level = number_;
    if (!document_) {
        report.result = "does not load: " + loadError_;
        lastReport_ = report;
        return *lastReport_;
    }
    Stage();  // the cache holds the document as it is now
    // Thousands of frames: nothing drawn or heard meanwhile.
    engine::RenderSystem& render = engine::RenderSystem::Of(engine_);
    // The renderer is owned here during the run and has to go back through SetRenderer; a return
    // added in between would destroy it and leave the stage without a picture.
    std::unique_ptr<engine::Renderer> shown = render.TakeRenderer();
    engine::Audio& audio = engine::Audio::Of(engine_);
    const engine::AudioBackendKind sound = audio.backend();
    audio.UseBackend(engine::AudioBackendKind::Null);
    // Stage() has just stopped time if the editor is in Edit mode, and the checks need it to run.
    // The Stage() after the run sets it by mode_ again.
    SetTimeRunning(true);
    VerifySettings one = settings;
    one.from = one.to = number_;
    std::vector<LevelReport> reports = LevelVerifier(engine_, watch_, strokes_).Run(one);
    render.SetRenderer(std::move(shown));
    audio.UseBackend(sound);
    lastReport_ = reports.empty() ? report : reports.front();
    Stage();
    return *lastReport_;
}

bool LevelEditor::ReloadIfChangedOnDisk() {
    bool changed = false;
    if (document_)
        for (const std::string& prop : PropsOf(document_->json())) {
            std::string error;
            // Only Reloaded asks for a new stage. After Failed the stage stays as it is and the
            // error goes to the log.
            switch (engine::Resources::ReloadIfChanged(prop, error)) {
                case engine::ReloadResult::Reloaded:
                    engine::log::Info("editor", "Reloaded prop template \"{}\"", prop);
                    changed = true;
                    break;
                case engine::ReloadResult::Failed:
                    engine::log::Error("editor", "Prop template \"{}\" does not load: {}", prop,
                                       error);
                    break;
                case engine::ReloadResult::Unchanged:
                    break;
            }
        }
    const auto now = FileTime();
    // Any difference counts, not just a later time, so an older copy put back or a deleted file is
    // noticed too. While there are unsaved edits seenFileTime_ is left alone, so the change stays
    // pending.
    if (now != seenFileTime_ && !unsaved_) {
        // Recorded before reading, so a file that does not load is tried once and not on every
        // call until it changes again.
        seenFileTime_ = now;
        std::string error;
        auto reread = LevelDocument::Open(file_, error);
        if (reread) {
            document_ = std::move(reread);
            loadError_.clear();
        } else {
            // Shown with its error; the last good document stays out of the way.
            document_.reset();
            loadError_ = error;
        }
        lastReport_.reset();
        engine::log::Info("editor", "Level file {} changed on disk: {}", file_.string(),
                          document_ ? "read again" : loadError_);
        changed = true;
    }
    if (changed) Stage();
    return changed;
}

engine::GameObject* LevelEditor::StageLevel() const {
    GameController* game = GameController::instance.get();
    return game && game->currentLevel ? game->currentLevel->gameObject() : nullptr;
}

engine::GameObject* LevelEditor::StageObject(const std::string& name) const {
    engine::GameObject* level = StageLevel();
    if (!level) return nullptr;
    for (engine::Transform* child : level->transform().children())
        if (child->gameObject()->name() == name) return child->gameObject();
    return nullptr;
}

bool LevelEditor::BoundsOf(const std::string& name, engine::Vec2& min, engine::Vec2& max) const {
    engine::GameObject* object = StageObject(name);
    if (!object) return false;
    // Starts inside out, so the first grow() sets both corners whatever the values. When the
    // object is not on stage, min and max are left untouched.
    min = {std::numeric_limits<float>::max(), std::numeric_limits<float>::max()};
    max = {-std::numeric_limits<float>::max(), -std::numeric_limits<float>::max()};
    bool any = false;
    auto grow = [&](engine::Vec2 lo, engine::Vec2 hi) {
        min = {std::min(min.x, lo.x), std::min(min.y, lo.y)};
        max = {std::max(max.x, hi.x), std::max(max.y, hi.y)};
        any = true;
    };
    for (engine::Collider2D* c : object->GetComponentsInChildren<engine::Collider2D>()) {
        const engine::Bounds2D b = c->bounds();
        grow(b.min, b.max);
    }
    for (engine::SpriteRenderer* s : object->GetComponentsInChildren<engine::SpriteRenderer>()) {
        const engine::Vec3 scale = s->transform().lossyScale();
        // A mirrored sprite has a negative scale, which would swap the corners: size 2 x 1 at
        // scale -1.5, 1 gives half extents 1.5 and 0.5.
        const engine::Vec2 half{std::abs(s->size().x * scale.x) * 0.5f,
                                std::abs(s->size().y * scale.y) * 0.5f};
        const engine::Vec2 at = s->transform().position().xy();
        grow(at - half, at + half);
    }
    if (!any) {
        // An object with neither collider nor sprite gets a box of 0.6 x 0.6 around its position,
        // so it can still be picked.
        const engine::Vec2 at = object->transform().position().xy();
        grow(at - engine::Vec2{0.3f, 0.3f}, at + engine::Vec2{0.3f, 0.3f});
    }
    return true;
}

std::string LevelEditor::ObjectAt(engine::Vec2 world) const {
    if (!document_) return {};
    std::string best;
    float bestArea = std::numeric_limits<float>::max();
    for (const std::string& name : document_->ObjectNames()) {
        engine::Vec2 min, max;
        if (!BoundsOf(name, min, max)) continue;
        if (world.x < min.x || world.x > max.x || world.y < min.y || world.y > max.y) continue;
        // A lose floor 40 units wide must not hide everything above it.
        const float area = (max.x - min.x) * (max.y - min.y);
        // Over a floor of 40 x 1 (area 40) a saw of 1 x 1 (area 1) wins in whichever order they
        // come. Equal areas keep the one listed first.
        if (area < bestArea) {
            bestArea = area;
            best = name;
        }
    }
    return best;
}
