/*
 * Loads the verifier's settings from a JSON resource, checking every value it reads.
 * LoadVerifySettings copies the caller's settings and passes the copy's fields to the section
 * readers, which use Reader for single values. Each step returns false at the first bad value,
 * after Fail has written the message, and the && and || chains then stop, so that message is not
 * overwritten. A key that is left out counts as success and leaves its field alone. The copy
 * replaces the caller's settings only when every step has succeeded.
 */
#include "app/verify_settings.h"

#include <fmt/format.h>

#include <nlohmann/json.hpp>

#include "engine/resources/json_text.h"

namespace {

/// Reads values of one JSON object, naming the file and the pointer of
/// the first bad one.
class Reader {
public:
    // Keeps references to both strings, so they must outlive the Reader.
    Reader(const std::string& file, std::string& error) : file_(file), error_(error) {}

    bool Object(const nlohmann::json& doc, const std::string& at) {
        if (doc.is_object()) return true;
        return Fail(at, "must be an object");
    }
    // Both bounds are allowed. A missing key returns true with `out` untouched, so a caller that
    // needs the key must test for it separately.
    bool Number(const nlohmann::json& obj, const std::string& at, const char* key, float lo,
                float hi, float& out) {
        const auto it = obj.find(key);
        if (it == obj.end()) return true;
        // The double from the file is compared with float bounds widened to double. For
        // `sweepStep` this admits both ends as written: 0.01f lies just below 0.01 and 0.1f just
        // above 0.1.
        if (!it->is_number() || it->get<double>() < lo || it->get<double>() > hi)
            return Fail(at + "/" + key, fmt::format("expected a number from {} to {}, got {}", lo,
                                                    hi, engine::DescribeJson(*it)));
        out = it->get<float>();
        return true;
    }
    bool Integer(const nlohmann::json& obj, const std::string& at, const char* key, int lo, int hi,
                 int& out) {
        const auto it = obj.find(key);
        if (it == obj.end()) return true;
        // Tests the JSON type, not only the value, so 64.0 is refused where 64 is accepted.
        // Comparing as long long catches numbers too large for an int before they are narrowed.
        if (!it->is_number_integer() || it->get<long long>() < lo || it->get<long long>() > hi)
            return Fail(at + "/" + key, fmt::format("expected a whole number from {} to {}, got {}",
                                                    lo, hi, engine::DescribeJson(*it)));
        out = it->get<int>();
        return true;
    }
    // Takes only top-level keys, as the reported path is "/" plus the key. An empty array is valid
    // and leaves no levels; repeated numbers collapse in the set.
    bool Levels(const nlohmann::json& obj, const char* key, std::set<int>& out) {
        const auto it = obj.find(key);
        if (it == obj.end()) return true;
        if (!it->is_array())
            return Fail(std::string("/") + key, "must be an array of level numbers");
        // The file's list replaces the earlier one instead of adding to it. A bad element further
        // on leaves `out` half filled, which does no harm only because the caller works on a copy.
        out.clear();
        for (size_t i = 0; i < it->size(); ++i) {
            const nlohmann::json& v = (*it)[i];
            if (!v.is_number_integer() || v.get<long long>() < 1 || v.get<long long>() > 1'000'000)
                return Fail(fmt::format("/{}/{}", key, i),
                            "expected a level number, got " + engine::DescribeJson(v));
            out.insert(v.get<int>());
        }
        return true;
    }
    // Zero is refused and 1 is accepted. Unlike Levels, an empty array is an error, so a list that
    // is given holds at least one share.
    bool Shares(const nlohmann::json& obj, const std::string& at, const char* key,
                std::vector<float>& out) {
        const auto it = obj.find(key);
        if (it == obj.end()) return true;
        if (!it->is_array() || it->empty())
            return Fail(at + "/" + key, "must be an array of shares from 0 to 1");
        out.clear();
        for (size_t i = 0; i < it->size(); ++i) {
            const nlohmann::json& v = (*it)[i];
            if (!v.is_number() || v.get<double>() <= 0.0 || v.get<double>() > 1.0)
                return Fail(fmt::format("{}/{}/{}", at, key, i),
                            "expected a share above 0 and up to 1, got " + engine::DescribeJson(v));
            out.push_back(v.get<float>());
        }
        return true;
    }
    // Unlike a share, a time of 0 is valid here; the default holds start with it.
    bool Seconds(const nlohmann::json& obj, const std::string& at, const char* key,
                 std::vector<float>& out) {
        const auto it = obj.find(key);
        if (it == obj.end()) return true;
        if (!it->is_array() || it->empty())
            return Fail(at + "/" + key, "must be an array of seconds");
        out.clear();
        for (size_t i = 0; i < it->size(); ++i) {
            const nlohmann::json& v = (*it)[i];
            if (!v.is_number() || v.get<double>() < 0.0 || v.get<double>() > 60.0)
                return Fail(fmt::format("{}/{}/{}", at, key, i),
                            "expected seconds from 0 to 60, got " + engine::DescribeJson(v));
            out.push_back(v.get<float>());
        }
        return true;
    }
    /// Display shapes as [width, height] pairs.
    bool Displays(const nlohmann::json& obj, const std::string& at, const char* key,
                  std::vector<DisplayShape>& out) {
        const auto it = obj.find(key);
        if (it == obj.end()) return true;
        if (!it->is_array() || it->empty())
            return Fail(at + "/" + key, "must be an array of [width, height] pairs");
        out.clear();
        for (size_t i = 0; i < it->size(); ++i) {
            const nlohmann::json& v = (*it)[i];
            // The order matters: the array and size tests come before indexing, and the number
            // tests before get, which throws on a value of another type.
            const bool pair = v.is_array() && v.size() == 2 && v[0].is_number() &&
                              v[1].is_number() && v[0].get<double>() > 0.0 &&
                              v[1].get<double>() > 0.0;
            if (!pair)
                return Fail(fmt::format("{}/{}/{}", at, key, i),
                            "expected [width, height] above 0, got " + engine::DescribeJson(v));
            out.push_back({v[0].get<float>(), v[1].get<float>()});
        }
        return true;
    }
    // An empty array is accepted, so "skins": [] removes the default skins, while leaving the key
    // out keeps them.
    bool Paths(const nlohmann::json& obj, const char* key, std::vector<std::string>& out) {
        const auto it = obj.find(key);
        if (it == obj.end()) return true;
        if (!it->is_array())
            return Fail(std::string("/") + key, "must be an array of resource paths");
        out.clear();
        for (size_t i = 0; i < it->size(); ++i) {
            const nlohmann::json& v = (*it)[i];
            if (!v.is_string() || v.get<std::string>().empty())
                return Fail(fmt::format("/{}/{}", key, i),
                            "expected a resource path, got " + engine::DescribeJson(v));
            out.push_back(v.get<std::string>());
        }
        return true;
    }
    // Always returns false, so a check can report and leave in one statement. The message reads
    // file, pointer, reason, as in "FILE: /ranges/0: needs ...".
    bool Fail(const std::string& at, const std::string& what) {
        error_ = fmt::format("{}: {}: {}", file_, at, what);
        return false;
    }

private:
    const std::string& file_;
    std::string& error_;
};

bool ReadRules(Reader& r, const nlohmann::json& doc, PlaytestRules& rules) {
    const auto it = doc.find("playtest");
    if (it == doc.end()) return true;
    const std::string at = "/playtest";
    // Object must come first, since the other calls look up keys in the value. The first false
    // ends the chain, so the error names the first bad key in this order, not in the file's order.
    return r.Object(*it, at) &&
           r.Number(*it, at, "readingDelay", 1.0f, 60.0f, rules.readingDelay) &&
           r.Number(*it, at, "fingerSpeed", 0.5f, 100.0f, rules.fingerSpeed) &&
           r.Number(*it, at, "sweepSeconds", 10.0f, 600.0f, rules.sweepSeconds) &&
           r.Number(*it, at, "sweepStep", 0.01f, 0.1f, rules.sweepStep) &&
           r.Number(*it, at, "minWinShare", 0.0f, 1.0f, rules.minWinShare) &&
           r.Number(*it, at, "maxLosingStretch", 0.0f, 600.0f, rules.maxLosingStretch) &&
           r.Number(*it, at, "fanStepDegrees", 0.5f, 90.0f, rules.fanStepDegrees) &&
           r.Shares(*it, at, "fanInkShares", rules.fanInkShares) &&
           r.Displays(*it, at, "fanDisplays", rules.fanDisplays) &&
           r.Seconds(*it, at, "lazyHolds", rules.lazyHolds) &&
           r.Integer(*it, at, "routeSamples", 2, 4096, rules.routeSamples) &&
           r.Number(*it, at, "copyDistance", 0.0f, 100.0f, rules.copyDistance);
}

bool ReadBands(Reader& r, const nlohmann::json& doc, ScreenBands& bands) {
    const auto it = doc.find("screenBands");
    if (it == doc.end()) return true;
    const std::string at = "/screenBands";
    if (!r.Object(*it, at) || !r.Number(*it, at, "top", -100.0f, 100.0f, bands.top) ||
        !r.Number(*it, at, "bottom", -100.0f, 100.0f, bands.bottom))
        return false;
    // Compared only after both reads, because either value may come from the existing settings.
    // With the default top of 7.75, a file giving just "bottom": 8 fails here; equal values fail
    // too.
    if (bands.bottom >= bands.top)
        return r.Fail(at, fmt::format("\"bottom\" ({}) must lie below \"top\" ({})", bands.bottom,
                                      bands.top));
    return true;
}

bool ReadRanges(Reader& r, const nlohmann::json& doc, std::vector<RangeRule>& ranges) {
    const auto it = doc.find("ranges");
    if (it == doc.end()) return true;
    if (!it->is_array()) return r.Fail("/ranges", "must be an array of level ranges");
    ranges.clear();
    for (size_t i = 0; i < it->size(); ++i) {
        const nlohmann::json& v = (*it)[i];
        const std::string at = fmt::format("/ranges/{}", i);
        // A fresh rule for each element, so a share left out gets its default and not the previous
        // range's value.
        RangeRule rule;
        if (!r.Object(v, at)) return false;
        // Integer passes over a missing key, so without this test a range lacking "to" would
        // quietly keep the default of 1.
        if (!v.contains("from") || !v.contains("to"))
            return r.Fail(at, "needs \"from\" and \"to\"");
        // "from" has to be read before "to", because it serves as the lower bound there: from 10
        // to 5 is refused, while from 10 to 10 covers a single level. Ranges are not compared with
        // each other, so they may overlap.
        if (!r.Integer(v, at, "from", 1, 1'000'000, rule.from) ||
            !r.Integer(v, at, "to", rule.from, 1'000'000, rule.to) ||
            !r.Number(v, at, "maxPlacementShare", 0.0f, 1.0f, rule.maxPlacementShare) ||
            !r.Number(v, at, "minGoalLevelOrAboveShare", 0.0f, 1.0f,
                      rule.minGoalLevelOrAboveShare) ||
            !r.Number(v, at, "maxCopyShare", 0.0f, 1.0f, rule.maxCopyShare))
            return false;
        ranges.push_back(rule);
    }
    return true;
}

}  // namespace

// The g format drops trailing zeros, so 9.0 is printed as 9.
std::string DisplayShape::Name() const { return fmt::format("{:g}:{:g}", width, height); }

bool LoadVerifySettings(VerifySettings& settings, std::string& error) {
    nlohmann::json doc;
    std::string file;
    if (!engine::ReadJsonResource("Settings/verify", doc, file, error)) return false;
    Reader r(file, error);
    // This is the one top-level key the file must have. Levels would accept its absence, so it is
    // tested here, together with the document being an object at all, which the find calls below
    // rely on.
    if (!doc.is_object() || !doc.contains("straightLineExempt"))
        return r.Fail("/straightLineExempt", "must be an array of level numbers");
    // Starting from the caller's values keeps whatever the file omits, as well as fields that are
    // never read from it, such as `timeLimit` and `stopRequested`.
    VerifySettings read = settings;
    if (!r.Levels(doc, "straightLineExempt", read.straightLineExempt) ||
        !r.Levels(doc, "pendingRemake", read.pendingRemake) || !ReadRules(r, doc, read.rules) ||
        !ReadBands(r, doc, read.bands) || !r.Paths(doc, "skins", read.skins) ||
        !ReadRanges(r, doc, read.ranges))
        return false;
    // Only a file read whole changes anything.
    settings = std::move(read);
    return true;
}
