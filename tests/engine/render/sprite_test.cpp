// Loading sprites by resource path: size from pixels per unit, the sidecar
// file, and every way a load can fail (logged once, naming the path, with a
// visible placeholder); PNG files written and read back.
#include "engine/render/sprite.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/engine/render/render_test_support.h"

namespace rendertest {
namespace {

using engine::Image;
using engine::Sprite;
using engine::log::Level;

// The inherited scratch root comes first in the search order, so a file written under Sprites/
// there is the one Sprite::Load finds. SpriteFailureTest derives from this class to use the same
// folder.
class SpriteLoadTest : public RenderTest {};

TEST_F(SpriteLoadTest, SizeComesFromPixelsPerUnitAndPivotFromTheSidecar) {
    WriteSolidPng("plain", 120, 60, {10, 20, 30, 255});
    auto plain = Sprite::Load("Sprites/plain");
    ASSERT_FALSE(plain->isPlaceholder());
    EXPECT_FLOAT_EQ(plain->size().x, 1.2f);  // 100 pixels a unit by default
    EXPECT_FLOAT_EQ(plain->size().y, 0.6f);
    EXPECT_EQ(plain->pivot(), (Vec2{0.5f, 0.5f}));
    EXPECT_EQ(Sprite::Load("Sprites/plain"), plain) << "shared through the cache";

    WriteSolidPng("arm", 20, 80, {10, 20, 30, 255});
    // The sidecar has to exist before the first load of this path, because a sprite that loaded
    // well is shared from the cache. At 40 pixels a unit the 20x80 picture measures 0.5 by 2.0
    // units.
    WriteFile("Sprites/arm.sprite.json", R"({"pixelsPerUnit": 40, "pivot": [0.5, 0.9]})");
    auto arm = Sprite::Load("Sprites/arm");
    EXPECT_FLOAT_EQ(arm->size().y, 2.0f);
    float left, bottom, right, top;
    arm->LocalBounds(left, bottom, right, top);
    // Bounds are relative to the pivot, which is a fraction of the size with y counted from the
    // bottom: left is -0.5 * 0.5 = -0.25, bottom is -0.9 * 2.0 = -1.8, and top is the remaining
    // 0.1 * 2.0 = 0.2.
    EXPECT_FLOAT_EQ(left, -0.25f);
    EXPECT_FLOAT_EQ(right, 0.25f);
    EXPECT_FLOAT_EQ(bottom, -1.8f);  // hangs from a point near its top
    // The top is a small difference of larger numbers (2.0 - 1.8), where float rounding weighs
    // more, hence an absolute tolerance.
    EXPECT_NEAR(top, 0.2f, 1e-6f);
}

/// What a failing case puts under Sprites/<name> before loading it.
enum class PngFile { None, Valid, Garbage };

struct FailureCase {
    // Becomes the test's name suffix, so it must be unique and hold only characters that
    // GoogleTest accepts there.
    std::string name;
    std::string path;
    PngFile png;
    std::string sidecar;   // Sprites/<name>.sprite.json text; empty: no file
    std::string fragment;  // expected in the error line
};

class SpriteFailureTest : public SpriteLoadTest,
                          public ::testing::WithParamInterface<FailureCase> {};

TEST_P(SpriteFailureTest, LogsOnceNamingThePathAndGivesAPlaceholder) {
    const FailureCase& c = GetParam();
    // Drops everything up to the first slash, so "Sprites/corrupt" gives "corrupt". For
    // "../outside" the result goes unused, since that case writes no files.
    const std::string file = c.path.substr(c.path.find('/') + 1);
    if (c.png == PngFile::Valid) WriteSolidPng(file, 4, 4, {1, 2, 3, 255});
    if (c.png == PngFile::Garbage) WriteFile("Sprites/" + file + ".png", "not a png at all");
    if (!c.sidecar.empty()) WriteFile("Sprites/" + file + ".sprite.json", c.sidecar);

    // Capturing starts after the files are written, so the count below covers only the loads.
    engine::log::Capture capture;
    auto sprite = Sprite::Load(c.path);
    ASSERT_NE(sprite, nullptr);
    EXPECT_TRUE(sprite->isPlaceholder());
    EXPECT_EQ(sprite->name(), c.path);
    EXPECT_EQ(sprite->size(), (Vec2{1.0f, 1.0f}));
    // Must be fatal: the next line calls back(), which needs at least one entry.
    ASSERT_EQ(capture.Count(Level::Error), 1u);
    const std::string& line = capture.entries().back().message;
    EXPECT_NE(line.find("\"" + c.path + "\""), std::string::npos) << line;
    EXPECT_NE(line.find(c.fragment), std::string::npos) << line;

    // Asking again while it still fails stays quiet.
    EXPECT_TRUE(Sprite::Load(c.path)->isPlaceholder());
    // The count is a running total, so 1 means the second load added nothing.
    EXPECT_EQ(capture.Count(Level::Error), 1u);
}

INSTANTIATE_TEST_SUITE_P(
    Failures, SpriteFailureTest,
    ::testing::Values(
        FailureCase{"MissingFile", "Sprites/not_there", PngFile::None, "",
                    "no file Sprites/not_there.png"},
        FailureCase{"UnsafePath", "../outside", PngFile::None, "", "unsafe resource path"},
        FailureCase{"CorruptPng", "Sprites/corrupt", PngFile::Garbage, "",
                    "corrupt.png: cannot decode"},
        FailureCase{"BadSidecarValue", "Sprites/bad_value", PngFile::Valid,
                    R"({"pixelsPerUnit": "big"})", "bad_value.sprite.json: /pixelsPerUnit"},
        FailureCase{"UnknownSidecarField", "Sprites/bad_key", PngFile::Valid, R"({"ppu": 3})",
                    "unknown field \"ppu\""},
        FailureCase{"ZeroPixelsPerUnit", "Sprites/zero_ppu", PngFile::Valid,
                    R"({"pixelsPerUnit": 0})", "must be above 0"},
        FailureCase{"MalformedSidecar", "Sprites/broken_json", PngFile::Valid,
                    R"({"pivot": [0.5, )", "broken_json.sprite.json: line 1"}),
    [](const auto& info) { return info.param.name; });

// A failure must not stick in the cache: the second load has to look at the disk again and find
// the new file. The single error comes from the first attempt.
TEST_F(SpriteLoadTest, AFixedFileLoadsOnTheNextTry) {
    engine::log::Capture capture;
    EXPECT_TRUE(Sprite::Load("Sprites/late")->isPlaceholder());
    WriteSolidPng("late", 4, 4, {1, 2, 3, 255});
    EXPECT_FALSE(Sprite::Load("Sprites/late")->isPlaceholder());
    EXPECT_EQ(capture.Count(Level::Error), 1u);
}

class ImageFileTest : public RenderTest {};

// The two marked pixels sit in opposite corners and differ in colour and alpha, so swapped rows,
// columns or channels, or a lost alpha, would show up in the byte comparison.
TEST_F(ImageFileTest, PngRoundTripKeepsEveryPixel) {
    Image image = Image::Filled(3, 2, {0, 0, 0, 0});
    image.SetPixel(0, 0, {255, 0, 0, 255});
    image.SetPixel(2, 1, {10, 200, 30, 128});
    std::string error;
    const auto file = scratch_ / "round.png";
    ASSERT_TRUE(engine::SavePng(image, file, error)) << error;
    Image back;
    ASSERT_TRUE(engine::LoadImageFile(file, back, error)) << error;
    EXPECT_EQ(back.width, 3);
    EXPECT_EQ(back.height, 2);
    EXPECT_EQ(back.rgba, image.rgba);
}

TEST_F(ImageFileTest, ErrorsNameTheFile) {
    std::string error;
    // The folder no_dir is never created, so the file cannot be opened for writing.
    EXPECT_FALSE(engine::SavePng(Image::Filled(2, 2, {}), scratch_ / "no_dir" / "x.png", error));
    EXPECT_NE(error.find("x.png"), std::string::npos) << error;
    EXPECT_FALSE(engine::SavePng(Image{}, scratch_ / "empty.png", error));
    EXPECT_NE(error.find("empty.png"), std::string::npos) << error;
    // A full device takes no picture: the write fails instead of passing silently.
    EXPECT_FALSE(engine::SavePng(Image::Filled(2, 2, {}), "/dev/full", error));
    EXPECT_NE(error.find("/dev/full"), std::string::npos) << error;
    // The failed save must leave the device node in place, neither deleted nor replaced by a
    // regular file.
    EXPECT_EQ(std::filesystem::status("/dev/full").type(), std::filesystem::file_type::character);

    // A PNG header claiming a huge picture is refused before decoding.
    std::string header("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR\0\x01\x86\xa0\0\0\0\x0a", 24);
    // The header string is built with an explicit length of 24 because it contains zero bytes,
    // which would otherwise end it early. The zeros appended here carry no picture data, so only
    // the claimed size can produce the message expected below.
    WriteFile("huge.png", header + std::string(16, '\0'));
    Image out;
    EXPECT_FALSE(engine::LoadImageFile(scratch_ / "huge.png", out, error));
    EXPECT_NE(error.find("100000x10"), std::string::npos) << error;
    EXPECT_FALSE(out.valid());
}

}  // namespace
}  // namespace rendertest
