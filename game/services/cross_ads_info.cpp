/*
 * Turns the remote list and the stored JSON into CrossAdsInfo entries, and entries back into JSON.
 * ParseList cuts the value into pieces and ParseEntry cuts each piece into fields, stopping at the
 * first bad one. FromJson checks types and ranges before it converts, so malformed stored text
 * gives an error message instead of an exception.
 */
#include "game/services/cross_ads_info.h"

#include <charconv>
#include <cstdint>
#include <limits>
#include <nlohmann/json.hpp>

namespace {

/// Splits at every `separator`; "a;;b;" gives "a", "", "b", "".
std::vector<std::string_view> Split(std::string_view text, char separator) {
    // The pieces are views into `text`, which must outlive them.
    std::vector<std::string_view> pieces;
    size_t begin = 0;
    while (true) {
        const size_t end = text.find(separator, begin);
        // The rest after the last separator is always a piece, so an empty text gives one empty
        // piece and the result is never empty.
        if (end == std::string_view::npos) {
            pieces.push_back(text.substr(begin));
            return pieces;
        }
        pieces.push_back(text.substr(begin, end - begin));
        begin = end + 1;
    }
}

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

/// A decimal integer with optional surrounding blanks and a leading "+"
/// (a "-" cannot reach here: it separates the fields).
std::optional<int> ParseId(std::string_view text) {
    while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    // A digit must come first, so "+" and "++3" fail while " +3 " gives 3.
    if (text.empty() || text.front() < '0' || text.front() > '9') return std::nullopt;
    int id = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), id);
    // Rejects trailing characters, as in "3x", and numbers too large for int, such as 2147483648.
    if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return id;
}

}  // namespace

std::optional<CrossAdsInfo> CrossAdsInfo::ParseEntry(std::string_view piece) {
    const std::vector<std::string_view> fields = Split(piece, '-');
    // "3-VIDEO-STORE-My-Game" splits into five fields and passes; its name is read as "My".
    if (fields.size() < 4) return std::nullopt;
    const std::optional<int> id = ParseId(fields[0]);
    if (!id) return std::nullopt;
    // The fields are copied into strings because the views die with the remote value.
    return CrossAdsInfo{*id, std::string(fields[1]), std::string(fields[2]),
                        std::string(fields[3])};
}

CrossAdsInfo::ParsedList CrossAdsInfo::ParseList(std::string_view value) {
    ParsedList list;
    // Without this case Split would give one empty piece, and an empty value would count as
    // incomplete.
    if (value.empty()) {
        list.complete = true;
        return list;
    }
    for (std::string_view piece : Split(value, ';')) {
        std::optional<CrossAdsInfo> entry = ParseEntry(piece);
        // `complete` is still false here. "1-a-b-c;x;2-d-e-f" returns entry 1 alone.
        if (!entry) return list;
        list.entries.push_back(std::move(*entry));
    }
    list.complete = true;
    return list;
}

std::string CrossAdsInfo::ToJson() const {
    // ordered_json keeps the order of insertion; the plain json type would sort the keys.
    nlohmann::ordered_json json;
    json["id"] = id;
    json["videoUrl"] = videoUrl;
    json["gameUrl"] = gameUrl;
    json["gameName"] = gameName;
    // Stored text comes from the network: bytes that are not UTF-8 are
    // replaced rather than thrown on.
    return json.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::optional<CrossAdsInfo> CrossAdsInfo::FromJson(std::string_view text, std::string& error) {
    // The last argument turns exceptions off, so bad text comes back as a discarded value.
    const nlohmann::json json = nlohmann::json::parse(text, nullptr, false);
    if (json.is_discarded()) {
        error = "not JSON";
        return std::nullopt;
    }
    if (!json.is_object()) {
        error = "not a JSON object";
        return std::nullopt;
    }
    CrossAdsInfo entry;
    if (auto it = json.find("id"); it != json.end()) {
        // The parser stores non-negative integers as unsigned and negative ones as signed, so each
        // kind is compared in its own type. 2147483647 passes, 2147483648 does not, and 3.0 fails
        // as a floating-point number.
        const bool fits = it->is_number_unsigned()
                              ? it->get<uint64_t>() <= uint64_t{std::numeric_limits<int>::max()}
                              : it->is_number_integer() &&
                                    it->get<int64_t>() >= std::numeric_limits<int>::min() &&
                                    it->get<int64_t>() <= std::numeric_limits<int>::max();
        if (!fits) {
            error = "\"id\" is not an integer";
            return std::nullopt;
        }
        entry.id = static_cast<int>(it->get<int64_t>());
    }
    for (auto [name, field] :
         {std::pair{"videoUrl", &entry.videoUrl}, std::pair{"gameUrl", &entry.gameUrl},
          std::pair{"gameName", &entry.gameName}}) {
        auto it = json.find(name);
        // A null counts as a missing field and leaves the string empty.
        if (it == json.end() || it->is_null()) continue;
        if (!it->is_string()) {
            error = std::string("\"") + name + "\" is not a string";
            return std::nullopt;
        }
        *field = it->get<std::string>();
    }
    return entry;
}
