// The readers of the cross-promotion list: the remote value with its
// quirks (no escaping, a bad piece ends the list) and the stored JSON form.
#include "game/services/cross_ads_info.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace {

// One value of the list with the outcome expected from it. `entries` holds what was read before
// any bad piece, so it can be non-empty while `complete` is false.
struct ListCase {
    const char* what;
    std::string value;
    std::vector<CrossAdsInfo> entries;
    bool complete;
};

// GoogleTest finds this overload by argument-dependent lookup and prints the label instead of the
// bytes of the struct.
void PrintTo(const ListCase& c, std::ostream* os) { *os << c.what; }

class CrossAdsListTest : public ::testing::TestWithParam<ListCase> {};

TEST_P(CrossAdsListTest, ReadsTheEntriesUpToTheFirstBadPiece) {
    const CrossAdsInfo::ParsedList list = CrossAdsInfo::ParseList(GetParam().value);
    EXPECT_EQ(list.entries, GetParam().entries);
    EXPECT_EQ(list.complete, GetParam().complete);
}

INSTANTIATE_TEST_SUITE_P(
    Values, CrossAdsListTest,
    ::testing::Values(
        ListCase{"two entries",
                 "1-A-B-First;2-C-D-Second",
                 {{1, "A", "B", "First"}, {2, "C", "D", "Second"}},
                 true},
        ListCase{"empty", "", {}, true},
        ListCase{"hyphen in the video address",
                 "3-http://v.example/my-clip.mp4-https://s.example-Name",
                 {{3, "http://v.example/my", "clip.mp4", "https://s.example"}},
                 true},
        ListCase{"fields after the fourth", "4-A-B-C-D-E", {{4, "A", "B", "C"}}, true},
        ListCase{"empty fields", "5---", {{5, "", "", ""}}, true},
        ListCase{"trailing separator", "1-A-B-First;", {{1, "A", "B", "First"}}, false},
        ListCase{"too few fields", "1-A-B-First;2-C-D", {{1, "A", "B", "First"}}, false},
        ListCase{"id not a number", "x-A-B-C;2-C-D-E", {}, false},
        ListCase{"id with a fraction", "1.5-A-B-C", {}, false},
        ListCase{"id past the int range", "99999999999-A-B-C", {}, false},
        ListCase{"negative id splits at its sign", "-1-A-B-C", {}, false},
        ListCase{"bad piece in the middle", "1-A-B-C;junk;2-C-D-E", {{1, "A", "B", "C"}}, false},
        ListCase{"blanks and plus around the id", " +7 -A-B-C", {{7, "A", "B", "C"}}, true}),
    [](const auto& info) {
        // GoogleTest accepts only letters, digits and underscores here, so "id not a number"
        // becomes "id_not_a_number". Two labels that differ only in punctuation would collide, and
        // names must be unique within the suite.
        std::string name = info.param.what;
        for (char& c : name)
            if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
        return name;
    });

TEST(CrossAdsInfoJson, IsStoredWithItsFieldsInOrderAndReadBack) {
    // The name holds quotes, a semicolon and a hyphen, so it checks both the JSON escaping and
    // that the separators of the list form mean nothing here.
    const CrossAdsInfo entry{12, "http://v.example/a.mp4", "https://s.example/a",
                             "It's \"Q\"; a-b"};
    EXPECT_EQ(entry.ToJson(),
              R"({"id":12,"videoUrl":"http://v.example/a.mp4","gameUrl":"https://s.example/a",)"
              R"("gameName":"It's \"Q\"; a-b"})");
    std::string error;
    EXPECT_EQ(CrossAdsInfo::FromJson(entry.ToJson(), error), entry);
}

TEST(CrossAdsInfoJson, TextThatIsNoEntryGivesNoneWithTheReason) {
    struct Case {
        const char* text;
        const char* error;
    };
    // 4294967296 is 2 to the power 32: cut down to 32 bits it would pass as 0, so it has to be
    // refused like the fraction and the quoted number.
    for (const Case& c :
         {Case{"", "not JSON"}, Case{"{\"id\":1", "not JSON"}, Case{"[1,2]", "not a JSON object"},
          Case{R"({"id":"1"})", "\"id\" is not an integer"},
          Case{R"({"id":1.5})", "\"id\" is not an integer"},
          Case{R"({"id":4294967296})", "\"id\" is not an integer"},
          Case{R"({"gameUrl":7})", "\"gameUrl\" is not a string"}}) {
        std::string error;
        EXPECT_FALSE(CrossAdsInfo::FromJson(c.text, error)) << c.text;
        EXPECT_EQ(error, c.error) << c.text;
    }
}

TEST(CrossAdsInfoJson, MissingAndNullFieldsKeepTheirDefaults) {
    std::string error;
    // A negative id is accepted in this form, while in the list form the leading sign is taken for
    // a separator and leaves the id field empty.
    EXPECT_EQ(CrossAdsInfo::FromJson(R"({"id":-3,"gameName":null})", error),
              (CrossAdsInfo{-3, "", "", ""}));
}

TEST(CrossAdsInfoJson, BytesThatAreNotUtf8AreStoredReplaced) {
    // The byte E9 announces a longer UTF-8 sequence that never follows. It comes back as EF BF BD,
    // the encoding of the replacement character U+FFFD, so this entry does not survive the round
    // trip unchanged.
    const CrossAdsInfo entry{1, "A", "B", std::string("Caf\xE9")};
    std::string error;
    const auto back = CrossAdsInfo::FromJson(entry.ToJson(), error);
    ASSERT_TRUE(back) << error;
    EXPECT_EQ(back->gameName, "Caf\xEF\xBF\xBD");
}

}  // namespace
