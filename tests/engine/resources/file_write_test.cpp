// A whole-file write either replaces the file or leaves it as it was.
#include "engine/resources/file_write.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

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

// Names in the folder other than `keep`: what a write left behind.
std::vector<std::string> Leftovers(const fs::path& dir, std::set<std::string> keep) {
    std::vector<std::string> found;
    for (const auto& entry : fs::directory_iterator(dir)) {
        const std::string name = entry.path().filename().string();
        if (!keep.count(name)) found.push_back(name);
    }
    return found;
}

TEST_F(ReplaceFileContentsTest, WritesANewFileAndReplacesAnOldOneLeavingNoTemporaryFile) {
    const fs::path file = dir_ / "level.json";
    std::string error;
    ASSERT_TRUE(engine::ReplaceFileContents(file, "first\n", error)) << error;
    EXPECT_EQ(Contents(file), "first\n");
    fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    ASSERT_TRUE(engine::ReplaceFileContents(file, std::string("a\0b", 3), error)) << error;
    EXPECT_EQ(Contents(file), std::string("a\0b", 3));
    // The replacement keeps the permissions of the file it replaced.
    EXPECT_EQ(fs::status(file).permissions(),
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    EXPECT_EQ(Leftovers(dir_, {"level.json"}), std::vector<std::string>{});
}

TEST_F(ReplaceFileContentsTest, AFailedWriteNamesTheFileAndKeepsWhatWasThere) {
    struct Case {
        const char* name;
        fs::path file;  // relative to the scratch folder
        const char* errorStart;
    };
    // A folder where the file should be is refused before anything is written.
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
        EXPECT_EQ(error.rfind(c.errorStart, 0), 0u) << error;
        EXPECT_NE(error.find(file.filename().string()), std::string::npos) << error;
    }
    EXPECT_TRUE(fs::is_directory(dir_ / "occupied" / "inside"));
    EXPECT_EQ(Leftovers(dir_, {"occupied"}), std::vector<std::string>{});
}

// What sits at the destination decides: only a regular file is replaced; a
// link, a pipe or a device is refused and left exactly as it was, and what
// it points at is never written.
TEST_F(ReplaceFileContentsTest, OnlyARegularFileIsReplaced) {
    std::ofstream(dir_ / "victim") << "keep me";
    fs::create_symlink(dir_ / "victim", dir_ / "link");
    ASSERT_EQ(::mkfifo((dir_ / "pipe").c_str(), 0600), 0);
    struct Case {
        const char* name;
        fs::path file;
        fs::file_type staysAs;
        const char* why;
    };
    const Case cases[] = {
        {"symbolic link", dir_ / "link", fs::file_type::symlink, "is a symbolic link"},
        {"pipe", dir_ / "pipe", fs::file_type::fifo, "is a pipe"},
        // Never opened for writing: only looked at.
        {"device", "/dev/full", fs::file_type::character, "is a character device"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string error;
        EXPECT_FALSE(engine::ReplaceFileContents(c.file, "overwritten", error));
        EXPECT_NE(error.find(c.why), std::string::npos) << error;
        EXPECT_NE(engine::WhyNotReplaceable(c.file).find(c.why), std::string::npos);
        EXPECT_EQ(fs::symlink_status(c.file).type(), c.staysAs);
    }
    EXPECT_EQ(Contents(dir_ / "victim"), "keep me");
    EXPECT_EQ(engine::WhyNotReplaceable(dir_ / "victim"), "");
    EXPECT_EQ(engine::WhyNotReplaceable(dir_ / "free-name"), "");
}

// A link planted where the temporary file used to go ("<file>.tmp") is
// neither followed nor replaced.
TEST_F(ReplaceFileContentsTest, APlantedTemporaryLinkIsNotFollowed) {
    const fs::path file = dir_ / "run.json";
    std::ofstream(dir_ / "victim") << "keep me";
    fs::create_symlink(dir_ / "victim", dir_ / "run.json.tmp");
    std::string error;
    ASSERT_TRUE(engine::ReplaceFileContents(file, "recording", error)) << error;
    EXPECT_EQ(Contents(file), "recording");
    EXPECT_EQ(Contents(dir_ / "victim"), "keep me");
    EXPECT_TRUE(fs::is_symlink(dir_ / "run.json.tmp"));
}

TEST_F(ReplaceFileContentsTest, SameFileComparesFilesNotSpellings) {
    std::ofstream(dir_ / "script.json") << "{}";
    fs::create_hard_link(dir_ / "script.json", dir_ / "hard.json");
    fs::create_directories(dir_ / "sub");
    EXPECT_TRUE(engine::SameFile(dir_ / "script.json", dir_ / "sub" / ".." / "script.json"));
    EXPECT_TRUE(engine::SameFile(dir_ / "script.json", dir_ / "hard.json"));
    EXPECT_FALSE(engine::SameFile(dir_ / "script.json", dir_ / "other.json"));
    EXPECT_FALSE(engine::SameFile(dir_ / "missing.json", dir_ / "missing.json"));
}

}  // namespace
