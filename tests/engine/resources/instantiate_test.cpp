// Building templates: every field kind lands in its component, references
// resolve across objects and nested templates, Awake sees the finished
// tree, inactive parts stay asleep, and a failed build leaves no trace.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "engine/core/layers.h"
#include "tests/engine/resources/resource_test_types.h"

namespace restest {
namespace {

using engine::GameObject;
using engine::Resources;
using engine::log::Level;

// Builds object trees from templates and inspects the result. One group of tests loads a sample
// level from disk and looks at its fields, references and wake-up order; the rest build small
// templates from inline JSON to test parents, inactive roots and failures. Component hooks write
// lines such as "Body.Spinner.Awake" into a shared journal, and this helper looks for one. Tests
// that expect no hook to run check that the journal is empty.
bool InJournal(const std::string& entry) {
    return std::find(Journal().begin(), Journal().end(), entry) != Journal().end();
}

class SampleLevelTest : public ResourcesTest {
protected:
    // Every test gets a freshly built instance. A failed assertion here keeps the test body from
    // running, so the tests can use level and root without checking them.
    void SetUp() override {
        level = Resources::Load("Tests/Level_Sample");
        ASSERT_NE(level, nullptr);
        root = Resources::Instantiate(*level);
        ASSERT_NE(root, nullptr);
    }
    std::shared_ptr<const engine::Template> level;
    // A plain pointer: the scene holds the object, while the shared pointer above keeps the
    // template available for building again.
    GameObject* root = nullptr;
};

TEST_F(SampleLevelTest, EveryFieldKindIsSet) {
    Mover* m = MoverAt(root, "");
    ASSERT_NE(m, nullptr);
    EXPECT_FLOAT_EQ(m->speed(), 2.5f);
    EXPECT_EQ(m->count(), 3);
    EXPECT_DOUBLE_EQ(m->ratio(), 0.25);
    EXPECT_TRUE(m->visible());
    EXPECT_EQ(m->label(), "root");
    EXPECT_EQ(m->offset(), Vec2(1, 2));
    EXPECT_EQ(m->anchor(), Vec3(1, 2, 7));  // [x, y] keeps the field's z
    EXPECT_EQ(m->tint(), Color(1, 0, 0, 128.0f / 255.0f));
    EXPECT_EQ(m->mode(), Mode::Boom);
    EXPECT_EQ(m->waypoints(), (std::vector<Vec2>{{0, 0}, {1, 1}, {2, 0}}));
    // Asserted before indexing, since a shorter list would make the lines below read past its end.
    ASSERT_EQ(m->pieces().size(), 2u);
    EXPECT_EQ(m->pieces()[0].weight, 3);
    EXPECT_EQ(m->pieces()[1].weight, 5);
    EXPECT_EQ(m->pieces()[1].offset, Vec2(1, -1));
    EXPECT_EQ(m->pieces()[1].sprite, nullptr);
    ASSERT_NE(m->line(), nullptr);
    EXPECT_FLOAT_EQ(m->line()->width, 0.2f);
}

TEST_F(SampleLevelTest, FieldsNamingTheSameAssetShareIt) {
    Mover* m = MoverAt(root, "");
    ASSERT_NE(m->sprite(), nullptr);
    EXPECT_EQ(m->sprite()->path, "Sprites/head");
    EXPECT_EQ(m->sprite(), m->pieces()[0].sprite);
    // Sprites/head once and Sprites/line (inside the data record) once,
    // although Load checked the fields and Instantiate set them.
    EXPECT_EQ(TestSprite::loads, 2);
}

TEST_F(SampleLevelTest, ReferencesResolveAcrossObjectsAndComponents) {
    Mover* top = MoverAt(root, "");
    Mover* body = MoverAt(root, "Rig/Body");
    Mover* sawA = MoverAt(root, "Saw_A");
    // All three are dereferenced below, so a missing one has to stop the test here.
    ASSERT_TRUE(top && body && sawA);
    EXPECT_EQ(top->target().get(), body->gameObject());
    EXPECT_EQ(top->partner().get(), body);
    ASSERT_EQ(top->friends().size(), 4u);
    EXPECT_EQ(top->friends()[0].get(), top);
    EXPECT_EQ(top->friends()[1].get(), body);
    EXPECT_EQ(top->friends()[2].get(), sawA);
    // An empty reference keeps its place in the list instead of being dropped, so the size stays 4
    // and the indexes still match the template.
    EXPECT_EQ(top->friends()[3].get(), nullptr);
    EXPECT_EQ(body->partner().get(), top);  // "" is the template root
    EXPECT_EQ(body->target().get(), root);  // so is "."
}

TEST_F(SampleLevelTest, NestedTemplatesResolveAgainstTheirOwnRoot) {
    for (const char* name : {"Saw_A", "Saw_B"}) {
        Mover* saw = MoverAt(root, name);
        ASSERT_NE(saw, nullptr) << name;
        EXPECT_FLOAT_EQ(saw->speed(), 7.0f);
        // Each saw points at the Blade below itself. If paths were resolved from the level's root,
        // both saws would look for the same object, or find none.
        EXPECT_EQ(saw->target().get(), saw->transform().Find("Blade")->gameObject()) << name;
        EXPECT_EQ(saw->gameObject()->tag(), "Prop");
        EXPECT_EQ(saw->gameObject()->layer(), engine::Layers::NameToLayer("Water"));
    }
    // Overrides apply to the instance only.
    EXPECT_EQ(MoverAt(root, "Saw_A")->transform().localPosition(), Vec3(5, 0, 0));
    // Saw_B stays at the origin, so the position given to Saw_A did not leak into the shared
    // nested template.
    EXPECT_EQ(MoverAt(root, "Saw_B")->transform().localPosition(), Vec3(0, 0, 0));
    EXPECT_EQ(root->transform().Find("Saw_A/Blade")->gameObject()->GetComponent<Marker>()->note,
              "blade");
}

TEST_F(SampleLevelTest, ObjectSettingsAndComponentSwitches) {
    EXPECT_EQ(root->name(), "Level_Sample");  // default: last segment of the path
    EXPECT_EQ(root->layer(), engine::Layers::NameToLayer("UI"));
    engine::Transform* rig = root->transform().Find("Rig");
    ASSERT_NE(rig, nullptr);
    EXPECT_EQ(rig->gameObject()->tag(), "Player");
    EXPECT_EQ(rig->localPosition(), Vec3(1, 2, 3));
    EXPECT_FLOAT_EQ(rig->localRotation(), 90.0f);
    EXPECT_EQ(rig->localScale(), Vec3(2, 3, 1));
    Marker* marker = root->GetComponent<Marker>();
    ASSERT_NE(marker, nullptr);
    // A component can be switched off and still have its fields set, as checked shows.
    EXPECT_FALSE(marker->enabled());
    EXPECT_TRUE(marker->checked);
    // Spinner derives from Mover, so the lookup for a Mover finds it, and the cast confirms that
    // the derived type was built.
    auto* spinner = dynamic_cast<Spinner*>(MoverAt(root, "Rig/Body"));
    ASSERT_NE(spinner, nullptr);
    EXPECT_EQ(spinner->turns, 4);
    EXPECT_EQ(spinner->mode(), Mode::Spin);  // inherited field, by number
}

TEST_F(SampleLevelTest, AwakeSeesTheWholeTreeSetAndResolved) {
    // The root wakes first, yet already sees its child's fields.
    EXPECT_FLOAT_EQ(MoverAt(root, "")->partnerSpeedAtAwake, 9.0f);
    EXPECT_EQ(MoverAt(root, "")->targetAtAwake, "Body");
    EXPECT_FLOAT_EQ(MoverAt(root, "Rig/Body")->partnerSpeedAtAwake, 2.5f);
    EXPECT_EQ(Journal().front(), "Level_Sample.Mover.Awake");
}

TEST_F(SampleLevelTest, InactiveSubtreesDoNotWake) {
    EXPECT_TRUE(InJournal("Body.Spinner.Awake"));
    EXPECT_TRUE(InJournal("Saw_A.Mover.Awake"));
    EXPECT_TRUE(InJournal("Blade.Marker.Awake"));
    // Deep is active itself but lies under the inactive Hidden, and an inactive ancestor is enough
    // to keep it asleep.
    for (const char* sleeper : {"Hidden.Mover.Awake", "Deep.Mover.Awake", "Saw_B.Mover.Awake"})
        EXPECT_FALSE(InJournal(sleeper)) << sleeper;
    GameObject* hidden = root->transform().Find("Hidden")->gameObject();
    EXPECT_FALSE(hidden->activeSelf());
    EXPECT_TRUE(hidden->transform().Find("Deep")->gameObject()->activeSelf());
    // Activating the parent wakes the child too, without touching the child's own flag.
    hidden->SetActive(true);
    EXPECT_TRUE(InJournal("Deep.Mover.Awake"));
}

TEST_F(SampleLevelTest, EachInstanceIsIndependent) {
    GameObject* second = Resources::Instantiate(*level);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, root);
    // The partner is found inside the second tree, not in the first one built from the same
    // template.
    EXPECT_EQ(MoverAt(second, "")->partner().get(), MoverAt(second, "Rig/Body"));
    // The scene holds the two instances and nothing else, so building leaves no helper objects
    // behind.
    EXPECT_EQ(scene().objectCount(), 2 * level->objectCount());
}

class InstantiateTest : public ResourcesTest {};

TEST_F(InstantiateTest, PlacesTheRootUnderTheParentWithLocalValues) {
    GameObject* parent = Make("LevelParent");
    parent->transform().SetLocalPosition({10, 0, 0});
    GameObject* root = Resources::InstantiateFromJson(
        R"({"name": "L", "transform": {"position": [1, 2], "rotation": [0, 0, 30]}})", "Inline",
        &parent->transform());
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->transform().parent(), &parent->transform());
    EXPECT_EQ(root->transform().localPosition(), Vec3(1, 2, 0));
    // The parent's x of 10 is added to the local 1, giving 11. The template's position is local to
    // the parent and is not kept as a world position.
    EXPECT_EQ(root->transform().position(), Vec3(11, 2, 0));
    EXPECT_FLOAT_EQ(root->transform().localRotation(), 30.0f);
}

TEST_F(InstantiateTest, UnderAnInactiveParentNothingWakesUntilItActivates) {
    GameObject* parent = Make("Off", nullptr, false);
    GameObject* root = Resources::InstantiateFromJson(R"({"components": [{"type": "Mover"}]})",
                                                      "Sleepy", &parent->transform());
    ASSERT_NE(root, nullptr);
    // The root's own flag is on; only the parent holds it back.
    EXPECT_TRUE(root->activeSelf());
    EXPECT_TRUE(Journal().empty());
    parent->SetActive(true);
    // The whole journal is compared, so each hook runs exactly once and Awake comes before
    // OnEnable. The object takes its name from the path "Sleepy" because the JSON gives none.
    EXPECT_EQ(Journal(), (std::vector<std::string>{"Sleepy.Mover.Awake", "Sleepy.Mover.OnEnable"}));
}

TEST_F(InstantiateTest, InactiveRootIsReturnedAsleep) {
    GameObject* root = Resources::InstantiateFromJson(
        R"({"active": false, "components": [{"type": "Mover"}], "children": [{"components": [{"type": "Mover"}]}]})",
        "Off");
    // An inactive root is still a successful build, so the caller gets the pointer and can
    // activate it later. The child carries a Mover as well, to show that nothing below the root
    // wakes.
    ASSERT_NE(root, nullptr);
    EXPECT_FALSE(root->activeSelf());
    EXPECT_TRUE(Journal().empty());
}

// Failures only the build can find: the Load-time check passes, the build
// fails before anything wakes, and the half-built tree is gone.
struct BuildFailure {
    const char* label;
    const char* json;
    // Expected somewhere in the logged error. It starts with "Build", the path passed to
    // ParseTemplate, followed by the pointer to the failing value.
    const char* message;
};

// These depend on what the finished objects contain or on what a setter answers. Indexes count
// from 0, so two Movers allow 0 and 1, and 2 is the first one out of range. In the last case the
// first child is built before the second one fails, so there is something to undo.
const BuildFailure kBuildFailures[] = {
    {"reference to a missing component",
     R"({"components": [{"type": "Mover", "partner": {"ref": "Plain"}}],
         "children": [{"name": "Plain", "components": [{"type": "Marker"}]}]})",
     R"(Build: /components/0/partner: reference to "Plain": the object has no Mover component)"},
    {"component index past the end",
     R"({"components": [{"type": "Mover"}, {"type": "Mover", "friends": [{"ref": "", "index": 2}]}]})",
     R"(Build: /components/1/friends/0: reference to "": index 2 asks for more than the 2 Mover components there)"},
    {"custom setter refuses",
     R"({"children": [{"components": [{"type": "Mover"}]}, {"components": [{"type": "Marker", "checked": "bad"}]}]})",
     "Build: /children/1/components/0/checked: the check failed"},
};

class BuildFailureTest : public ResourcesTest,
                         public ::testing::WithParamInterface<BuildFailure> {};

TEST_P(BuildFailureTest, LeavesTheSceneAsItWasAndRunsNoHook) {
    std::string error;
    // Parsing has to succeed, or the case would be testing the earlier check instead of the build.
    std::shared_ptr<const engine::Template> t =
        Resources::ParseTemplate(GetParam().json, "Build", error);
    ASSERT_NE(t, nullptr) << error;

    GameObject* parent = Make("Parent");
    // Counted after the parent is made, so an equal count later means every object of the failed
    // build is gone.
    size_t before = scene().objectCount();
    EXPECT_EQ(Resources::Instantiate(*t, &parent->transform()), nullptr);
    EXPECT_TRUE(log.ContainsFragment(Level::Error, GetParam().message)) << GetParam().label;
    EXPECT_EQ(scene().objectCount(), before);
    // The parent must not keep a link to the destroyed root, which the object count alone would
    // not reveal.
    EXPECT_EQ(parent->transform().childCount(), 0);
    EXPECT_TRUE(Journal().empty());
    engine.Frame();  // releasing the destroyed tree's memory runs no hook either
    EXPECT_TRUE(Journal().empty());
}

INSTANTIATE_TEST_SUITE_P(Table, BuildFailureTest, ::testing::ValuesIn(kBuildFailures));

TEST_F(InstantiateTest, RefusesAParentFromAnotherScene) {
    // A second engine brings its own scene, so its object is a valid parent in every respect
    // except the scene it lives in.
    engine::Engine other;
    GameObject* foreign = other.scene().CreateObject("Foreign");
    std::string error;
    auto t = Resources::ParseTemplate("{}", "Inline", error);
    ASSERT_NE(t, nullptr);
    // This overload takes the target scene and returns the message through error, so the test
    // reads the string instead of the log.
    EXPECT_EQ(Resources::Instantiate(*t, scene(), &foreign->transform(), error), nullptr);
    EXPECT_NE(error.find("belongs to another scene"), std::string::npos) << error;
    // The refusal comes without leaving anything in the target scene; Foreign belongs to the other
    // one and is not counted here.
    EXPECT_EQ(scene().objectCount(), 0u);
}

}  // namespace
}  // namespace restest
