// The registry describes each field with the type a template writes for
// it, so a tool can list and edit every field of a component.
#include <gtest/gtest.h>

#include "engine/resources/type_registry.h"
#include "tests/engine/resources/resource_test_types.h"

namespace restest {
namespace {

TEST(FieldTypes, EachFieldKindIsDescribedWithWhatItHolds) {
    auto& registry = engine::TypeRegistry::Instance();
    registry.Register<Mover>("Mover");
    registry.Register<Spinner>("Spinner");
    registry.Register<Marker>("Marker");
    struct Case {
        const char* type;
        const char* field;
        engine::FieldKind kind;
        const char* described;
    };
    const Case cases[] = {
        {"Mover", "speed", engine::FieldKind::Float, "float"},
        {"Mover", "count", engine::FieldKind::Int, "int"},
        {"Mover", "ratio", engine::FieldKind::Float, "float"},
        {"Mover", "visible", engine::FieldKind::Bool, "bool"},
        {"Mover", "label", engine::FieldKind::String, "string"},
        {"Mover", "offset", engine::FieldKind::Vector2, "vector2"},
        {"Mover", "anchor", engine::FieldKind::Vector3, "vector3"},
        {"Mover", "tint", engine::FieldKind::Color, "color"},
        {"Mover", "mode", engine::FieldKind::Enum, "enum (Idle, Spin, Boom)"},
        {"Mover", "waypoints", engine::FieldKind::List, "list of vector2"},
        {"Mover", "target", engine::FieldKind::ObjectReference, "reference to an object"},
        {"Mover", "partner", engine::FieldKind::ComponentReference, "reference to Mover"},
        {"Mover", "friends", engine::FieldKind::List, "list of reference to Mover"},
        {"Mover", "sprite", engine::FieldKind::AssetReference, "asset TestSprite"},
        {"Mover", "pieces", engine::FieldKind::List,
         "list of record {sprite: asset TestSprite, weight: int, offset: vector2}"},
        // Inherited fields keep their types; a setter that names none is custom.
        {"Spinner", "mode", engine::FieldKind::Enum, "enum (Idle, Spin, Boom)"},
        {"Spinner", "turns", engine::FieldKind::Int, "int"},
        {"Marker", "note", engine::FieldKind::String, "string"},
        {"Marker", "checked", engine::FieldKind::Custom, "custom"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.type) + "." + c.field);
        const engine::ComponentTypeInfo* info = registry.Find(c.type);
        ASSERT_NE(info, nullptr);
        const engine::FieldInfo* field = info->FindField(c.field);
        ASSERT_NE(field, nullptr);
        EXPECT_EQ(field->type.kind, c.kind);
        EXPECT_EQ(engine::DescribeFieldType(field->type), c.described);
    }
    // The enum's names are what a template may write, in table order.
    EXPECT_EQ(registry.Find("Mover")->FindField("mode")->type.enumNames,
              (std::vector<std::string>{"Idle", "Spin", "Boom"}));
}

}  // namespace
}  // namespace restest
