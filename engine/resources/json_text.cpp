/*
 * Turns JSON text, files and resource paths into nlohmann values, and words the errors about them.
 * A resource path is checked and resolved to a file, the file is read under a size limit, and its
 * text is checked for nesting before nlohmann parses it; a step that fails ends the chain with
 * false and a message in `error`. Syntax errors are placed by line and column. Problems inside a
 * parsed value are placed by JSON pointer instead: NestError adds segments from the innermost
 * outwards, and LocatedError joins the result to the source and an outer pointer.
 */
#include "engine/resources/json_text.h"

#include <fmt/format.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <utility>
#include <vector>

#include "engine/resources/resource_paths.h"

namespace engine {
namespace {

struct TextPosition {
    size_t line = 1;
    size_t column = 1;
};

// 1-based line and column of the byte at `offset`.
TextPosition PositionOf(std::string_view text, size_t offset) {
    // The clamp lets an error at the end of the input point just past the last byte.
    offset = std::min(offset, text.size());
    TextPosition pos;
    size_t lineStart = 0;
    for (size_t i = 0; i < offset; ++i) {
        if (text[i] == '\n') {
            ++pos.line;
            lineStart = i + 1;
        }
    }
    pos.column = offset - lineStart + 1;
    return pos;
}

// Offset of the first bracket that opens level `limit + 1`, or npos.
size_t FindTooDeep(std::string_view text, int limit) {
    // Brackets inside strings do not count, hence the string tracking. With limit 2, "[[[" returns
    // offset 2.
    int depth = 0;
    bool inString = false;
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (inString) {
            // Skips the escaped byte, so that \" does not end the string.
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
            continue;
        }
        if (c == '"')
            inString = true;
        else if (c == '[' || c == '{') {
            if (++depth > limit) return i;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return std::string_view::npos;
}

// nlohmann's messages start "[json.exception.parse_error.101] parse error at
// line 1, column 2: "; we print our own position, so keep only the problem.
std::string ParseProblem(const char* what) {
    std::string_view w(what);
    // Searching from "column " passes over any earlier ": ", and the rest of the message stays
    // whole even if it holds more of them. A message without a position loses its text up to the
    // first ": ", or failing that its "[...] " prefix.
    size_t column = w.find("column ");
    size_t colon = w.find(": ", column == std::string_view::npos ? 0 : column);
    if (colon != std::string_view::npos) return std::string(w.substr(colon + 2));
    size_t bracket = w.find("] ");
    return std::string(bracket == std::string_view::npos ? w : w.substr(bracket + 2));
}

template <typename Json>
bool ParseJsonInto(std::string_view text, std::string_view source, Json& out, std::string& error) {
    // Runs on the raw text, so over-deep input is refused before any value is built.
    if (size_t deep = FindTooDeep(text, kMaxJsonDepth); deep != std::string_view::npos) {
        TextPosition pos = PositionOf(text, deep);
        error = fmt::format("{}: line {}, column {}: JSON nests deeper than {} levels", source,
                            pos.line, pos.column, kMaxJsonDepth);
        return false;
    }
    try {
        // `out` is assigned only once parsing has succeeded, so malformed text leaves it
        // unchanged.
        out = Json::parse(text.begin(), text.end());
        return true;
    } catch (const nlohmann::json::parse_error& e) {
        // `byte` counts the characters read, so the offending one is byte - 1.
        TextPosition pos = PositionOf(text, e.byte > 0 ? e.byte - 1 : 0);
        error = fmt::format("{}: line {}, column {}: malformed JSON: {}", source, pos.line,
                            pos.column, ParseProblem(e.what()));
    } catch (const nlohmann::json::exception& e) {
        error = fmt::format("{}: malformed JSON: {}", source, ParseProblem(e.what()));
    }
    return false;
}

}  // namespace

bool ParseJsonText(std::string_view text, std::string_view source, nlohmann::json& out,
                   std::string& error) {
    return ParseJsonInto(text, source, out, error);
}

// ordered_json keeps object keys in the order of the text, where plain json sorts them.
bool ParseJsonText(std::string_view text, std::string_view source, nlohmann::ordered_json& out,
                   std::string& error) {
    return ParseJsonInto(text, source, out, error);
}

bool ReadJsonFile(const std::filesystem::path& file, std::string_view label, nlohmann::json& out,
                  std::string& error) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        error = fmt::format("{}: cannot open {}", label, file.string());
        return false;
    }
    // Read one byte past the limit instead of asking for the size first, so
    // a device or pipe that never ends is refused like an oversized file.
    std::string text;
    constexpr size_t kChunk = 64 * 1024;
    while (in && text.size() <= kMaxJsonFileBytes) {
        const size_t before = text.size();
        text.resize(before + kChunk);
        in.read(text.data() + before, static_cast<std::streamsize>(kChunk));
        // Trims the chunk to what was really read. A short read also sets the stream's fail state,
        // which ends the loop.
        text.resize(before + static_cast<size_t>(in.gcount()));
    }
    if (text.size() > kMaxJsonFileBytes) {
        error =
            fmt::format("{}: file is larger than the limit of {} bytes", label, kMaxJsonFileBytes);
        return false;
    }
    // Reaching the end of the file sets eof and fail, which is normal here; only bad() means a
    // read error.
    if (in.bad()) {
        error = fmt::format("{}: cannot read {}", label, file.string());
        return false;
    }
    return ParseJsonText(text, label, out, error);
}

bool ReadJsonResource(std::string_view path, nlohmann::json& out, std::string& fileLabel,
                      std::string& error) {
    // Set before any check, so the caller has a label even when the call fails.
    fileLabel = std::string(path) + ".json";
    if (!ResourcePaths::IsSafe(path)) {
        error = fmt::format("\"{}\": {}", path, ResourcePaths::kUnsafeMessage);
        return false;
    }
    std::optional<std::filesystem::path> file = ResourcePaths::Resolve(path, ".json");
    if (!file) {
        std::string roots;
        for (const auto& root : ResourcePaths::Roots())
            roots += (roots.empty() ? "" : ", ") + root.string();
        error = fmt::format("{}: no such resource (searched: {})", fileLabel,
                            roots.empty() ? "no resource roots" : roots);
        return false;
    }
    return ReadJsonFile(*file, fileLabel, out, error);
}

std::string DescribeJson(const nlohmann::json& value) {
    // Counted in bytes of the string itself, before quotes and escapes are added. A cut string
    // gets its "..." after the closing quote.
    constexpr size_t kMaxShown = 40;
    switch (value.type()) {
        case nlohmann::json::value_t::object:
            return value.empty() ? "an empty object" : "an object";
        case nlohmann::json::value_t::array:
            return value.empty() ? "an empty array"
                                 : fmt::format("an array of {} value{}", value.size(),
                                               value.size() == 1 ? "" : "s");
        case nlohmann::json::value_t::string: {
            // Cutting may split a multi-byte character: shown as U+FFFD, never thrown.
            const auto& s = value.get_ref<const std::string&>();
            constexpr auto kReplace = nlohmann::json::error_handler_t::replace;
            if (s.size() <= kMaxShown) return value.dump(-1, ' ', false, kReplace);
            return nlohmann::json(s.substr(0, kMaxShown)).dump(-1, ' ', false, kReplace) + "...";
        }
        case nlohmann::json::value_t::discarded:
            return "nothing";
        default:
            // Null, booleans and numbers are short enough to show as they are.
            return value.dump();
    }
}

std::string ExpectedButGot(std::string_view what, const nlohmann::json& value) {
    return fmt::format("expected {}, got {}", what, DescribeJson(value));
}

// Escapes a key for use in a JSON pointer: "a/b~c" becomes "/a~1b~0c". Each character is mapped
// once, so the "~" of a new "~1" is not escaped again.
std::string PointerSegment(std::string_view key) {
    std::string out = "/";
    for (char c : key) {
        if (c == '~')
            out += "~0";
        else if (c == '/')
            out += "~1";
        else
            out += c;
    }
    return out;
}

std::string PointerSegment(size_t index) { return "/" + std::to_string(index); }

// Called at each level on the way out. "expected a number" with "/2" gives "/2: expected a
// number", and then with "/points" gives "/points/2: expected a number".
void NestError(std::string& error, std::string_view segment) {
    std::string nested(segment);
    // A leading '/' marks an error that already starts with a pointer, so a plain message must not
    // begin with one.
    if (error.empty() || error.front() != '/') nested += ": ";
    error = nested + error;
}

std::string LocatedError(std::string_view source, std::string_view pointer,
                         std::string_view error) {
    std::string fullPointer(pointer);
    // Moves the error's own pointer onto the outer one: pointer "/a" and error "/2: bad" print as
    // "<source>: /a/2: bad". An error with no ": " is taken as all pointer, with an empty message.
    if (!error.empty() && error.front() == '/') {
        size_t split = error.find(": ");
        fullPointer += error.substr(0, split);
        error = split == std::string_view::npos ? std::string_view{} : error.substr(split + 2);
    }
    if (fullPointer.empty()) return fmt::format("{}: {}", source, error);
    return fmt::format("{}: {}: {}", source, fullPointer, error);
}

bool JsonDeeperThan(const nlohmann::json& value, int limit) {
    // An explicit stack instead of recursion, so a deeply nested value cannot exhaust the call
    // stack. The root counts as level 1.
    std::vector<std::pair<const nlohmann::json*, int>> stack{{&value, 1}};
    while (!stack.empty()) {
        auto [node, depth] = stack.back();
        stack.pop_back();
        // Scalars add no level, as in FindTooDeep: with limit 2, [[1]] passes and [[[]]] is too
        // deep.
        if (!node->is_structured()) continue;
        if (depth > limit) return true;
        for (const auto& child : *node) stack.emplace_back(&child, depth + 1);
    }
    return false;
}

}  // namespace engine
