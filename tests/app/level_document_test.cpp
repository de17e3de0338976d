// The level editor's document, driven through its commands: every command
// and its undo/redo, fields of each type set through the type registry,
// byte-identical saves of the hand-written levels, and broken files.
#include "app/editor/level_document.h"

#include <fstream>
#include <functional>
#include <sstream>

#include "app/editor/field_list.h"
#include "app/level_verifier.h"
#include "tests/app/app_fixture.h"

namespace apptest {
namespace {

using Json = LevelDocument::Json;

// Compares a level's whole text before and after each command, so a stray change anywhere in the
// document fails the test, not just one in the field under test. The fixture starts the game
// first, because documents are checked against its resource roots and registered component types,
// and its `error` string takes the message of each refused call. Files are read in binary here, so
// that the save test compares raw bytes.
std::string ReadFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class LevelDocumentTest : public AppTest {
protected:
    // The game's resource roots and component types are what a level is checked against.
    void SetUp() override {
        AppTest::SetUp();
        Start();
    }
    // Searches the level's direct children only, not deeper ones. The result refers into the
    // document's own JSON, so use it before the next command changes that. A missing name records
    // a failure and yields a null value, which lets the caller go on to its own comparison.
    const Json& Object(const LevelDocument& doc, const std::string& name) {
        for (const Json& child : doc.json()["children"])
            if (child["name"] == name) return child;
        static const Json none;
        ADD_FAILURE() << "no object " << name;
        return none;
    }
    std::string error;
};

TEST_F(LevelDocumentTest, EveryCommandChangesTheSelectionAndUndoesAndRedoes) {
    struct Case {
        const char* what;
        std::function<bool(LevelDocument&, std::string&)> command;
        const char* selected;   // the selection afterwards
        const char* transform;  // its transform afterwards ("" when it is gone)
    };
    // Each case starts with Goal selected at (2.5, -6), unrotated and unscaled, and a grid step of
    // 0.25. Turning by 90 and then -180 gives -90, which is stored as 270. A duplicate lands one
    // step to the right, at 2.5 + 0.25 = 2.75.
    const Case cases[] = {
        {"move snaps to the grid",
         [](auto& d, auto& e) {
             // 1.13 / 0.25 = 4.52 rounds to 5 steps, which is 1.25; -2.9 / 0.25 = -11.6 rounds to
             // -12 steps, which is -3.0.
             return d.MoveTo({1.13f, -2.9f}, e);
         },
         "Goal", R"({"position":[1.25,-3.0]})"},
        {"rotate wraps at 360",
         [](auto& d, auto& e) { return d.RotateBy(90, e) && d.RotateBy(-180, e); }, "Goal",
         R"({"position":[2.5,-6],"rotation":270})"},
        {"scale", [](auto& d, auto& e) { return d.ScaleBy(1.5f, e); }, "Goal",
         R"({"position":[2.5,-6],"scale":[1.5,1.5]})"},
        {"mirror flips x only", [](auto& d, auto& e) { return d.Mirror(e); }, "Goal",
         R"({"position":[2.5,-6],"scale":[-1,1]})"},
        {"duplicate is one step right, renamed and selected",
         [](auto& d, auto& e) { return d.Duplicate(e); }, "Goal_2", R"({"position":[2.75,-6]})"},
        {"place an instance, named after its template",
         [](auto& d, auto& e) {
             // Placing snaps as well: 0.1 is less than half a step, so x becomes 0.
             return d.Place("Levels/Props/Ground", {0.1f, -7.0f}, e);
         },
         "Ground", R"({"position":[0,-7]})"},
        {"delete", [](auto& d, auto& e) { return d.Select("LoseFloor") && d.Delete(e); }, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Opened again for each case, so no case sees the edits or the undo history of the one
        // before.
        auto opened = LevelDocument::Open(INKWAY_SOURCE_RESOURCES "/Levels/Level_1.json", error);
        ASSERT_TRUE(opened) << error;
        LevelDocument doc = std::move(*opened);
        ASSERT_TRUE(doc.Select("Goal"));
        const std::string before = doc.Text();
        const size_t objects = doc.ObjectNames().size();
        ASSERT_TRUE(c.command(doc, error)) << error;
        EXPECT_EQ(doc.selection(), c.selected);
        // An empty transform marks the delete case: there is no object left to look up, so the
        // number of objects is compared instead.
        if (*c.transform) {
            EXPECT_EQ(Object(doc, c.selected)["transform"], Json::parse(c.transform));
        } else {
            EXPECT_EQ(doc.ObjectNames().size(), objects - 1);
        }
        // Check gives a message only when something is wrong. The streamed part runs only if the
        // expectation fails, so an empty result is not dereferenced.
        EXPECT_FALSE(doc.Check()) << *doc.Check();
        const std::string after = doc.Text();

        while (doc.CanUndo()) ASSERT_TRUE(doc.Undo());
        // Undo ran until nothing was left, because a case may issue more than one command, as the
        // rotation does. The text must then match the start exactly.
        EXPECT_EQ(doc.Text(), before);
        while (doc.CanRedo()) ASSERT_TRUE(doc.Redo());
        EXPECT_EQ(doc.Text(), after);
        // Redo has to bring back the selection too, including the new name Goal_2 and the empty
        // selection after a delete.
        EXPECT_EQ(doc.selection(), c.selected);
    }
}

TEST_F(LevelDocumentTest, CommandsWithoutASelectionOrWithBadInputChangeNothing) {
    LevelDocument doc = LevelDocument::New("Level_Test");
    const std::string before = doc.Text();
    EXPECT_FALSE(doc.MoveTo({1, 1}, error));
    EXPECT_EQ(error, "nothing is selected");
    EXPECT_FALSE(doc.Select("Nobody"));
    ASSERT_TRUE(doc.Select("Root"));
    EXPECT_FALSE(doc.ScaleBy(0, error));
    EXPECT_FALSE(doc.Place("Levels/Props/NoSuchProp", {0, 0}, error));
    EXPECT_NE(error.find("NoSuchProp"), std::string::npos) << error;
    // One point makes no stroke, so it is refused as a hint.
    EXPECT_FALSE(doc.SetHint({{0, 0}}, error));
    EXPECT_EQ(doc.Text(), before);
    // Refused commands must leave no step behind, and the successful Select of Root shows that
    // selecting alone is not an undo step either.
    EXPECT_FALSE(doc.CanUndo());

    // An object the level refers to cannot be deleted out from under it.
    auto level = LevelDocument::Open(INKWAY_SOURCE_RESOURCES "/Levels/Level_1.json", error);
    ASSERT_TRUE(level && level->Select("Goal"));
    const std::string levelBefore = level->Text();
    EXPECT_FALSE(level->Delete(error));
    // The message gives the JSON path of the field that still refers to Goal, so the user can find
    // what holds it.
    EXPECT_NE(error.find("/components/0/focusWin"), std::string::npos) << error;
    EXPECT_EQ(level->Text(), levelBefore);
}

TEST_F(LevelDocumentTest, TheInspectorSetsAFieldOfEachTypeAndRefusesABadValue) {
    LevelDocument doc = LevelDocument::New("Level_Test");
    ASSERT_TRUE(doc.PlacePlain("Saw", {1, 1}, error)) << error;
    for (const char* type : {"Rigidbody2D", "BoxCollider2D", "SkeletonAnimation", "LineRenderer",
                             "SpriteRenderer", "SlotCollider", "Trap"})
        ASSERT_TRUE(doc.AddComponent(type, error)) << type << ": " << error;
    ASSERT_TRUE(doc.Select(""));
    // The impactEffect case refers to this object by name, so it has to exist before {"ref":
    // "Impact"} can be accepted.
    ASSERT_TRUE(doc.PlacePlain("Impact", {1, 1}, error)) << error;
    // Placing Impact moved the selection, and SetField works on the selected object.
    ASSERT_TRUE(doc.Select("Saw"));

    using K = engine::FieldKind;
    struct Case {
        const char* type;
        const char* field;
        const char* good;
        const char* bad;
        engine::FieldKind kind;  // as the inspector lists it
    };
    // Several bad values have the right JSON type and fail only on their content: an unknown enum
    // name, a colour with non-hex digits, a list with one short point, an asset path that leads
    // nowhere. This way a check of the JSON type alone is not enough to pass.
    const Case cases[] = {
        {"Rigidbody2D", "mass", "2.5", R"("heavy")", K::Float},
        {"Rigidbody2D", "bodyType", R"("Kinematic")", R"("Floating")", K::Enum},
        {"LineRenderer", "sortingOrder", "7", "1.5", K::Int},
        {"SkeletonAnimation", "loop", "true", "3", K::Bool},
        {"SlotCollider", "slot", R"("crystal")", "5", K::String},
        {"BoxCollider2D", "size", "[0.45, 0.75]", "[1]", K::Vector2},
        {"SpriteRenderer", "color", R"("#FF000080")", R"("#GG0000")", K::Color},
        {"LineRenderer", "positions", "[[0, 0], [1, 2]]", "[[0, 0], [1]]", K::List},
        {"SkeletonAnimation", "skeletonData", R"("Levels/Skeletons/impact")",
         R"("Levels/Skeletons/none")", K::AssetReference},
        {"Trap", "trapType", R"("Boom")", R"("Lava")", K::Enum},
        {"Trap", "impactEffect", R"({"ref": "Impact"})", R"({"ref": "Nowhere"})",
         K::ComponentReference},
    };
    // The inspector's entry for a field of the selection, as it lists it.
    auto listed = [&](const char* type, const char* field) -> const InspectorField* {
        // Static, so that the returned pointer outlives the call. The next call refills the list,
        // which makes earlier pointers stale: `before` must not be read once `after` has been
        // fetched.
        static std::vector<InspectorComponent> shown;
        shown = InspectObject(Object(doc, "Saw"));
        for (const InspectorComponent& c : shown)
            if (c.type == type)
                for (const InspectorField& f : c.fields)
                    if (f.name == field) return &f;
        return nullptr;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.type) + "." + c.field);
        const InspectorField* before = listed(c.type, c.field);
        ASSERT_NE(before, nullptr) << "every declared field is listed, set or not";
        EXPECT_EQ(before->type.kind, c.kind);
        EXPECT_FALSE(before->value) << "a field the level does not set shows its default";
        ASSERT_TRUE(doc.SetField(c.type, c.field, nlohmann::json::parse(c.good), error)) << error;
        // Taken after the good value is set, so the refusal below must keep that value and not
        // fall back to the default.
        const std::string set = doc.Text();
        for (const Json& comp : Object(doc, "Saw")["components"]) {
            if (comp["type"] == c.type) {
                EXPECT_EQ(comp[c.field], Json::parse(c.good));
            }
        }
        const InspectorField* after = listed(c.type, c.field);
        ASSERT_TRUE(after && after->value);
        EXPECT_EQ(*after->value, nlohmann::json::parse(c.good));

        // Cleared so that the field name found below can only come from this refusal.
        error.clear();
        EXPECT_FALSE(doc.SetField(c.type, c.field, nlohmann::json::parse(c.bad), error));
        EXPECT_NE(error.find(c.field), std::string::npos) << "the error names the field: " << error;
        EXPECT_EQ(doc.Text(), set) << "a refused value changes nothing";
    }
    EXPECT_FALSE(doc.SetField("Hint", "animationDuration", 1.0, error));
    EXPECT_EQ(error, "Saw has no component Hint of its own");
}

TEST_F(LevelDocumentTest, SavingAHandWrittenLevelUnchangedGivesTheSameBytes) {
    for (int n = 1; n <= LastLevelNumber(); ++n) {
        const std::filesystem::path file =
            std::filesystem::path(INKWAY_SOURCE_RESOURCES) / fmt::format("Levels/Level_{}.json", n);
        SCOPED_TRACE(file.string());
        auto doc = LevelDocument::Open(file, error);
        ASSERT_TRUE(doc) << error;
        ASSERT_TRUE(doc->Save(dir / "saved.json", error)) << error;
        EXPECT_EQ(ReadFile(dir / "saved.json"), ReadFile(file));
    }
    // Saving must not leave a temporary file next to the level.
    EXPECT_FALSE(std::filesystem::exists(dir / "saved.json.tmp"));
}

TEST_F(LevelDocumentTest, ANewLevelSavesAndReopensAsTheSameTemplate) {
    LevelDocument doc = LevelDocument::New("Level_Test");
    ASSERT_TRUE(doc.Place("Levels/Props/Goal", {2.5f, -6.0f}, error)) << error;
    ASSERT_TRUE(doc.SetHint({{-3, 4.5f}, {0, 0}, {2.5f, -5.0f}}, error)) << error;
    ASSERT_TRUE(doc.Save(dir / "Level_Test.json", error)) << error;
    auto reopened = LevelDocument::Open(dir / "Level_Test.json", error);
    ASSERT_TRUE(reopened) << error;
    EXPECT_EQ(reopened->Text(), doc.Text());
    // A new level comes with its Root, and the hint is stored as an object of its own, which makes
    // three names.
    EXPECT_EQ(reopened->ObjectNames(), (std::vector<std::string>{"Root", "Goal", "Hint"}));
}

TEST_F(LevelDocumentTest, ABrokenLevelFileIsReportedWithItsErrorAndTheOpenLevelStays) {
    struct Case {
        const char* text;
        const char* expected;
    };
    // One case for each stage at which a file can fail: JSON syntax, an unknown component type, a
    // bad value in a known field, and a top level that is not an object.
    const Case cases[] = {
        {R"({"name": "Level_9", "children": [)", "line 1"},
        {R"({"name": "Level_9", "components": [{"type": "NoSuchThing"}]})", "NoSuchThing"},
        {R"({"name": "Level_9", "components": [{"type": "Trap", "trapType": "Lava"}]})",
         "/components/0/trapType"},
        {R"([1, 2])", "object"},
    };
    LevelDocument open = LevelDocument::New("Level_Test");
    const std::string before = open.Text();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // The temporary stream closes at the end of this statement, so the text is on disk before
        // Open reads it.
        std::ofstream(dir / "broken.json") << c.text;
        error.clear();
        EXPECT_FALSE(LevelDocument::Open(dir / "broken.json", error));
        EXPECT_NE(error.find("broken.json"), std::string::npos) << error;
        EXPECT_NE(error.find(c.expected), std::string::npos) << error;
    }
    EXPECT_FALSE(LevelDocument::Open(dir / "missing.json", error));
    EXPECT_NE(error.find("cannot open"), std::string::npos) << error;
    EXPECT_EQ(open.Text(), before);
}

}  // namespace
}  // namespace apptest
