// What kind of value a reflected field holds, so a tool (the level editor's
// inspector) can list every field a template may set with its type and
// offer the right control for it. FieldTypeOf<F>() (record_type.h) derives
// it from the member's C++ type; a custom setter names the type it reads.
#pragma once

#include <memory>
#include <string>
#include <typeinfo>
#include <utility>
#include <vector>

namespace engine {

enum class FieldKind {
    Bool,
    Int,
    Float,
    String,
    Vector2,
    Vector3,
    Color,
    Enum,
    /// A resource path of a shared asset (a sprite, a clip, a skeleton...).
    AssetReference,
    /// {"ref": "Path/To/Object"}.
    ObjectReference,
    /// {"ref": "Path", "index": n}: the n-th component of a type on an object.
    ComponentReference,
    /// A JSON array of `element`.
    List,
    /// A JSON object of named fields.
    Record,
    /// Read by code of its own; the registry knows nothing of its shape.
    Custom,
};

/// "bool", "int", ..., "custom".
const char* FieldKindName(FieldKind kind);

struct NamedFieldType;

struct FieldType {
    FieldKind kind = FieldKind::Custom;
    /// Enum: the names a template may write.
    std::vector<std::string> enumNames;
    /// AssetReference: the asset type ("Sprite"); ComponentReference: the
    /// component type (its registered name when it has one).
    std::string target;
    /// List: the type of each element.
    std::shared_ptr<const FieldType> element;
    /// Record: its fields in declaration order.
    std::vector<NamedFieldType> fields;
};

/// A record's field: its name and type (a struct rather than a std::pair,
/// which may not hold the still incomplete FieldType).
struct NamedFieldType {
    std::string first;
    FieldType second;
};

/// One line for people: "float", "enum (Normal, Boom)", "list of vector2",
/// "asset Sprite", "reference to Trap", "record {sprite: asset Sprite, weight: int}".
std::string DescribeFieldType(const FieldType& type);

/// The C++ name of `type` without namespaces ("engine::Sprite" -> "Sprite").
std::string ShortTypeName(const std::type_info& type);

}  // namespace engine
