// What engine::http reads from an answer and writes into an address: the
// Retry-After seconds, range-checked, and escaped address components.
#include "engine/net/http_client.h"

#include <gtest/gtest.h>

namespace {

// Compares the exact results of two engine::http text functions on plain strings. Header parsing
// runs over a table of accepted, capped and refused values; escaping is checked on characters
// kept, replaced and outside ASCII.
TEST(HttpClientTest, RetryAfterIsAWholeNumberOfSecondsAtMostAWeek) {
    struct Case {
        const char* header;
        long seconds;
    };
    // Whole numbers past the cap are lowered to it, even with thirty digits, which no 64-bit long
    // holds; other text gives -1, so 0 stays a real answer.
    const Case cases[] = {
        {"120", 120},
        {" 0\r\n", 0},
        {"0000000000120", 120},
        {"604800", engine::http::kMaxRetryAfterSeconds},
        {"604801", engine::http::kMaxRetryAfterSeconds},
        {"99999999999999", engine::http::kMaxRetryAfterSeconds},
        {"999999999999999999999999999999", engine::http::kMaxRetryAfterSeconds},
        {"-5", -1},
        {"1.5", -1},
        {"Wed, 21 Oct 2015 07:28:00 GMT", -1},
        {"", -1},
        {"12abc", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.header);
        EXPECT_EQ(engine::http::ParseRetryAfter(c.header), c.seconds);
    }
}

TEST(HttpClientTest, AddressComponentsAreEscaped) {
    EXPECT_EQ(engine::http::EscapeUrlComponent("0123456789abcdefXYZ-._~"),
              "0123456789abcdefXYZ-._~");
    EXPECT_EQ(engine::http::EscapeUrlComponent("a b&c=d/e?f#g"), "a%20b%26c%3Dd%2Fe%3Ff%23g");
    // The length is passed because a plain C string would end at the zero byte.
    EXPECT_EQ(engine::http::EscapeUrlComponent(std::string("\xff\x00\n", 3)), "%FF%00%0A");
}

}  // namespace
