// Bad templates: each is refused with a message naming the file, the JSON
// pointer and the problem, and nothing reaches the scene.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <string>

#include "tests/engine/resources/resource_test_types.h"

namespace restest {
namespace {

using engine::Resources;
using engine::log::Level;

// One row of the table of refusals. The label becomes part of the test's name, the JSON is fed to
// two entry points, and the message must turn up in what both of them report. A new row needs no
// new test code.
struct BadTemplate {
    // Must stay unique once punctuation and spaces become underscores, because GoogleTest rejects
    // two parameters with the same name in one suite.
    const char* label;
    // Raw text rather than a parsed value, so a row can also hold malformed JSON or nothing at
    // all.
    const char* json;
    // Matched as a substring, so a row may stop early: the enum number row ends at "expected one
    // of" and leaves the list of names to the row above it. The long text row ends before the
    // accented letters, so it does not pin down how the cut itself is shown.
    const char* message;  // expected fragment, after "Bad: "
};

// Components are {"type": "Mover", ...} unless a case says otherwise.
const BadTemplate kBadTemplates[] = {
    {"unknown type", R"({"components": [{"type": "Nope"}]})",
     R"(/components/0/type: unknown component type "Nope")"},
    {"missing type", R"({"components": [{"speed": 1}]})",
     R"(/components/0: a component needs a "type")"},
    {"unknown field", R"({"components": [{"type": "Mover", "sped": 1}]})",
     R"(/components/0/sped: Mover has no field "sped" (fields: speed, count,)"},
    {"float as text, deep",
     R"({"children": [{}, {}, {"components": [{"type": "Mover", "speed": "fast"}]}]})",
     R"(/children/2/components/0/speed: expected a number, got "fast")"},
    {"long text cut inside a character",
     R"({"components": [{"type": "Mover", "speed": "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaéé"}]})",
     R"(/components/0/speed: expected a number, got "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa)"},
    {"int as text", R"({"components": [{"type": "Mover", "count": "three"}]})",
     R"(/components/0/count: expected an integer, got "three")"},
    {"int with a fraction", R"({"components": [{"type": "Mover", "count": 2.5}]})",
     "/components/0/count: expected an integer, got 2.5"},
    {"int out of range", R"({"components": [{"type": "Mover", "count": 3000000000}]})",
     "/components/0/count: integer 3000000000 is out of range"},
    {"double as bool", R"({"components": [{"type": "Mover", "ratio": true}]})",
     "/components/0/ratio: expected a number, got true"},
    {"bool as number", R"({"components": [{"type": "Mover", "visible": 1}]})",
     "/components/0/visible: expected true or false, got 1"},
    {"string as number", R"({"components": [{"type": "Mover", "label": 5}]})",
     "/components/0/label: expected a string, got 5"},
    {"vec2 too short", R"({"components": [{"type": "Mover", "offset": [1]}]})",
     "/components/0/offset: expected [x, y] or {\"x\": .., \"y\": ..}, got an array of 1 value"},
    {"vec2 element", R"({"components": [{"type": "Mover", "offset": [1, "a"]}]})",
     R"(/components/0/offset/1: expected a number, got "a")"},
    {"vec3 object without y", R"({"components": [{"type": "Mover", "anchor": {"x": 1}}]})",
     R"(/components/0/anchor: missing "y")"},
    {"colour channel", R"({"components": [{"type": "Mover", "tint": [1, 0, 2]}]})",
     "/components/0/tint/2: colour channel 2 is outside 0..1"},
    {"colour hex", R"({"components": [{"type": "Mover", "tint": "#GG0000"}]})",
     R"(/components/0/tint: expected [r, g, b] or [r, g, b, a] with channels 0..1, or "#RRGGBB" or "#RRGGBBAA", got "#GG0000")"},
    {"enum name", R"({"components": [{"type": "Mover", "mode": "Bom"}]})",
     R"(/components/0/mode: expected one of "Idle", "Spin", "Boom" (or its number), got "Bom")"},
    {"enum number", R"({"components": [{"type": "Mover", "mode": 3}]})",
     "/components/0/mode: expected one of"},
    {"list element", R"({"components": [{"type": "Mover", "waypoints": [[0, 0], [1]]}]})",
     "/components/0/waypoints/1: expected [x, y]"},
    {"list as object", R"({"components": [{"type": "Mover", "waypoints": {}}]})",
     "/components/0/waypoints: expected an array, got an empty object"},
    {"record unknown field", R"({"components": [{"type": "Mover", "pieces": [{"wieght": 2}]}]})",
     R"(/components/0/pieces/0/wieght: unknown field "wieght" (fields: sprite, weight, offset))"},
    {"record field type", R"({"components": [{"type": "Mover", "pieces": [{}, {"weight": "x"}]}]})",
     R"(/components/0/pieces/1/weight: expected an integer, got "x")"},
    {"reference as text", R"({"components": [{"type": "Mover", "target": "Child"}]})",
     R"(/components/0/target: expected {"ref": "Path/To/Object"} or null, got "Child")"},
    {"reference with index on an object",
     R"({"components": [{"type": "Mover", "target": {"ref": "", "index": 1}}]})",
     R"(/components/0/target: unknown key "index" in a reference)"},
    {"negative index",
     R"({"components": [{"type": "Mover", "partner": {"ref": "", "index": -1}}]})",
     "/components/0/partner/index: expected a non-negative integer, got -1"},
    {"dangling reference", R"({"components": [{"type": "Mover", "target": {"ref": "Nowhere"}}]})",
     R"(/components/0/target: reference to "Nowhere": no such object in this template)"},
    {"dangling reference in a list",
     R"({"children": [{"name": "A"}], "components": [{"type": "Mover", "friends": [{"ref": "A"}, {"ref": "A/Ghost"}]}]})",
     R"(/components/0/friends/1: reference to "A/Ghost")"},
    {"asset as number", R"({"components": [{"type": "Mover", "sprite": 3}]})",
     "/components/0/sprite: expected a resource path or null, got 3"},
    {"missing asset", R"({"components": [{"type": "Mover", "sprite": "Missing/head"}]})",
     R"(/components/0/sprite: cannot load asset "Missing/head": no such sprite)"},
    {"unsafe asset path", R"({"components": [{"type": "Mover", "sprite": "../secret"}]})",
     R"(/components/0/sprite: cannot load asset "../secret": unsafe resource path)"},
    {"asset inside a record",
     R"({"components": [{"type": "Mover", "pieces": [{"sprite": "Missing/x"}]}]})",
     R"(/components/0/pieces/0/sprite: cannot load asset "Missing/x")"},
    {"enabled not bool", R"({"components": [{"type": "Mover", "enabled": "yes"}]})",
     R"(/components/0/enabled: expected true or false, got "yes")"},
    {"bad layer name", R"({"children": [{"layer": "Nope"}]})",
     R"(/children/0/layer: unknown layer name "Nope")"},
    {"layer out of range", R"({"layer": 40})", "/layer: layer 40 is outside 0..31"},
    {"unknown object key", R"({"colour": 1})",
     R"(/colour: unknown key "colour" (allowed: "name",)"},
    {"name not a string", R"({"name": 3})", "/name: expected a string, got 3"},
    {"active not bool", R"({"active": "no"})", R"(/active: expected true or false, got "no")"},
    {"position as text", R"({"transform": {"position": "up"}})",
     R"(/transform/position: expected [x, y], [x, y, z] or)"},
    {"vec2 beyond float range", R"({"components": [{"type": "Mover", "offset": [1, 1e39]}]})",
     "/components/0/offset/1: number 1e+39 is out of range"},
    {"vec3 object beyond float range",
     R"({"components": [{"type": "Mover", "anchor": {"x": 1, "y": -1e300}}]})",
     "/components/0/anchor/y: number -1e+300 is out of range"},
    {"huge position", R"({"transform": {"position": [0, 1e18]}})",
     "/transform/position: 1e+18 is beyond the geometry limit of +-10000"},
    {"huge scale", R"({"children": [{"transform": {"scale": [3e38, 1, 1]}}]})",
     "/children/0/transform/scale: 3e+38 is beyond the geometry limit"},
    {"unknown transform key", R"({"transform": {"skew": 1}})",
     R"(/transform/skew: unknown key "skew")"},
    {"rotation as text", R"({"transform": {"rotation": "left"}})",
     R"(/transform/rotation: expected z degrees or [x, y, z] degrees, got "left")"},
    {"children not a list", R"({"children": {}})",
     "/children: expected an array of objects, got an empty object"},
    {"child not an object", R"({"children": [{}, 7]})", "/children/1: expected an object, got 7"},
    {"components not a list", R"({"components": "Mover"})",
     R"(/components: expected an array of components)"},
    {"instance with children", R"({"children": [{"template": "Tests/Prop", "children": []}]})",
     "/children/0/children: a template instance takes only"},
    {"missing nested template", R"({"children": [{"template": "Tests/Nope"}]})",
     R"(/children/0/template: cannot load template "Tests/Nope": Tests/Nope.json: no such resource)"},
    {"non-object root", "[1, 2]",
     "expected the template to be a JSON object, got an array of 2 values"},
    {"malformed JSON", "{\n  \"name\": \"x\",\n  \"tag\": }",
     "line 3, column 10: malformed JSON: syntax error"},
    {"empty text", "", "line 1, column 1: malformed JSON"},
};

// GetParam comes from WithParamInterface, since ResourcesTest already brings the GoogleTest base
// class and TestWithParam would add a second one. The fixture is built anew for each row, so the
// journal is empty and the log capture is new whenever a row starts.
class BadTemplateTest : public ResourcesTest, public ::testing::WithParamInterface<BadTemplate> {};

// Runs a row through both ways in: ParseTemplate hands its message back in a string, while
// InstantiateFromJson is checked through the log. Holding both to one fragment keeps the two
// reports from drifting apart.
TEST_P(BadTemplateTest, IsRefusedWithFilePointerAndProblem) {
    const BadTemplate& c = GetParam();
    // "Bad" is the name passed to both calls, and it stands where a file name would. Joining it to
    // the fragment also pins the start of the JSON pointer: for the layer row the text sought is
    // "Bad: /layer: layer 40 is outside 0..31", so a longer path in front of "/layer" would not
    // match.
    std::string expected = std::string("Bad: ") + c.message;

    std::string error;
    EXPECT_EQ(Resources::ParseTemplate(c.json, "Bad", error), nullptr);
    EXPECT_NE(error.find(expected), std::string::npos) << "error: " << error;

    // Created before the count is taken, so it is part of the expected number. The count alone
    // could miss one object added and another removed; the IsAlive check below covers the removal.
    engine::GameObject* keep = Make("Existing");
    size_t before = scene().objectCount();
    EXPECT_EQ(Resources::InstantiateFromJson(c.json, "Bad"), nullptr);
    EXPECT_EQ(scene().objectCount(), before);
    EXPECT_TRUE(keep->IsAlive());
    EXPECT_TRUE(log.ContainsFragment(Level::Error, expected));
    // The hooks of Mover and the other journaled components write here, so an entry would mean
    // that a component woke up before the template was refused.
    EXPECT_TRUE(Journal().empty());
}

// The last argument turns each label into a test name, because GoogleTest does not take spaces or
// punctuation there. "float as text, deep" becomes "float_as_text__deep", with one underscore for
// the comma and one for the space.
INSTANTIATE_TEST_SUITE_P(Table, BadTemplateTest, ::testing::ValuesIn(kBadTemplates),
                         [](const ::testing::TestParamInfo<BadTemplate>& info) {
                             std::string name;
                             // Stops at the terminating zero of the label. The cast inside matters
                             // because isalnum is undefined for negative values, which a plain
                             // char can hold.
                             for (const char* p = info.param.label; *p; ++p)
                                 name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                             return name;
                         });

// Files: the message names the file on disk, or the nested file at fault.
struct BadFile {
    // A resource path without its extension: "Tests/Nope" is reported as Tests/Nope.json. The
    // "Tests/" rows other than that one depend on files under the resource root that the fixture
    // adds.
    const char* path;
    // Sought as it stands, with no "Bad: " put in front, because here the report carries the real
    // file or path.
    const char* message;
};

// The cycle row expects the whole chain, ending with the template that came round again. The last
// row expects two locations in one message: the outer file with the pointer to its second child,
// then the nested file with the pointer to the wrong value inside it.
const BadFile kBadFiles[] = {
    {"Tests/Nope", "Tests/Nope.json: no such resource (searched: "},
    {"../etc/passwd", R"("../etc/passwd": unsafe resource path)"},
    {"/etc/passwd", R"("/etc/passwd": unsafe resource path)"},
    {"", R"("": unsafe resource path)"},
    {"Tests/Malformed", "Tests/Malformed.json: line 3, column 10: malformed JSON"},
    {"Tests/Cycle_A", "template includes itself: Tests/Cycle_A -> Tests/Cycle_B -> Tests/Cycle_A"},
    {"Tests/Uses_Bad_Prop",
     R"(Tests/Uses_Bad_Prop.json: /children/1/template: cannot load template "Tests/Bad_Prop": Tests/Bad_Prop.json: /components/0/speed: expected a number, got "fast")"},
};

class BadFileTest : public ResourcesTest, public ::testing::WithParamInterface<BadFile> {};

// Uses the form of Load that takes only a path, so the log is the one place to find the reason.
// The limits test further down uses the form that fills an error string.
TEST_P(BadFileTest, LoadLogsAndReturnsNull) {
    EXPECT_EQ(Resources::Load(GetParam().path), nullptr);
    EXPECT_TRUE(log.ContainsFragment(Level::Error, GetParam().message));
    // A failed load must leave nothing in the cache, including when the fault lies in a nested
    // template. The check counts all cached templates, so it also relies on the cache being empty
    // when the row starts.
    EXPECT_EQ(Resources::cachedTemplateCount(), 0u);
}

// No name function is given, so the rows are named by their index; the paths contain slashes and
// one is empty, which would not do as names. Inserting a row shifts the names of those after it.
INSTANTIATE_TEST_SUITE_P(Files, BadFileTest, ::testing::ValuesIn(kBadFiles));

// Sizes that would exhaust the stack or memory are refused up front.
class TemplateLimitsTest : public ResourcesTest {};

// The brackets balance, so the text is valid JSON and depth is what gets it refused. Every
// character in the first half opens one level, which makes column 257 the first bracket past the
// limit of 256.
TEST_F(TemplateLimitsTest, DeeplyNestedTextIsRefusedBeforeParsing) {
    std::string text = std::string(100000, '[') + std::string(100000, ']');
    std::string error;
    EXPECT_EQ(Resources::ParseTemplate(text, "Deep", error), nullptr);
    EXPECT_NE(error.find("Deep: line 1, column 257: JSON nests deeper than 256 levels"),
              std::string::npos)
        << error;
}

// Passes a value that is already built, so there is no text to give a line and column for, and the
// expected message has none.
TEST_F(TemplateLimitsTest, DeeplyNestedValueIsRefused) {
    nlohmann::json deep = nlohmann::json::object();
    // Each turn adds two levels, an object and its "children" array, so the result is 10,001
    // levels deep. Moving the value inward avoids copying the whole tree again on every turn.
    for (int i = 0; i < 5000; ++i)
        deep = nlohmann::json{{"children", nlohmann::json::array({std::move(deep)})}};
    std::string error;
    EXPECT_EQ(Resources::ParseTemplateJson(deep, "Deep", error), nullptr);
    EXPECT_NE(error.find("JSON nests deeper than"), std::string::npos) << error;
}

TEST_F(TemplateLimitsTest, ObjectTreeDeeperThanTheLimitIsRefused) {
    // Shallow enough as JSON, too deep as objects.
    nlohmann::json node = nlohmann::json::object();
    // With two levels per turn plus the innermost object, 100 turns make 201 JSON levels, under
    // the 256 seen above, but 101 nested objects, over the 64 allowed. More than 127 turns would
    // pass 256 JSON levels and could bring up the other message instead.
    for (int i = 0; i < 100; ++i)
        node = nlohmann::json{{"children", nlohmann::json::array({std::move(node)})}};
    std::string error;
    EXPECT_EQ(Resources::ParseTemplateJson(node, "Tall", error), nullptr);
    EXPECT_NE(error.find("objects nest deeper than 64 levels"), std::string::npos) << error;
}

// The entries are all plain Movers, so only their number is at fault. The expected message spells
// out 1001 and 1000, so it has to change together with kMaxObjectComponents.
TEST_F(TemplateLimitsTest, OneComponentRepeatedBeyondTheLimitIsRefused) {
    std::string text = R"({"components": [)";
    // Only the first entry goes without a leading comma, which keeps the list valid JSON.
    for (size_t i = 0; i < engine::kMaxObjectComponents + 1; ++i)
        text += i ? R"(,{"type": "Mover"})" : R"({"type": "Mover"})";
    text += "]}";
    std::string error;
    EXPECT_EQ(Resources::ParseTemplate(text, "Many", error), nullptr);
    EXPECT_NE(error.find("Many: /components: 1001 components on one object; the limit is 1000"),
              std::string::npos)
        << error;
}

// The children are empty objects, so nothing but their number can be refused. The expected text is
// built from the constant and follows it if the limit changes.
TEST_F(TemplateLimitsTest, HugeChildListIsRefused) {
    std::string text = R"({"children": [)";
    for (size_t i = 0; i < engine::kMaxTemplateObjects + 1; ++i) text += i ? ",{}" : "{}";
    text += "]}";
    std::string error;
    EXPECT_EQ(Resources::ParseTemplate(text, "Wide", error), nullptr);
    EXPECT_NE(error.find("Wide: /children: the template makes more than " +
                         std::to_string(engine::kMaxTemplateObjects) + " objects"),
              std::string::npos)
        << error;
}

// A body the physics engine would simulate, as colliders and joints are.
struct SimBody : engine::Component {
    std::string_view typeName() const override { return "SimBody"; }
};

// A level made of copies of a small rig: each copy reads fast, but together
// they would hold the physics engine for minutes a frame. The load refuses
// it, naming the file, where the limit was passed, and the limit.
TEST_F(TemplateLimitsTest, CopiesOfANestedTemplateCountTowardTheLevelsLimits) {
    // MarkSimulated is what makes the type count toward the physics limit. Mover is not marked, so
    // the one in the rig adds a component but no simulated one.
    engine::TypeRegistry::Instance().Register<SimBody>("SimBody").MarkSimulated();
    const std::filesystem::path root = engine::testing::ScratchPath("limits");
    // Both folders must exist before the files are written, because an ofstream does not create
    // missing folders.
    std::filesystem::create_directories(root / "Props");
    std::filesystem::create_directories(root / "Levels");
    // Makes the scratch folder a resource root, so that "Props/Rig" inside a level and the
    // "Levels/" paths below resolve to the files written here.
    engine::ResourcePaths::PrependRoot(root);
    std::ofstream(root / "Props" / "Rig.json")
        << R"({"components": [{"type": "SimBody"}, {"type": "SimBody"}, {"type": "Mover"}],
              "children": [{"components": [{"type": "SimBody"}]}, {}]})";
    struct Case {
        const char* what;
        size_t copies;
        std::string error;  // empty: loads
    };
    // Each rig: 3 objects, 4 components, 3 of them simulated.
    const size_t fitting = engine::kMaxTemplateSimulated / 3;
    // The division rounds down. With a limit of 1000, for example, 333 rigs would hold 999
    // simulated components and load, while 334 would hold 1002. Children are numbered from zero,
    // so the extra rig sits at index "fitting", and that is the pointer the second case expects.
    // The last case checks only the end of the message.
    const Case cases[] = {
        {"just under", fitting, ""},
        {"one rig too many", fitting + 1,
         "Levels/Level_Rigs" + std::to_string(fitting + 1) + ".json: /children/" +
             std::to_string(fitting) + "/template: the template holds more than " +
             std::to_string(engine::kMaxTemplateSimulated) +
             " physics bodies, colliders and joints"},
        {"two thousand rigs", 2000, "physics bodies, colliders and joints"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The number of copies is part of the file name, so each case loads its own level and
        // cannot be answered from one cached by an earlier case.
        const std::string name = "Level_Rigs" + std::to_string(c.copies);
        std::string text = R"({"children": [)";
        // The explicit std::string is needed because the comma expression yields a plain pointer,
        // and two pointers cannot be added.
        for (size_t i = 0; i < c.copies; ++i)
            text += (i ? "," : "") + std::string(R"({"template": "Props/Rig"})");
        // The temporary stream closes at the end of this statement, so the level is complete on
        // disk before Load reads it.
        std::ofstream(root / "Levels" / (name + ".json")) << text << "]}";
        std::string error;
        auto level = Resources::Load("Levels/" + name, error);
        if (c.error.empty()) {
            EXPECT_NE(level, nullptr) << error;
        } else {
            EXPECT_EQ(level, nullptr);
            EXPECT_NE(error.find(c.error), std::string::npos) << error;
        }
    }
    // The checks in the loop are EXPECTs, which do not leave the test, so the folder is removed
    // even after a case has failed.
    std::filesystem::remove_all(root);
}

}  // namespace
}  // namespace restest
