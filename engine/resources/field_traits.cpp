/*
 * Converts JSON values from templates into typed fields and words the message when a value does
 * not fit. Each FieldTraits Parse tests the JSON kind, converts, mostly through the shared number
 * helpers, and writes its output only on success. Failures inside an array or object pass through
 * NestError with the element's pointer segment, so the message can tell where the bad value sits.
 * ParseRefTarget differs: it fills its target step by step and leaves the last word on the path to
 * the LoadContext.
 */
#include "engine/resources/field_traits.h"

#include <fmt/format.h>

#include <cfloat>
#include <cmath>
#include <limits>

namespace engine {
namespace {

using nlohmann::json;

// A JSON number that holds a whole value (3 or 3.0), as a long double so
// both int64 and uint64 ranges fit.
bool WholeNumber(const json& v, long double& out) {
    // is_number_integer() is true for unsigned values as well, so they are kept out of this
    // branch: 2^63 or more would not fit int64_t. A huge float such as 1e300 counts as whole here,
    // and the callers' range checks refuse it.
    if (v.is_number_integer() && !v.is_number_unsigned())
        out = static_cast<long double>(v.get<int64_t>());
    else if (v.is_number_unsigned())
        out = static_cast<long double>(v.get<uint64_t>());
    else if (v.is_number_float() && std::floor(v.get<double>()) == v.get<double>())
        out = v.get<double>();
    else
        return false;
    return true;
}

// A JSON number as a float; numbers beyond float range are refused rather
// than turned into infinity.
bool ToFloat(const json& v, float& out, std::string& error) {
    // Read as a double so the range can be tested before narrowing: 1e39 is refused, while 1e-50
    // passes and becomes 0.
    const double d = v.get<double>();
    if (std::fabs(d) > FLT_MAX) {
        error = fmt::format("number {} is out of range", v.dump());
        return false;
    }
    out = static_cast<float>(d);
    return true;
}

// Reads up to `count` numbers of an array into `out`; the array must hold
// between `minCount` and `count` of them.
bool ParseNumberArray(const json& v, size_t minCount, size_t count, float* out, std::string& error,
                      std::string_view expected) {
    // Slots beyond the array's length keep what the caller put there: [1, 2] with room for three
    // leaves out[2] alone. Slots before a bad element are already overwritten on failure, so
    // callers pass a local array and copy it only on success.
    if (v.size() < minCount || v.size() > count) {
        error = ExpectedButGot(expected, v);
        return false;
    }
    for (size_t i = 0; i < v.size(); ++i) {
        if (!v[i].is_number()) {
            error = ExpectedButGot("a number", v[i]);
            NestError(error, PointerSegment(i));
            return false;
        }
        if (!ToFloat(v[i], out[i], error)) {
            NestError(error, PointerSegment(i));
            return false;
        }
    }
    return true;
}

// Reads {"x": .., "y": .., "z": ..}: the first `requiredCount` keys must be
// present; values go to `out` in key order, absent optional ones stay.
bool ParseNumberObject(const json& v, std::initializer_list<const char*> keys, size_t requiredCount,
                       float* out, std::string& error, std::string_view expected) {
    // Unknown keys are refused before anything is read, so a misspelt optional key, such as "Z"
    // for "z", gives an error instead of being silently dropped.
    for (const auto& [key, value] : v.items()) {
        bool known = false;
        for (const char* k : keys) known = known || key == k;
        if (!known) {
            error = fmt::format("unknown key \"{}\"; {}", key, ExpectedButGot(expected, v));
            return false;
        }
    }
    // Counts positions in `keys`, not keys found: it advances past an absent key too, so each
    // value lands in its own slot.
    size_t i = 0;
    for (const char* key : keys) {
        auto it = v.find(key);
        if (it == v.end()) {
            if (i < requiredCount) {
                error = fmt::format("missing \"{}\"; {}", key, ExpectedButGot(expected, v));
                return false;
            }
        } else if (!it->is_number()) {
            error = ExpectedButGot("a number", *it);
            NestError(error, PointerSegment(key));
            return false;
        } else if (!ToFloat(*it, out[i], error)) {
            NestError(error, PointerSegment(key));
            return false;
        }
        ++i;
    }
    return true;
}

// Accepts both letter cases; -1 marks a character that is not a hex digit.
int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Length is tested before s[0] is read, so an empty string is refused without being indexed. `out`
// is written only once all digits have passed.
bool ParseHexColor(std::string_view s, Color& out) {
    if ((s.size() != 7 && s.size() != 9) || s[0] != '#') return false;
    float channels[4] = {1, 1, 1, 1};
    // Runs three times for 7 characters and four for 9, so without an alpha pair the preset 1
    // stands. "#FF8000" gives 1, 128/255 (about 0.502), 0 and alpha 1.
    for (size_t c = 0; c * 2 + 1 < s.size(); ++c) {
        int hi = HexDigit(s[1 + c * 2]), lo = HexDigit(s[2 + c * 2]);
        if (hi < 0 || lo < 0) return false;
        channels[c] = static_cast<float>(hi * 16 + lo) / 255.0f;
    }
    out = {channels[0], channels[1], channels[2], channels[3]};
    return true;
}

// These texts are quoted in error messages, so change them together with what the parsers accept.
constexpr std::string_view kVec2Shape = "[x, y] or {\"x\": .., \"y\": ..}";
constexpr std::string_view kVec3Shape = "[x, y], [x, y, z] or {\"x\": .., \"y\": .., \"z\": ..}";
constexpr std::string_view kColorShape =
    "[r, g, b] or [r, g, b, a] with channels 0..1, or \"#RRGGBB\" or \"#RRGGBBAA\"";

}  // namespace

// An empty result means no problem. The limit itself is allowed, and NaN is reported because its
// comparison is false.
std::string GeometryProblem(float value) {
    if (std::fabs(value) <= kMaxGeometry) return {};
    return fmt::format("{} is beyond the geometry limit of +-{}", value, kMaxGeometry);
}

// Names only the first axis that fails: a bad x hides a bad y.
std::string GeometryProblem(Vec2 value) {
    std::string problem = GeometryProblem(value.x);
    return problem.empty() ? GeometryProblem(value.y) : problem;
}

std::string GeometryProblem(Vec3 value) {
    std::string problem = GeometryProblem(value.xy());
    return problem.empty() ? GeometryProblem(value.z) : problem;
}

// Stops at the first bad point and nests its index into the message; an empty list has no problem.
std::string GeometryProblem(const std::vector<Vec2>& points) {
    for (size_t i = 0; i < points.size(); ++i) {
        std::string problem = GeometryProblem(points[i]);
        if (!problem.empty()) {
            NestError(problem, PointerSegment(i));
            return problem;
        }
    }
    return {};
}

// This body accepts every path and leaves the error untouched.
bool LoadContext::CheckObjectPath(const std::string&, std::string&) { return true; }

bool FieldTraits<int>::Parse(const json& v, int& out, LoadContext&, std::string& error) {
    long double n;
    if (!WholeNumber(v, n)) {
        error = ExpectedButGot("an integer", v);
        return false;
    }
    // Tested before the cast, because converting an out-of-range floating value to int is
    // undefined behaviour. 3.0 gets this far and is stored as 3; 3.5 was refused above.
    if (n < std::numeric_limits<int>::min() || n > std::numeric_limits<int>::max()) {
        error = fmt::format("integer {} is out of range", v.dump());
        return false;
    }
    out = static_cast<int>(n);
    return true;
}

bool FieldTraits<unsigned>::Parse(const json& v, unsigned& out, LoadContext&, std::string& error) {
    long double n;
    // A negative number gets the wrong-kind message here; the range message below is for values
    // that are too large.
    if (!WholeNumber(v, n) || n < 0) {
        error = ExpectedButGot("a non-negative integer", v);
        return false;
    }
    if (n > std::numeric_limits<unsigned>::max()) {
        error = fmt::format("integer {} is out of range", v.dump());
        return false;
    }
    out = static_cast<unsigned>(n);
    return true;
}

bool FieldTraits<float>::Parse(const json& v, float& out, LoadContext&, std::string& error) {
    if (!v.is_number()) {
        error = ExpectedButGot("a number", v);
        return false;
    }
    return ToFloat(v, out, error);
}

bool FieldTraits<double>::Parse(const json& v, double& out, LoadContext&, std::string& error) {
    if (!v.is_number()) {
        error = ExpectedButGot("a number", v);
        return false;
    }
    // No range test as for float, but an integer above 2^53 may be rounded.
    out = v.get<double>();
    return true;
}

// The numbers 0 and 1 are refused, not read as false and true.
bool FieldTraits<bool>::Parse(const json& v, bool& out, LoadContext&, std::string& error) {
    if (!v.is_boolean()) {
        error = ExpectedButGot("true or false", v);
        return false;
    }
    out = v.get<bool>();
    return true;
}

bool FieldTraits<std::string>::Parse(const json& v, std::string& out, LoadContext&,
                                     std::string& error) {
    if (!v.is_string()) {
        error = ExpectedButGot("a string", v);
        return false;
    }
    out = v.get<std::string>();
    return true;
}

bool FieldTraits<Vec2>::Parse(const json& v, Vec2& out, LoadContext&, std::string& error) {
    // Parsing goes into a copy, so a bad y does not leave `out` with a new x and an old y.
    float xy[2] = {out.x, out.y};
    bool ok = false;
    if (v.is_array())
        ok = ParseNumberArray(v, 2, 2, xy, error, kVec2Shape);
    else if (v.is_object())
        ok = ParseNumberObject(v, {"x", "y"}, 2, xy, error, kVec2Shape);
    else
        error = ExpectedButGot(kVec2Shape, v);
    if (ok) out = {xy[0], xy[1]};
    return ok;
}

bool FieldTraits<Vec3>::Parse(const json& v, Vec3& out, LoadContext&, std::string& error) {
    // Starting from the current value makes z optional: [1, 2], or an object without "z", keeps
    // the z that `out` already had.
    float xyz[3] = {out.x, out.y, out.z};
    bool ok = false;
    if (v.is_array())
        ok = ParseNumberArray(v, 2, 3, xyz, error, kVec3Shape);
    else if (v.is_object())
        ok = ParseNumberObject(v, {"x", "y", "z"}, 2, xyz, error, kVec3Shape);
    else
        error = ExpectedButGot(kVec3Shape, v);
    if (ok) out = {xyz[0], xyz[1], xyz[2]};
    return ok;
}

bool FieldTraits<Color>::Parse(const json& v, Color& out, LoadContext&, std::string& error) {
    if (v.is_string()) {
        // ParseHexColor gives no reason of its own, so a wrong length and a bad digit both get the
        // general shape message.
        if (ParseHexColor(v.get_ref<const std::string&>(), out)) return true;
        error = ExpectedButGot(kColorShape, v);
        return false;
    }
    if (!v.is_array()) {
        error = ExpectedButGot(kColorShape, v);
        return false;
    }
    // A missing alpha becomes 1, not the alpha `out` had before, unlike the z of a Vec3.
    float rgba[4] = {1, 1, 1, 1};
    if (!ParseNumberArray(v, 3, 4, rgba, error, kColorShape)) return false;
    // Loops over the channels given, not all four, because the message reads v[i], which does not
    // exist for an omitted alpha. A value such as 1.2 is refused, not clamped.
    for (size_t i = 0; i < v.size(); ++i) {
        if (rgba[i] < 0.0f || rgba[i] > 1.0f) {
            error = fmt::format("colour channel {} is outside 0..1", v[i].dump());
            NestError(error, PointerSegment(i));
            return false;
        }
    }
    out = {rgba[0], rgba[1], rgba[2], rgba[3]};
    return true;
}

namespace detail {

// Reads the reference without looking the object up. isNull is set only for null, and index only
// when the key is present; otherwise both keep what the caller's RefTarget held, so pass a fresh
// one. After a false return the path may already be filled in.
bool ParseRefTarget(const json& v, bool allowIndex, RefTarget& out, LoadContext& ctx,
                    std::string& error) {
    std::string_view shape = allowIndex ? "{\"ref\": \"Path/To/Object\", \"index\": n?} or null"
                                        : "{\"ref\": \"Path/To/Object\"} or null";
    if (v.is_null()) {
        out.isNull = true;
        return true;
    }
    if (!v.is_object()) {
        error = ExpectedButGot(shape, v);
        return false;
    }
    for (const auto& [key, value] : v.items()) {
        // Where no index is allowed, "index" counts as an unknown key, so the index block below is
        // never entered with one.
        if (key != "ref" && !(allowIndex && key == "index")) {
            error = fmt::format("unknown key \"{}\" in a reference; expected {}", key, shape);
            return false;
        }
    }
    auto ref = v.find("ref");
    if (ref == v.end() || !ref->is_string()) {
        error = ExpectedButGot(shape, v);
        return false;
    }
    out.path = ref->get<std::string>();
    if (auto index = v.find("index"); index != v.end()) {
        // The second test admits non-negative values stored as signed integers. A float such as
        // 2.0 is refused, though an int field would take it.
        if (!index->is_number_unsigned() &&
            !(index->is_number_integer() && index->get<int64_t>() >= 0)) {
            error = ExpectedButGot("a non-negative integer", *index);
            NestError(error, "/index");
            return false;
        }
        out.index = index->get<size_t>();
    }
    return ctx.CheckObjectPath(out.path, error);
}

std::string NoObjectError(const std::string& path) {
    return fmt::format("reference to \"{}\": no such object in this template", path);
}

// `found` picks the wording: at 0 the component is missing altogether; above 0 the index is out of
// reach, and the plural "s" is dropped for exactly one.
std::string NoComponentError(const RefTarget& target, const std::string& typeName, size_t found) {
    if (found == 0)
        return fmt::format("reference to \"{}\": the object has no {} component", target.path,
                           typeName);
    return fmt::format(
        "reference to \"{}\": index {} asks for more than the {} {} component{} there", target.path,
        target.index, found, typeName, found == 1 ? "" : "s");
}

std::string EnumError(const std::vector<const char*>& names, const json& v) {
    std::string list;
    // The comma is skipped while the list is empty, so names Linear and Point give: one of
    // "Linear", "Point" (or its number).
    for (const char* name : names) list += fmt::format("{}\"{}\"", list.empty() ? "" : ", ", name);
    return ExpectedButGot(fmt::format("one of {} (or its number)", list), v);
}

}  // namespace detail
}  // namespace engine
