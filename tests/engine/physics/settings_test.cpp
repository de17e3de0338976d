// The settings file (layer names and collision matrix) and template fields.
#include <gmock/gmock.h>

#include <filesystem>
#include <fstream>

#include "engine/physics/physics_types.h"
#include "engine/resources/resources.h"
#include "tests/engine/physics/physics_test_util.h"
#include "tests/support/test_support.h"

namespace engine::testing {
namespace {

// Writes physics settings as JSON into a scratch directory, loads them and checks the layer names
// and collision matrix that result, or the error text and the untouched state when a file is
// refused. The later tests turn to templates: they parse component JSON, check that the limits on
// geometry are enforced, and instantiate a small tree to see each field arrive on its component.
// Physics types are registered before a template is parsed, as the parser has to know the
// component names.
class SettingsTest : public PhysicsTest {
protected:
    SettingsTest() {
        dir_ = engine::testing::ScratchPath("physics");
        std::filesystem::create_directories(dir_);
    }
    ~SettingsTest() override { std::filesystem::remove_all(dir_); }

    // Each call overwrites the same physics.json, so a test must load one text before writing the
    // next. The stream is a temporary that closes at the end of its statement, so the text is on
    // disk before the path is returned.
    std::string Write(const std::string& text) {
        std::filesystem::path file = dir_ / "physics.json";
        std::ofstream(file) << text;
        return file.string();
    }

    std::filesystem::path dir_;
};

TEST_F(SettingsTest, ValidFileNamesLayersAndFillsTheMatrix) {
    // Pairs may mix forms: names, including ones this same file defines, or plain layer numbers.
    // An empty name clears a layer, here 4, which is "Water" by default.
    std::string file = Write(R"({
        "layers": {"8": "Player", "9": "Wall", "4": ""},
        "ignoredLayerPairs": [["Player", "Wall"], [9, 9]]
    })");
    std::string error;
    ASSERT_TRUE(LoadPhysicsSettings(file, &error)) << error;
    EXPECT_EQ(Layers::NameToLayer("Player"), 8);
    EXPECT_EQ(Layers::NameToLayer("Water"), -1);   // a default name can be taken away
    EXPECT_EQ(Layers::NameToLayer("Default"), 0);  // the others stay
    // One pair in the file has to switch off both directions, so the matrix is read both ways
    // round.
    EXPECT_FALSE(CollisionMatrix::LayersCollide(8, 9));
    EXPECT_FALSE(CollisionMatrix::LayersCollide(9, 8));
    EXPECT_FALSE(CollisionMatrix::LayersCollide(9, 9));
    EXPECT_TRUE(CollisionMatrix::LayersCollide(8, 8));
    // Layer 9 ignores 8 through the named pair and itself through [9, 9]; the other 30 bits stay
    // set.
    EXPECT_EQ(CollisionMatrix::CollisionMask(9), ~((1u << 8) | (1u << 9)));
}

TEST_F(SettingsTest, BadFilesAreRefusedWithFileAndPlaceAndChangeNothing) {
    struct Case {
        const char* text;
        const char* fragment;
    };
    // Each fragment names the place as a path into the JSON, with array positions counted from 0:
    // "/ignoredLayerPairs/0/1" is the second layer of the first pair. The "Water" case is valid
    // alone and fails only because layer 4 already has that name.
    const Case cases[] = {
        {"{\"layers\": {\"8\": \"Player\"", "line"},
        {"[1, 2]", "expected an object"},
        {R"({"layer": {}})", "/layer: unknown key"},
        {R"({"layers": {"32": "Far"}})", "/layers/32: layer index must be a whole number 0..31"},
        {R"({"layers": {"eight": "Player"}})", "/layers/eight"},
        {R"({"layers": {"8": 8}})", "/layers/8: expected a layer name"},
        {R"({"layers": {"8": "Water"}})", "layers 4 and 8 are both named \"Water\""},
        {R"({"ignoredLayerPairs": [["Default", "Nowhere"]]})",
         "/ignoredLayerPairs/0/1: no layer is named \"Nowhere\""},
        {R"({"ignoredLayerPairs": [["Default"]]})",
         "/ignoredLayerPairs/0: expected a pair of layers"},
        {R"({"ignoredLayerPairs": [[0, 40]]})",
         "/ignoredLayerPairs/0/1: layer 40 is outside 0..31"},
        {R"({"ignoredLayerPairs": {"a": 1}})", "/ignoredLayerPairs: expected an array"},
    };
    // State that differs from the defaults, so both a partly applied file and a reset to defaults
    // would show up below. It is set once, and each refused file has to leave it alone for the
    // next.
    Layers::SetName(8, "Kept");
    CollisionMatrix::SetLayersCollide(0, 8, false);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::string file = Write(c.text);
        engine::log::Capture capture;
        std::string error;
        EXPECT_FALSE(LoadPhysicsSettings(file, &error));
        EXPECT_THAT(error, ::testing::HasSubstr(file));
        EXPECT_THAT(error, ::testing::HasSubstr(c.fragment));
        // The message handed to the caller must also appear in the log as an error.
        EXPECT_TRUE(capture.ContainsFragment(engine::log::Level::Error, error));
        // Some refused files give layer 8 another name, so this fails if names are applied before
        // the whole file has been checked.
        EXPECT_EQ(Layers::LayerToName(8), "Kept");
        EXPECT_EQ(Layers::LayerToName(4), "Water");
        EXPECT_FALSE(CollisionMatrix::LayersCollide(0, 8));
        EXPECT_TRUE(CollisionMatrix::LayersCollide(0, 0));
    }
}

TEST_F(SettingsTest, ResourcePathsAndTheShippedSettings) {
    std::string error;
    EXPECT_FALSE(LoadPhysicsSettings("Settings/no_such_file", &error));
    // A resource path is given without an extension, and the error shows the name with .json
    // added.
    EXPECT_THAT(error, ::testing::HasSubstr("Settings/no_such_file.json"));
    // The project's own file (tests find resources/ through INKWAY_RESOURCES).
    ASSERT_TRUE(LoadPhysicsSettings("Settings/physics", &error)) << error;
    // NameToLayer gives -1 for an unknown name, so any index from 0 up means the file defines this
    // layer; the exact number is left open.
    EXPECT_GE(Layers::NameToLayer("BoxContainWin"), 0);
}

TEST_F(SettingsTest, GeometryBeyondTheLimitIsRefusedWhenTheTemplateLoads) {
    RegisterPhysicsTypes();
    // The values are finite and fit in a float, so it takes a range check to refuse them. For a
    // list of points the path ends in the index of the bad point, here 1 for the second.
    const std::pair<const char*, const char*> cases[] = {
        {R"({"type": "BoxCollider2D", "size": [1e18, 1]})", "/components/0/size: 1e+18 is beyond"},
        {R"({"type": "BoxCollider2D", "offset": [0, 3e38]})", "/components/0/offset: 3e+38"},
        {R"({"type": "CircleCollider2D", "radius": 1e18})", "/components/0/radius: 1e+18"},
        {R"({"type": "PolygonCollider2D", "points": [[0, 0], [1e18, 0], [0, 1]]})",
         "/components/0/points/1: 1e+18"},
        {R"({"type": "EdgeCollider2D", "points": [[0, 0], [0, -2e7]]})",
         "/components/0/points/1: -20000000 is beyond"},
    };
    for (auto [component, message] : cases) {
        SCOPED_TRACE(component);
        const std::string text = std::string(R"({"components": [)") + component + "]}";
        std::string error;
        // The name passed here is only a label for the template, and the error must begin its
        // message with it.
        EXPECT_FALSE(Resources::ParseTemplate(text, "Levels/Huge", error));
        EXPECT_NE(error.find(std::string("Levels/Huge: ") + message), std::string::npos) << error;
    }
}

TEST_F(SettingsTest, TemplatesSetPhysicsFieldsByName) {
    RegisterPhysicsTypes();
    std::string error;
    // Anchor and Ice are siblings, and the joint refers to Anchor by name, so the reference can be
    // resolved only among the objects of the same template.
    auto tmpl = Resources::ParseTemplate(R"({
        "name": "Trap",
        "children": [
            {"name": "Anchor", "transform": {"position": [0, 5]},
             "components": [{"type": "Rigidbody2D", "bodyType": "Kinematic"}]},
            {"name": "Ice", "transform": {"position": [0, 4]}, "components": [
                {"type": "Rigidbody2D", "bodyType": "Dynamic", "gravityScale": 0.25, "mass": 3,
                 "linearDrag": 0.5, "fixedRotation": true},
                {"type": "BoxCollider2D", "size": [2, 1], "offset": [0.5, 0], "isTrigger": true,
                 "material": {"friction": 0.1, "bounciness": 0.5}},
                {"type": "PolygonCollider2D", "points": [[0, 0], [1, 0], [0, 1]]},
                {"type": "DistanceJoint2D", "connectedBody": {"ref": "Anchor"}, "maxDistanceOnly": true}
            ]}
        ]
    })",
                                         "Trap", error);
    ASSERT_TRUE(tmpl) << error;
    GameObject* root = Resources::Instantiate(*tmpl, scene());
    ASSERT_TRUE(root);
    // Looks the child up under the new root, so the checks read this instance.
    GameObject* ice = root->transform().Find("Ice")->gameObject();
    auto* rb = ice->GetComponent<Rigidbody2D>();
    EXPECT_EQ(rb->bodyType(), BodyType2D::Dynamic);
    EXPECT_EQ(rb->gravityScale(), 0.25f);
    EXPECT_EQ(rb->mass(), 3.0f);
    EXPECT_EQ(rb->linearDrag(), 0.5f);
    EXPECT_TRUE(rb->fixedRotation());
    auto* box = ice->GetComponent<BoxCollider2D>();
    EXPECT_EQ(box->size(), Vec2(2.0f, 1.0f));
    EXPECT_EQ(box->offset(), Vec2(0.5f, 0.0f));
    EXPECT_TRUE(box->isTrigger());
    EXPECT_EQ(box->material().friction, 0.1f);
    EXPECT_EQ(box->material().bounciness, 0.5f);
    EXPECT_EQ(ice->GetComponent<PolygonCollider2D>()->points().size(), 3u);
    auto* joint = ice->GetComponent<DistanceJoint2D>();
    // Compared by pointer: the joint must hold the body of the Anchor created with this instance.
    EXPECT_EQ(joint->connectedBody(),
              root->transform().Find("Anchor")->gameObject()->GetComponent<Rigidbody2D>());
    // No frame has run since Instantiate, so the joint has to be made while the tree is being
    // built.
    EXPECT_TRUE(joint->isConnected());
    EXPECT_EQ(
        root->transform().Find("Anchor")->gameObject()->GetComponent<Rigidbody2D>()->bodyType(),
        BodyType2D::Kinematic);

    // An unknown enum name refuses the whole template instead of falling back to a default body
    // type, and the error names the field.
    EXPECT_FALSE(Resources::ParseTemplate(
        R"({"components": [{"type": "Rigidbody2D", "bodyType": "Floating"}]})", "Bad", error));
    EXPECT_THAT(error, ::testing::HasSubstr("bodyType"));
}

}  // namespace
}  // namespace engine::testing
