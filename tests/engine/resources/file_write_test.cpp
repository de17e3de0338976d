// A whole-file write either replaces the file or leaves it as it was.
#include "engine/resources/file_write.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;

// Checks that replacing a file is all or nothing, using a scratch folder made before each test and
// removed after it. This helper reads a file back in binary mode, so the comparison sees the exact
// bytes on every platform. One test covers successful writes, and the other runs a table of
// failures and looks at the error text and at what remains on disk.
std::string Contents(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

class ReplaceFileContentsTest : public ::testing::Test {
protected:
    void SetUp() override { fs::create_directories(dir_); }
    void TearDown() override { fs::remove_all(dir_); }
    const fs::path dir_ = engine::testing::ScratchPath("file_write");
};

TEST_F(ReplaceFileContentsTest, WritesANewFileAndReplacesAnOldOneLeavingNoTemporaryFile) {
    const fs::path file = dir_ / "level.json";
    std::string error;
    ASSERT_TRUE(engine::ReplaceFileContents(file, "first\n", error)) << error;
    EXPECT_EQ(Contents(file), "first\n");
    // The explicit length keeps the zero byte inside the text, which would otherwise end the
    // string after "a".
    ASSERT_TRUE(engine::ReplaceFileContents(file, std::string("a\0b", 3), error)) << error;
    EXPECT_EQ(Contents(file), std::string("a\0b", 3));
    EXPECT_FALSE(fs::exists(dir_ / "level.json.tmp"));
}

TEST_F(ReplaceFileContentsTest, AFailedWriteNamesTheFileAndKeepsWhatWasThere) {
    struct Case {
        const char* name;
        fs::path file;  // relative to the scratch folder
        const char* errorStart;
    };
    // A folder where the file should be: the temporary file is written,
    // the rename over a non-empty folder fails.
    fs::create_directories(dir_ / "occupied" / "inside");
    const Case cases[] = {
        {"missing folder", "no-such-folder/level.json", "cannot write "},
        {"a folder in the way", "occupied", "cannot replace "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path file = dir_ / c.file;
        std::string error;
        EXPECT_FALSE(engine::ReplaceFileContents(file, "new\n", error));
        // Searching backwards from position 0 can match only at the start, so this tests for a
        // prefix.
        EXPECT_EQ(error.rfind(c.errorStart, 0), 0u) << error;
        EXPECT_NE(error.find(file.filename().string()), std::string::npos) << error;
        fs::path temp = file;
        // Appends to the whole name, giving "level.json.tmp"; replacing the extension would give a
        // different file and the check would prove nothing.
        temp += ".tmp";
        EXPECT_FALSE(fs::exists(temp));
    }
    // The folder that was in the way still has its content.
    EXPECT_TRUE(fs::is_directory(dir_ / "occupied" / "inside"));
}

}  // namespace
