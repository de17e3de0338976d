// CrossAdsInfo: one promoted game of the cross-promotion panel, with the
// readers of its two outside forms.
//
// The remote value ("ad_inhouse") lists entries separated by ";", each with
// four fields separated by "-": id, video address, game address, game name.
// There is no escaping, so a hyphen inside an address splits it (the
// address read ends at the hyphen) and fields after the fourth are ignored.
// A piece with fewer than four fields, or whose id is not a decimal integer,
// ends the list there: the entries before it are kept, but the list counts
// as incomplete, so no total is stored and nothing is downloaded for it. A
// trailing ";" leaves an empty last piece and so makes the list incomplete.
//
// The stored form is one JSON object per entry, fields in the order id
// (number), videoUrl, gameUrl, gameName (strings).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct CrossAdsInfo {
    int id = 0;
    std::string videoUrl;
    std::string gameUrl;
    std::string gameName;

    bool operator==(const CrossAdsInfo&) const = default;

    /// What one remote value yields.
    struct ParsedList {
        /// The entries read, up to the first bad piece.
        std::vector<CrossAdsInfo> entries;
        /// False when a bad piece ended the list early.
        bool complete = false;
    };
    /// Reads a remote value; an empty value gives no entries, complete.
    static ParsedList ParseList(std::string_view value);
    /// Reads one piece ("3-VIDEO-STORE-Name"); none when it has fewer than
    /// four fields or its id is not a decimal integer.
    static std::optional<CrossAdsInfo> ParseEntry(std::string_view piece);

    /// The stored JSON text of this entry.
    std::string ToJson() const;
    /// Reads stored JSON text; none, with `error` saying why, when it is not
    /// an object or a field has the wrong type. Missing fields keep their
    /// defaults.
    static std::optional<CrossAdsInfo> FromJson(std::string_view text, std::string& error);
};
