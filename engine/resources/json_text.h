// Reading JSON resources and wording errors about them. Every message about
// a resource names the file, the JSON pointer of the bad value and the
// problem: `Levels/Level_3.json: /children/2/components/0/speed: expected a
// number, got "fast"`.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace engine {

/// Deepest nesting of arrays and objects a JSON text may have. Deeper texts
/// are refused before parsing, so no reader recurses without bound.
inline constexpr int kMaxJsonDepth = 256;
/// Largest JSON resource file read, in bytes.
inline constexpr std::uintmax_t kMaxJsonFileBytes = 64u * 1024u * 1024u;

/// Parses `text` into `out`. On failure returns false and sets `error` to
/// "<source>: line L, column C: <problem>".
bool ParseJsonText(std::string_view text, std::string_view source, nlohmann::json& out,
                   std::string& error);
/// The same, keeping the order of object keys as written.
bool ParseJsonText(std::string_view text, std::string_view source, nlohmann::ordered_json& out,
                   std::string& error);

/// Reads the JSON file `file` into `out`, refusing files larger than
/// kMaxJsonFileBytes (endless devices and pipes included). `label` names
/// the file in messages.
bool ReadJsonFile(const std::filesystem::path& file, std::string_view label, nlohmann::json& out,
                  std::string& error);

/// Reads `<root>/<path>.json` (see ResourcePaths) into `out`. `fileLabel`
/// receives "<path>.json", the name used in messages. Fails with a message
/// for unsafe paths, missing or oversized files and malformed JSON.
bool ReadJsonResource(std::string_view path, nlohmann::json& out, std::string& fileLabel,
                      std::string& error);

/// Short description of a value for "expected X, got Y" messages: scalars as
/// written (long strings cut), containers by kind ("an array of 3 values").
std::string DescribeJson(const nlohmann::json& value);

/// "expected <what>, got <DescribeJson(value)>".
std::string ExpectedButGot(std::string_view what, const nlohmann::json& value);

/// One JSON pointer segment ("/name"), with '~' and '/' escaped.
std::string PointerSegment(std::string_view key);
std::string PointerSegment(size_t index);

/// Adds a pointer segment in front of an error raised inside an array
/// element or record field, so the caller can place it: "expected a number"
/// inside element 2 becomes "/2: expected a number".
void NestError(std::string& error, std::string_view segment);

/// Joins a source name, the JSON pointer of a value and an error about it.
/// A pointer prefix that `error` carries (see NestError) is moved into the
/// pointer part.
std::string LocatedError(std::string_view source, std::string_view pointer, std::string_view error);

/// True if `value` nests deeper than `limit` levels; walks without recursion.
bool JsonDeeperThan(const nlohmann::json& value, int limit);

}  // namespace engine
