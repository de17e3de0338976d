// The editor's palette and the level's own fields, driven through the
// document's commands, and a level made from nothing checked by the verifier.
#include "app/editor/level_editor.h"

#include <fstream>
#include <set>
#include <sstream>

#include "app/editor/level_document.h"
#include "app/editor/palette.h"
#include "app/level_verifier.h"
#include "engine/render/camera.h"
#include "engine/resources/resource_paths.h"
#include "engine/resources/resources.h"
#include "tests/app/app_fixture.h"
#include "tests/support/hidden_levels.h"

namespace apptest {
namespace {

using Json = LevelDocument::Json;

class LevelEditorTest : public AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        options.verifyLevels = true;  // progress in memory
        Start();
        app->Frame();
        palette = BuildPalette(ReadShippedLevels(), PropTemplatePaths(), HazardComponentTypes());
    }
    const PaletteEntry& Entry(const std::string& label) {
        for (const PaletteEntry& e : palette)
            if (e.label == label) return e;
        static const PaletteEntry none;
        ADD_FAILURE() << "the palette has no " << label;
        return none;
    }
    static const Json* Child(const Json& object, const std::string& name) {
        for (const Json& child : object.value("children", Json::array()))
            if (child.value("name", std::string()) == name) return &child;
        return nullptr;
    }
    static Json ItemList(const LevelDocument& doc) {
        return doc.LevelComponent()->value("listItemCollect", Json::array());
    }
    /// The editor's levels are copies of level 5, whose layout a drop across
    /// the pillar wins: these tests are about the editor, so it is exempt
    /// from the shortcut rule, as a teaching level is.
    VerifySettings verifySettings() const {
        VerifySettings settings;
        settings.straightLineExempt = {5, 41};
        return settings;
    }
    std::vector<PaletteEntry> palette;
    std::string error;
};

TEST_F(LevelEditorTest, ThePaletteOffersEveryLevelPartAndEachPlacesIntoANewLevel) {
    std::set<std::string> labels;
    for (const PaletteEntry& e : palette) labels.insert(e.label);
    std::vector<std::string> expected = {"Hanging point", "Goal",        "LoseFloor",
                                         "Ground",        "Wall",        "Lose box",
                                         "Detect box",    "Water",       "Item",
                                         "Trap (Normal)", "Trap (Boom)", "Trap (Electrocution)"};
    const std::vector<std::string> hazards = HazardComponentTypes();
    for (const char* trap :
         {"TrapFire119", "TrapElectric", "TrapFire", "TrapDragon", "TrapWater88", "TrapFire75",
          "TrapIce135", "TrapDoorSpecialLevel1", "Cannon", "BoxMove", "BoxMove46", "ObjMovement",
          "IgnoreCollision", "Balance", "CouplingDynamic"})
        EXPECT_NE(std::find(hazards.begin(), hazards.end(), trap), hazards.end()) << trap;
    // The full list of hazard types joins the expected labels, so a newly added hazard without a
    // palette entry fails here even though its name is not written in this test.
    expected.insert(expected.end(), hazards.begin(), hazards.end());
    for (const std::string& label : expected) EXPECT_TRUE(labels.contains(label)) << label;

    // Each entry goes into a level made from nothing, twice: the copy is
    // renamed and still loads.
    LevelDocument doc = LevelDocument::New("Level_Parts");
    for (const PaletteEntry& e : palette) {
        SCOPED_TRACE(e.label + " from " + e.source);
        for (int copy = 0; copy < 2; ++copy)
            ASSERT_TRUE(PlaceEntry(doc, e, {1.0f, 2.0f}, error)) << error;
    }
    EXPECT_FALSE(doc.Check());
    // The hanging point moved Root; it was not added.
    const std::vector<std::string> names = doc.ObjectNames();
    EXPECT_EQ(std::count(names.begin(), names.end(), "Root"), 1);
    ASSERT_TRUE(doc.Select("Root"));
    // Every entry was placed at (1, 2), the hanging point among them, so this is where Root must
    // have ended up.
    EXPECT_EQ(doc.SelectedPlacement()->position, engine::Vec2(1, 2));
}

TEST_F(LevelEditorTest, APlacedOrDuplicatedPartKeepsItsReferencesToItsOwnChildren) {
    LevelDocument doc = LevelDocument::New("Level_Refs");
    const PaletteEntry& spikes = Entry("Trap (Normal)");
    const std::string base = spikes.object["name"];
    ASSERT_TRUE(PlaceEntry(doc, spikes, {0, 0}, error)) << error;
    ASSERT_TRUE(PlaceEntry(doc, spikes, {1, 0}, error)) << error;
    ASSERT_TRUE(doc.Duplicate(error)) << error;
    // The second placement is renamed with _2. It is also the selected one, so Duplicate copies it
    // and adds another _2, giving _2_2.
    for (const std::string& name : {base, base + "_2", base + "_2_2"}) {
        SCOPED_TRACE(name);
        const Json* object = nullptr;
        for (const Json& c : doc.json()["children"])
            if (c["name"] == name) object = &c;
        ASSERT_TRUE(object);
        for (const Json& c : (*object)["components"]) {
            if (c["type"] == "Trap") {
                // The reference must follow the new name. If it kept the old path, a copy would
                // set off the effect of the part it was copied from.
                EXPECT_EQ(c["impactEffect"]["ref"], name + "/Impact");
            }
        }
    }

    // An item joins the list of items to collect, and leaves it when deleted.
    ASSERT_TRUE(PlaceEntry(doc, Entry("Item"), {2, 2}, error)) << error;
    const std::string item = doc.selection();
    ASSERT_TRUE(doc.Duplicate(error)) << error;
    EXPECT_EQ(ItemList(doc),
              Json::parse(R"([{"ref": ")" + item + R"("}, {"ref": ")" + item + R"(_2"}])"));
    ASSERT_TRUE(doc.Select(item));
    // Unlike the goal that focusWin refers to, an item can be deleted: its entry in the list goes
    // with it instead of blocking the command.
    ASSERT_TRUE(doc.Delete(error)) << error;
    EXPECT_EQ(ItemList(doc), Json::parse(R"([{"ref": ")" + item + R"(_2"}])"));
    // A single Undo must bring the list entry back, so removing it has to belong to the same step
    // as the delete.
    ASSERT_TRUE(doc.Undo());
    EXPECT_EQ(ItemList(doc).size(), 2u);
}

TEST_F(LevelEditorTest, TheLevelsInkBudgetAndCameraAreUndoableAndPlayAsSet) {
    auto opened = LevelDocument::Open(INKWAY_SOURCE_RESOURCES "/Levels/Level_5.json", error);
    ASSERT_TRUE(opened) << error;
    LevelDocument doc = std::move(*opened);
    const std::string before = doc.Text();
    ASSERT_TRUE(doc.SetLevelField("lengthLineLimit", 6.5, error)) << error;
    ASSERT_TRUE(doc.SetLevelField("cameraOffset", {0.5, -1}, error)) << error;
    ASSERT_TRUE(doc.SetLevelField("cameraZoom", 1.25, error)) << error;
    EXPECT_FALSE(doc.SetLevelField("cameraOffset", "left", error));
    EXPECT_NE(error.find("cameraOffset"), std::string::npos) << error;
    EXPECT_FALSE(doc.SetLevelField("inkColour", 1, error)) << "an undeclared field is refused";
    EXPECT_EQ((*doc.LevelComponent())["lengthLineLimit"], 6.5);

    // Played: the budget stops the pen, the camera frames the level and is
    // put back when the level goes.
    engine::Camera& camera = *engine::Camera::main();
    const engine::Vec3 sceneAt = camera.transform().position();
    const float sceneSize = camera.orthographicSize();
    std::string parseError;
    engine::Resources::Provide("Levels/Level_5", engine::Resources::ParseTemplate(
                                                     doc.Text(), "Levels/Level_5", parseError));
    ASSERT_TRUE(parseError.empty()) << parseError;
    ASSERT_TRUE(StartLevelOnStage(5));
    app->Frame();
    EXPECT_FLOAT_EQ(pen().InkBudget(), 6.5f);
    EXPECT_FLOAT_EQ(camera.orthographicSize(), sceneSize * 1.25f);
    EXPECT_FLOAT_EQ(camera.transform().position().x, sceneAt.x + 0.5f);
    EXPECT_FLOAT_EQ(camera.transform().position().y, sceneAt.y - 1.0f);
    const engine::Vec2 from = level()->rootObject->transform().position().xy();
    std::vector<engine::Vec2> stroke;
    for (float d = 0; d <= 12.0f; d += 0.2f)
        stroke.push_back({from.x + d * 0.5f, from.y - d * 0.5f});
    Draw(stroke);
    EXPECT_LE(pen().lengthLine, 6.5f + 0.5f) << "one more sample past the budget at most";
    game().DestroyLevel();
    EXPECT_FLOAT_EQ(camera.orthographicSize(), sceneSize);
    EXPECT_FLOAT_EQ(camera.transform().position().y, sceneAt.y);

    while (doc.CanUndo()) doc.Undo();
    EXPECT_EQ(doc.Text(), before);
    EXPECT_FALSE(doc.ClearLevelField("lengthLineLimit", error));
}

// A goal, two walls, a trap and a hint, placed with the editor's commands
// into an empty level, saved, and checked from its file as --verify-levels does.
TEST_F(LevelEditorTest, ALevelMadeFromNothingPassesTheVerifier) {
    LevelDocument doc = LevelDocument::New("Level_41");
    doc.SetGridStep(0.05f);
    ASSERT_TRUE(PlaceEntry(doc, Entry("Hanging point"), {-3.5f, 5}, error)) << error;
    ASSERT_TRUE(PlaceEntry(doc, Entry("Goal"), {3, -6}, error)) << error;
    EXPECT_EQ((*doc.LevelComponent())["poseWin"], Json::parse(R"({"ref": "Goal/PoseWin"})"))
        << "the first goal is the level's focus and win pose";
    ASSERT_TRUE(PlaceEntry(doc, Entry("LoseFloor"), {0, -11}, error)) << error;
    // A pillar standing on the floor with spikes on top, and a short wall
    // hanging from above the stage at the right edge, inside the display.
    ASSERT_TRUE(PlaceEntry(doc, Entry("Wall"), {0, -3.5f}, error)) << error;
    ASSERT_TRUE(doc.SetScale({1, 8}, error)) << error;
    ASSERT_TRUE(PlaceEntry(doc, Entry("Wall"), {5.1f, 7.5f}, error)) << error;
    ASSERT_TRUE(doc.SetScale({0.6f, 2}, error)) << error;
    ASSERT_TRUE(PlaceEntry(doc, Entry("Trap (Normal)"), {0, 0.8f}, error)) << error;
    // Over the pillar, then straight down into the goal. The route is the
    // test's own: a shipped level's hint changes with its layout.
    const std::vector<engine::Vec2> hint = {
        {-3.5f, 5}, {-1.2f, 5.6f}, {0.9f, 5.6f}, {3, 3}, {3, -2.8f}};
    ASSERT_TRUE(doc.SetHint(hint, error)) << error;
    EXPECT_EQ(doc.ObjectNames().size(), 7u);

    const std::filesystem::path root = dir / "resources";
    std::filesystem::create_directories(root / "Levels");
    ASSERT_TRUE(doc.Save(root / "Levels/Level_41.json", error)) << error;
    engine::ResourcePaths::PrependRoot(root);
    VerifySettings settings = verifySettings();
    settings.from = settings.to = 41;
    const auto reports = LevelVerifier(engine(), app->watch(), app->strokes()).Run(settings);
    std::ostringstream table;
    PrintVerifyTable(reports, table);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_TRUE(reports[0].passed) << table.str();
}

// The editor over the stage, headless: it edits a copy of level 5 in a
// resource root of the test's own, which comes before the shipped one.
class StageEditorTest : public LevelEditorTest {
protected:
    void SetUp() override {
        LevelEditorTest::SetUp();
        root = dir / "resources";
        std::filesystem::create_directories(root / "Levels");
        // The tests rewrite this file, so they work on a copy and leave the source level as it is.
        std::filesystem::copy_file(INKWAY_SOURCE_RESOURCES "/Levels/Level_5.json",
                                   root / "Levels/Level_5.json");
        // Has to come before Open, or the editor would find the shipped level 5 instead of the
        // copy.
        engine::ResourcePaths::PrependRoot(root);
        editor = std::make_unique<LevelEditor>(engine(), app->watch(), app->strokes());
        editor->Open(5);
        // A fatal failure in SetUp keeps the test body from running, so the tests can use the
        // document without checking it again.
        ASSERT_TRUE(editor->document()) << editor->loadError();
    }
    /// Writes `text` as level 5's file, a second newer than what the editor saw.
    void Rewrite(const std::string& text) {
        const std::filesystem::path file = root / "Levels/Level_5.json";
        const auto before = std::filesystem::last_write_time(file);
        std::ofstream(file, std::ios::trunc) << text;
        // Set by hand because two writes close together may get the same file time. The stream
        // above is already closed by now; closing it later would overwrite this time. Counting
        // from the previous time keeps repeated rewrites in order.
        std::filesystem::last_write_time(file, before + std::chrono::seconds(1));
    }
    std::filesystem::path root;
    std::unique_ptr<LevelEditor> editor;
};

TEST_F(StageEditorTest, TestPlayPlaysTheLevelAndComesBackToTheSameEditState) {
    LevelDocument& doc = *editor->document();
    ASSERT_TRUE(doc.Select("Goal") && doc.MoveTo({2.5f, -6}, error)) << error;
    // The edit above went straight to the document. This call makes the editor bring the stage in
    // line with it, which the goal's position below confirms.
    editor->DocumentChanged();
    EXPECT_EQ(engine().time().timeScale, 0.0f) << "time stands still while editing";
    ASSERT_TRUE(editor->StageObject("Goal"));
    EXPECT_FLOAT_EQ(editor->StageObject("Goal")->transform().position().x, 2.5f);
    const std::string edited = doc.Text();

    editor->TogglePlay();
    EXPECT_EQ(editor->mode(), LevelEditor::Mode::Play);
    EXPECT_EQ(engine().time().timeScale, 1.0f);
    Draw(app->watch().hintRoute());
    EXPECT_TRUE(RunUntil([&] { return level() && level()->isWin; }, 20.0f));

    editor->TogglePlay();
    EXPECT_EQ(editor->mode(), LevelEditor::Mode::Edit);
    // Playing must not touch the edit state: text, selection and undo history are all as they were
    // before the first toggle.
    EXPECT_EQ(editor->document()->Text(), edited);
    EXPECT_EQ(editor->document()->selection(), "Goal");
    EXPECT_TRUE(editor->document()->CanUndo());
    ASSERT_TRUE(level());
    EXPECT_FALSE(level()->isWin) << "the stage shows a fresh attempt";
}

TEST_F(StageEditorTest, TheVerifierChecksTheUnsavedDocument) {
    EXPECT_TRUE(editor->Verify(verifySettings()).passed) << editor->lastReport()->result;
    // Without its spikes the pillar's top is a ledge the character rests on.
    LevelDocument& doc = *editor->document();
    // The first Verify passed with the spikes in place, so their removal is the only difference
    // between the two results.
    ASSERT_TRUE(doc.Select("Spikes") && doc.Delete(error)) << error;
    editor->DocumentChanged();
    EXPECT_FALSE(editor->lastReport()) << "a change clears the last result";
    const LevelReport& report = editor->Verify(verifySettings());
    EXPECT_FALSE(report.passed);
    EXPECT_NE(report.result.find("stays undecided"), std::string::npos) << report.result;
    EXPECT_TRUE(editor->unsaved());
    // Read from disk again: the file must still hold the level with its spikes, although the
    // verifier has just judged the one without.
    auto saved = LevelDocument::Open(editor->file(), error);
    ASSERT_TRUE(saved);
    EXPECT_NE(saved->Text(), doc.Text()) << "verifying saves nothing";
    EXPECT_EQ(engine().time().timeScale, 0.0f) << "back to editing afterwards";
}

TEST_F(StageEditorTest, ALevelChangedOnDiskIsReadAgainAndABrokenOneIsShownWithItsError) {
    EXPECT_FALSE(editor->ReloadIfChangedOnDisk());
    // A copy, so that the move reaches the editor only through the file and its own document
    // counts as unchanged.
    LevelDocument moved = *editor->document();
    ASSERT_TRUE(moved.Select("Goal") && moved.MoveTo({2, -6}, error)) << error;
    Rewrite(moved.Text());
    EXPECT_TRUE(editor->ReloadIfChangedOnDisk());
    EXPECT_EQ(editor->document()->Text(), moved.Text());
    EXPECT_FLOAT_EQ(editor->StageObject("Goal")->transform().position().x, 2.0f);

    Rewrite(R"({"name": "Level_5", "components": [{"type": "Trap", "trapType": "Lava"}]})");
    EXPECT_TRUE(editor->ReloadIfChangedOnDisk());
    // A file that does not load leaves the editor without a document, and the error names both the
    // file and the field at fault.
    EXPECT_FALSE(editor->document());
    EXPECT_NE(editor->loadError().find("Level_5.json"), std::string::npos) << editor->loadError();
    EXPECT_NE(editor->loadError().find("trapType"), std::string::npos) << editor->loadError();
    EXPECT_FALSE(level()) << "nothing half-built stays on stage";
    std::string saveError;
    // With no document there is nothing to write, so Save is refused and the broken text stays on
    // disk for its author to mend.
    EXPECT_FALSE(editor->Save(saveError));

    // A good version brings the document and the stage back without opening the level again, and
    // clears the error.
    Rewrite(moved.Text());
    EXPECT_TRUE(editor->ReloadIfChangedOnDisk());
    ASSERT_TRUE(editor->document());
    EXPECT_TRUE(editor->loadError().empty());
    EXPECT_TRUE(level());

    // Unsaved edits are not replaced by what another program wrote.
    ASSERT_TRUE(editor->document()->Select("Goal") && editor->document()->MoveTo({1, -6}, error));
    editor->DocumentChanged();
    // The new text is a level without a goal, so the edited goal could not still be selected below
    // if the file had been taken over.
    Rewrite(LevelDocument::New("Level_5").Text());
    editor->ReloadIfChangedOnDisk();
    EXPECT_EQ(editor->document()->SelectedPlacement()->position, engine::Vec2(1, -6));
}

TEST_F(StageEditorTest, ALevelWithoutAFileStartsNewAndSavesIntoTheFirstRoot) {
    engine::testing::HideLevels({77}, dir / "hidden");
    editor->Open(77);
    ASSERT_TRUE(editor->document());
    EXPECT_TRUE(editor->unsaved());
    EXPECT_EQ(editor->file(), root / "Levels/Level_77.json");
    ASSERT_TRUE(level()) << "the new level is on stage before it is saved";
    EXPECT_EQ(game().currentLevelID, 77);
    ASSERT_TRUE(editor->Save(error)) << error;
    EXPECT_FALSE(editor->unsaved());
    auto reopened = LevelDocument::Open(editor->file(), error);
    ASSERT_TRUE(reopened) << error;
    EXPECT_EQ(reopened->Text(), editor->document()->Text());
}

// `inkway --edit N` opens its window (SDL's dummy driver: no display
// needed), runs a few frames of panels over the stage and closes; with
// --screenshot it draws them offscreen.
TEST_F(AppTest, TheEditorWindowOpensAndClosesAndDrawsAPicture) {
    options.headless = false;
    options.edit = true;
    options.editLevel = 11;
    options.editSelect = "Jet";
    // Limits the run to three frames, so Run returns by itself with no one there to close the
    // window.
    options.frames = 3;
    options.width = 640;
    options.height = 400;
    options.softwareRenderer = true;
    // SDL reads this when it starts its video, so it must be set before the application runs.
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    app = std::make_unique<GameApp>(options);
    EXPECT_EQ(app->Run(), 0);
    // The window goes before the variable does, and the variable is removed so that later tests in
    // this process do not inherit the dummy driver.
    app.reset();
    unsetenv("SDL_VIDEODRIVER");

    options.screenshot = dir / "editor.png";
    app = std::make_unique<GameApp>(options);
    EXPECT_EQ(app->Run(), 0);
    // A rough check that a picture was written at all; what it shows is not compared. A missing
    // file throws here and fails the test too.
    EXPECT_GT(std::filesystem::file_size(options.screenshot), 1000u);
}

}  // namespace
}  // namespace apptest
