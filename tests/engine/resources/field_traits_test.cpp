// Value forms each field kind accepts, the registry, and the wording of
// JSON errors (positions, pointers).
#include <gtest/gtest.h>

#include <string>

#include "tests/engine/resources/resource_test_types.h"

namespace restest {
namespace {

using engine::FieldTraits;
using nlohmann::json;

// References are not used here; the context only has to exist.
class NoObjects final : public engine::LoadContext {
public:
    engine::GameObject* ObjectAt(const std::string&) override { return nullptr; }
    // Deferred work is dropped, so this context suits only kinds whose value is complete when
    // Parse returns. A reference that waits for a later step would never be filled in.
    void Defer(std::function<bool(std::string&)>) override {}
};

// Parses into a copy of start and returns it, so whatever the JSON leaves out keeps its starting
// value. A failed parse is recorded without stopping the test, and the value is returned all the
// same, so later checks still run.
template <typename F>
F ParseOk(const json& v, F start = F{}) {
    NoObjects ctx;
    std::string error;
    EXPECT_TRUE(FieldTraits<F>::Parse(v, start, ctx, error)) << v.dump() << ": " << error;
    return start;
}

TEST(FieldValueForms, Numbers) {
    EXPECT_EQ(ParseOk<int>(json(-7)), -7);
    EXPECT_EQ(ParseOk<int>(json(3.0)), 3);  // a whole float, as editors write it
    // The largest 32-bit unsigned value, which would not fit if the number passed through a signed
    // int.
    EXPECT_EQ(ParseOk<unsigned>(json(4294967295u)), 4294967295u);
    EXPECT_FLOAT_EQ(ParseOk<float>(json(2)), 2.0f);
    // A detour through float would give about 0.1000000015 and fail this comparison.
    EXPECT_DOUBLE_EQ(ParseOk<double>(json(0.1)), 0.1);
}

TEST(FieldValueForms, Vectors) {
    EXPECT_EQ(ParseOk<Vec2>(json::parse("[1.5, -2]")), Vec2(1.5f, -2));
    // Object members are matched by key, so y may come before x.
    EXPECT_EQ(ParseOk<Vec2>(json::parse(R"({"y": 4, "x": 3})")), Vec2(3, 4));
    EXPECT_EQ(ParseOk<Vec3>(json::parse("[1, 2, 3]")), Vec3(1, 2, 3));
    // Two values, or an object without z, keep the field's z.
    EXPECT_EQ(ParseOk<Vec3>(json::parse("[1, 2]"), Vec3(0, 0, 9)), Vec3(1, 2, 9));
    EXPECT_EQ(ParseOk<Vec3>(json::parse(R"({"x": 1, "y": 2})"), Vec3(0, 0, 9)), Vec3(1, 2, 9));
}

TEST(FieldValueForms, Colours) {
    struct Case {
        const char* json;
        Color expected;
    };
    // Three numbers or six hex digits give an opaque colour; a fourth number or pair sets alpha.
    // Hex pairs are divided by 255, so 33 becomes 51 / 255 = 0.2, and digits may be in either
    // case.
    const Case cases[] = {
        {"[0.5, 0.25, 1]", {0.5f, 0.25f, 1, 1}},
        {"[0, 0, 0, 0]", {0, 0, 0, 0}},
        {R"("#00FF00")", {0, 1, 0, 1}},
        {R"("#ff000000")", {1, 0, 0, 0}},
        {R"("#336699CC")", {0x33 / 255.0f, 0x66 / 255.0f, 0x99 / 255.0f, 0xCC / 255.0f}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ParseOk<Color>(json::parse(c.json)), c.expected) << c.json;
}

TEST(FieldValueForms, EnumsByNameOrNumber) {
    EXPECT_EQ(ParseOk<Mode>(json("Spin")), Mode::Spin);
    // The number is the enumerator's value, not its place in the name table, which has just three
    // names.
    EXPECT_EQ(ParseOk<Mode>(json(5)), Mode::Boom);
}

TEST(FieldValueForms, ListsReplaceTheDefault) {
    // The starting list 1, 2, 3 is gone rather than extended: the result has two elements, not
    // five.
    EXPECT_EQ(ParseOk<std::vector<int>>(json::parse("[4, 5]"), {1, 2, 3}),
              (std::vector<int>{4, 5}));
    // std::vector<bool> hands out proxy objects instead of bool references, so its elements cannot
    // be parsed in place like those of other vectors.
    EXPECT_EQ(ParseOk<std::vector<bool>>(json::parse("[true, false]")),
              (std::vector<bool>{true, false}));
    EXPECT_TRUE(ParseOk<std::vector<std::vector<int>>>(json::parse("[[1], []]"))[1].empty());
}

TEST(FieldValueForms, RecordsKeepDefaultsForOmittedFields) {
    Piece p = ParseOk<Piece>(json::parse(R"({"offset": [1, 2]})"));
    // The JSON omits weight, so 1 is the default that Piece starts with.
    EXPECT_EQ(p.weight, 1);
    EXPECT_EQ(p.offset, Vec2(1, 2));
}

TEST(FieldValueForms, NestedErrorsCarryTheirPointer) {
    NoObjects ctx;
    std::string error;
    std::vector<Piece> pieces;
    // The empty first record is valid, so the failure lies in record 1, field offset, element 1.
    // The pointer names each of those levels from the outside in.
    EXPECT_FALSE(FieldTraits<std::vector<Piece>>::Parse(
        json::parse(R"([{}, {"offset": [1, "x"]}])"), pieces, ctx, error));
    EXPECT_EQ(error, R"(/1/offset/1: expected a number, got "x")");
    // The nested error already starts with a slash, so the outer pointer joins it directly and the
    // result reads as one path.
    EXPECT_EQ(engine::LocatedError("F.json", "/components/0/pieces", error),
              R"(F.json: /components/0/pieces/1/offset/1: expected a number, got "x")");
}

TEST(JsonText, MalformedTextReportsLineAndColumn) {
    struct Case {
        const char* text;
        const char* position;
    };
    // Lines and columns count from 1, and the position is that of the character that cannot
    // follow. In the first text the closing brace is the ninth character. A carriage return with a
    // line feed counts as one line break.
    const Case cases[] = {
        {"{\"a\": 1,}", "line 1, column 9"},
        {"{\n  \"a\": [1, 2\n}", "line 3, column 1"},
        {"{\r\n\"a\": tru }", "line 2, column 9"},  // found at the space after "tru"
        {"{\"a\": 1} x", "line 1, column 10"},
    };
    for (const Case& c : cases) {
        json out;
        std::string error;
        EXPECT_FALSE(engine::ParseJsonText(c.text, "T.json", out, error));
        EXPECT_NE(error.find(std::string("T.json: ") + c.position + ": malformed JSON: "),
                  std::string::npos)
            << c.text << " -> " << error;
    }
}

TEST(JsonText, DescriptionsStayShort) {
    // Long strings are cut after 40 characters, with the dots outside the closing quote.
    EXPECT_EQ(engine::DescribeJson(json(std::string(100, 'a'))),
              "\"" + std::string(40, 'a') + "\"...");
    // Only the outer array is counted, so its three inner numbers do not matter.
    EXPECT_EQ(engine::DescribeJson(json::parse("[[1, 2, 3]]")), "an array of 1 value");
    EXPECT_EQ(engine::DescribeJson(json::parse(R"({"a": 1})")), "an object");
    // JSON Pointer writes ~ as ~0 and / as ~1. The tilde has to be escaped first, or the one in a
    // fresh ~1 would be escaped again.
    EXPECT_EQ(engine::PointerSegment("a/b~c"), "/a~1b~0c");
}

TEST(TypeRegistry, FindsTypesByNameAndByCppType) {
    // The registry is one shared instance, so each test registers the types itself and can run
    // alone or in any order. Repeating a registration is harmless, as the check on Mover below
    // shows.
    RegisterTestTypes();
    auto& registry = engine::TypeRegistry::Instance();
    const engine::ComponentTypeInfo* mover = registry.Find("Mover");
    ASSERT_NE(mover, nullptr);
    EXPECT_EQ(registry.Find(std::type_index(typeid(Mover))), mover);
    EXPECT_EQ(&registry.Register<Mover>("Mover"), mover);  // again: the same entry
    Spinner spinner;
    // Spinner inherits from Mover, yet the lookup gives its own name rather than its base's.
    EXPECT_EQ(engine::TypeRegistry::NameOf(spinner), "Spinner");
    EXPECT_EQ(engine::RegisteredTypeName(typeid(Marker)), "Marker");
    // TestSprite comes back under its qualified C++ name, unlike Marker, which has a short
    // registered one.
    EXPECT_EQ(engine::RegisteredTypeName(typeid(TestSprite)), "restest::TestSprite");
}

TEST(TypeRegistry, SameNameForAnotherTypeKeepsTheFirstAndWarns) {
    RegisterTestTypes();
    engine::log::Capture log;
    // The returned entry is the one that already holds the name, so it describes Mover although
    // Marker was asked for. Callers cannot assume the entry matches their type argument.
    auto& entry = engine::TypeRegistry::Instance().Register<Marker>("Mover");
    EXPECT_EQ(entry.type(), std::type_index(typeid(Mover)));
    EXPECT_TRUE(
        log.ContainsFragment(engine::log::Level::Warning, "\"Mover\" is already registered"));
}

TEST(TypeRegistry, InheritedFieldsComeFirst) {
    RegisterTestTypes();
    const auto* spinner = engine::TypeRegistry::Instance().Find("Spinner");
    ASSERT_NE(spinner, nullptr);
    EXPECT_EQ(spinner->fields().front().name, "speed");
    EXPECT_EQ(spinner->fields().back().name, "turns");
    // Spinner adds one field, turns, after those of Mover, so the inherited ones keep their order
    // at the front.
    EXPECT_EQ(spinner->fields().size(),
              engine::TypeRegistry::Instance().Find("Mover")->fields().size() + 1);
}

}  // namespace
}  // namespace restest
