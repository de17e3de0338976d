/*
 * Turns the description of a field's type into text for people. DescribeFieldType handles the
 * kinds that carry extra data, calling itself for list elements and record fields, and leaves
 * plain kinds to FieldKindName. ShortTypeName works apart from them, on C++ type information;
 * FieldTypeOf stores its result as the target that DescribeFieldType later prints.
 */
#include "engine/resources/field_type.h"

#include <cxxabi.h>

#include <cstdlib>

namespace engine {

const char* FieldKindName(FieldKind kind) {
    switch (kind) {
        case FieldKind::Bool:
            return "bool";
        case FieldKind::Int:
            return "int";
        case FieldKind::Float:
            return "float";
        case FieldKind::String:
            return "string";
        case FieldKind::Vector2:
            return "vector2";
        case FieldKind::Vector3:
            return "vector3";
        case FieldKind::Color:
            return "color";
        case FieldKind::Enum:
            return "enum";
        case FieldKind::AssetReference:
            return "asset";
        case FieldKind::ObjectReference:
            return "object";
        case FieldKind::ComponentReference:
            return "component";
        case FieldKind::List:
            return "list";
        case FieldKind::Record:
            return "record";
        case FieldKind::Custom:
            return "custom";
    }
    // Reached only by a value outside the enumerators, such as one made by a cast; the function
    // must still return a string.
    return "custom";
}

std::string DescribeFieldType(const FieldType& type) {
    switch (type.kind) {
        case FieldKind::Enum: {
            std::string names;
            for (const std::string& n : type.enumNames) names += (names.empty() ? "" : ", ") + n;
            return "enum (" + names + ")";
        }
        case FieldKind::AssetReference:
            return "asset " + type.target;
        case FieldKind::ObjectReference:
            return "reference to an object";
        case FieldKind::ComponentReference:
            return "reference to " + type.target;
        case FieldKind::List:
            // A list whose element was never set reads "list of custom" instead of dereferencing
            // null.
            return "list of " + (type.element ? DescribeFieldType(*type.element) : "custom");
        case FieldKind::Record: {
            std::string fields;
            for (const auto& [name, t] : type.fields)
                fields += (fields.empty() ? "" : ", ") + name + ": " + DescribeFieldType(t);
            return "record {" + fields + "}";
        }
        default:
            return FieldKindName(type.kind);
    }
}

std::string ShortTypeName(const std::type_info& type) {
    int status = 0;
    char* demangled = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    // A failed demangling gives a nonzero status, and the raw mangled name is used instead.
    std::string name = status == 0 && demangled ? demangled : type.name();
    // The demangler allocates with malloc, so the buffer is freed here, after name has copied it;
    // free accepts null.
    std::free(demangled);
    if (const size_t colon = name.rfind("::"); colon != std::string::npos)
        name = name.substr(colon + 2);
    return name;
}

}  // namespace engine
