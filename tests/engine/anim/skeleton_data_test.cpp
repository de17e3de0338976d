// Reading skeleton JSON: what a good file gives, the message for each kind
// of bad file, curves, and loading by resource path through the cache.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "engine/resources/asset_cache.h"
#include "engine/resources/resource_paths.h"
#include "tests/engine/anim/anim_test_support.h"

namespace animtest {
namespace {

using ::testing::HasSubstr;

// Bones refer to each other by index, and animations, slots and attachments are looked up by name.
// The ASSERT lines guard the indexing and dereferencing after them: a wrong count or a null
// pointer ends the test there instead of reading out of range.
TEST(SkeletonData, ReadsBonesSlotsAttachmentsAndEvents) {
    auto data = Rig();
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->name, "rig");
    ASSERT_EQ(data->bones.size(), 3u);
    // A parent is an index into the same array, and -1 marks a bone without one. A file must
    // declare parents before their children, so a parent's index is lower than the bone's own:
    // bone 2 has parent 1 below.
    EXPECT_EQ(data->bones[0].parent, -1);
    EXPECT_EQ(data->bones[2].parent, 1);
    EXPECT_FLOAT_EQ(data->bones[1].rotation, 90.0f);
    EXPECT_FLOAT_EQ(data->bones[2].scaleX, 1.0f);  // omitted values keep the defaults
    EXPECT_FLOAT_EQ(data->bones[2].length, 0.5f);

    ASSERT_EQ(data->slots.size(), 1u);
    const engine::SlotData& slot = data->slots[0];
    // The file names the slot's bone, and the loaded data holds its index, here the third bone.
    EXPECT_EQ(slot.bone, 2);
    EXPECT_EQ(slot.attachments.size(), 2u);
    // The starting attachment is also kept as an index. Comparing it with the lookup, not with a
    // literal 0 or 1, keeps the test independent of the order in which the attachments are stored.
    EXPECT_EQ(slot.attachment, slot.FindAttachment("a"));
    EXPECT_EQ(slot.color, Color(1, 1, 1, 0.5f));
    EXPECT_EQ(slot.attachments[slot.FindAttachment("b")].sprite, "Sprites/anim_white");

    const engine::Animation* pulse = data->FindAnimation("pulse");
    ASSERT_NE(pulse, nullptr);
    ASSERT_EQ(pulse->events.size(), 2u);
    // Keys take the event's defaults and override what they name.
    EXPECT_EQ(pulse->events[0].intValue, 7);
    EXPECT_EQ(pulse->events[0].stringValue, "pow");
    EXPECT_EQ(pulse->events[1].intValue, 3);
    // An unknown name gives null and not a failure, so callers have to check the result before
    // using it.
    EXPECT_EQ(data->FindAnimation("nope"), nullptr);
}

// The length comes from the latest key over all timelines, whatever they drive. In "keys" the
// bone's rotation ends at 0.75 s but the slot's alpha has a key at 1.25 s, so 1.25 wins. An event
// counts as a key too, which gives "events" its 2 s. An explicit duration may run past the last
// key, as in "longer" with 3 s against 1 s, and an animation without keys lasts 0 s.
TEST(SkeletonData, DurationIsTheLastKeyUnlessGiven) {
    auto data = ParseOk(R"({"bones": [{"name": "a"}], "slots": [{"name": "s", "bone": "a"}],
      "events": {"e": {}},
      "animations": {
        "keys":   {"bones": {"a": {"rotate": [{"time": 0, "value": 0}, {"time": 0.75, "value": 1}]}},
                   "slots": {"s": {"alpha": [{"time": 1.25, "value": 0}]}}},
        "events": {"events": [{"time": 2, "name": "e"}]},
        "longer": {"duration": 3, "bones": {"a": {"rotate": [{"time": 1, "value": 0}]}}},
        "none":   {}
      }})");
    ASSERT_NE(data, nullptr);
    EXPECT_FLOAT_EQ(data->FindAnimation("keys")->duration, 1.25f);
    EXPECT_FLOAT_EQ(data->FindAnimation("events")->duration, 2.0f);
    EXPECT_FLOAT_EQ(data->FindAnimation("longer")->duration, 3.0f);
    EXPECT_FLOAT_EQ(data->FindAnimation("none")->duration, 0.0f);
}

TEST(SkeletonData, MixDurationsByPairElseDefault) {
    // Both animations are empty but have to be declared, because the names in a mix pair are
    // checked against the file's animations.
    auto data = ParseOk(R"({"bones": [{"name": "a"}],
      "animations": {"idle": {}, "win": {}},
      "mix": {"default": 0.2, "pairs": [{"from": "idle", "to": "win", "duration": 0.5}]}})");
    ASSERT_NE(data, nullptr);
    EXPECT_FLOAT_EQ(data->MixDuration("idle", "win"), 0.5f);
    // A pair has a direction: the entry for idle to win says nothing about win to idle, which
    // falls back to the default of 0.2 s.
    EXPECT_FLOAT_EQ(data->MixDuration("win", "idle"), 0.2f);
}

// A document that must be refused, with the text its error must contain.
struct BadFile {
    const char* json;
    const char* message;  // expected part of the error, pointer included
};

TEST(SkeletonData, BadFilesAreRefusedWithFileAndPointer) {
    // The pointer shows which element is at fault. An unknown key is reported at the key itself
    // (/bones/0/rotaton), while a missing key is reported at the object that lacks it
    // (/mix/pairs/0). A fault of the top-level object has no pointer, and a syntax error gives a
    // line number instead. Where two rules are broken, the expected text also fixes which one is
    // reported: an attachment with only a "width" lacks both "sprite" and "height", and the
    // missing "sprite" must be named. Entries that stop after the colon, such as the one for
    // /slots/0/color, check the place and leave the wording free.
    const BadFile cases[] = {
        {"[]", "bad.json: expected an object"},
        {R"({"bones": [{"name": "a"}],)", "bad.json: line 1"},
        {"{}", "bad.json: missing \"bones\""},
        {R"({"version": 2, "bones": [{"name": "a"}]})",
         "bad.json: /version: unsupported version 2 (this build reads version 1)"},
        {R"({"bones": [{"name": "a"}], "skin": {}})", "bad.json: /skin: unknown key \"skin\""},
        {R"({"bones": []})", "bad.json: /bones: a skeleton needs at least one bone"},
        {R"({"bones": [{"name": ""}]})", "bad.json: /bones/0/name: must not be empty"},
        {R"({"bones": [{"name": "a"}, {"name": "a"}]})",
         "bad.json: /bones/1/name: a bone named \"a\" is already declared"},
        {R"({"bones": [{"name": "a", "parent": "b"}, {"name": "b"}]})",
         "bad.json: /bones/0/parent: no bone \"b\" declared before this one (parents come first)"},
        {R"({"bones": [{"name": "a", "rotaton": 5}]})",
         "bad.json: /bones/0/rotaton: unknown key \"rotaton\" (expected one of: name, parent"},
        {R"({"bones": [{"name": "a", "x": "1"}]})",
         "bad.json: /bones/0/x: expected a number, got \"1\""},
        {R"({"bones": [{"name": "a", "length": -1}]})",
         "bad.json: /bones/0/length: must not be negative, got -1"},
        {R"({"bones": [{"name": "a"}], "slots": [{"name": "s", "bone": "leg"}]})",
         "bad.json: /slots/0/bone: no bone \"leg\""},
        {R"({"bones": [{"name": "a"}], "slots": [{"name": "s", "bone": "a"}, {"name": "s", "bone": "a"}]})",
         "bad.json: /slots/1/name: a slot named \"s\" is already declared"},
        {R"({"bones": [{"name": "a"}], "slots": [{"name": "s", "bone": "a", "attachment": "x"}]})",
         "bad.json: /slots/0/attachment: slot \"s\" has no attachment \"x\""},
        {R"({"bones": [{"name": "a"}], "slots": [{"name": "s", "bone": "a", "color": "#GG0000"}]})",
         "bad.json: /slots/0/color: "},
        {R"({"bones": [{"name": "a"}], "slots": [{"name": "s", "bone": "a", "attachments": {"x": {"sprite": "../up"}}}]})",
         "bad.json: /slots/0/attachments/x/sprite: unsafe resource path"},
        {R"({"bones": [{"name": "a"}], "slots": [{"name": "s", "bone": "a", "attachments": {"x": {"width": 1}}}]})",
         "bad.json: /slots/0/attachments/x: missing \"sprite\""},
        {R"({"bones": [{"name": "a"}], "slots": [{"name": "s", "bone": "a", "attachments": {"x": {"sprite": "p", "width": 1}}}]})",
         "bad.json: /slots/0/attachments/x: \"width\" and \"height\" are given together or not at "
         "all"},
        {R"({"bones": [{"name": "a"}], "slots": [{"name": "s", "bone": "a", "attachments": {"x": {"sprite": "p", "pixelsPerUnit": 0}}}]})",
         "bad.json: /slots/0/attachments/x/pixelsPerUnit: must be greater than 0, got 0"},
        {R"({"bones": [{"name": "a"}], "animations": {"run": {"bones": {"leg": {}}}}})",
         "bad.json: /animations/run/bones/leg: no bone \"leg\""},
        {R"({"bones": [{"name": "a"}], "animations": {"run": {"bones": {"a": {"spin": []}}}}})",
         "bad.json: /animations/run/bones/a/spin: unknown key \"spin\" (expected one of: rotate, "
         "translate, scale)"},
        {R"({"bones": [{"name": "a"}], "animations": {"run": {"bones": {"a": {"rotate": []}}}}})",
         "bad.json: /animations/run/bones/a/rotate: a timeline needs at least one key"},
        {R"({"bones": [{"name": "a"}], "animations": {"run": {"bones": {"a": {"rotate": [{"time": 0}]}}}}})",
         "bad.json: /animations/run/bones/a/rotate/0: missing \"value\""},
        {R"({"bones": [{"name": "a"}], "animations": {"run": {"bones": {"a": {"rotate": [{"time": 1, "value": 0}, {"time": 0.5, "value": 1}]}}}}})",
         "bad.json: /animations/run/bones/a/rotate/1/time: keys must be in increasing time order: "
         "0.5 s comes after 1 s"},
        {R"({"bones": [{"name": "a"}], "animations": {"run": {"bones": {"a": {"rotate": [{"time": -1, "value": 0}]}}}}})",
         "bad.json: /animations/run/bones/a/rotate/0/time: must not be negative, got -1"},
        {R"({"bones": [{"name": "a"}], "animations": {"run": {"bones": {"a": {"translate": [{"time": 0, "z": 1}]}}}}})",
         "bad.json: /animations/run/bones/a/translate/0/z: unknown key \"z\" (expected one of: "
         "time, x, y, curve)"},
        {R"({"bones": [{"name": "a"}], "animations": {"run": {"bones": {"a": {"rotate": [{"value": 0, "curve": "bouncy"}]}}}}})",
         "bad.json: /animations/run/bones/a/rotate/0/curve: unknown curve \"bouncy\""},
        {R"({"bones": [{"name": "a"}], "animations": {"run": {"bones": {"a": {"rotate": [{"value": 0, "curve": [0, 0, 1.5, 1]}]}}}}})",
         "bad.json: /animations/run/bones/a/rotate/0/curve: Bezier x1 and x2 must lie within 0..1"},
        {R"({"bones": [{"name": "a"}], "animations": {"run": {"bones": {"a": {"rotate": [{"value": 0, "curve": [0, 1]}]}}}}})",
         "bad.json: /animations/run/bones/a/rotate/0/curve: a Bezier curve is four numbers"},
        {R"({"bones": [{"name": "a"}], "animations": {"run": {"duration": 0.5, "bones": {"a": {"rotate": [{"time": 0, "value": 0}, {"time": 1, "value": 1}]}}}}})",
         "bad.json: /animations/run/duration: duration 0.5 s ends before the key at 1 s "
         "(/animations/run/bones/a/rotate/1)"},
        {R"({"bones": [{"name": "a"}], "slots": [{"name": "s", "bone": "a"}], "animations": {"run": {"slots": {"s": {"alpha": [{"value": 1.5}]}}}}})",
         "bad.json: /animations/run/slots/s/alpha/0/value: alpha must lie within 0..1"},
        {R"({"bones": [{"name": "a"}], "slots": [{"name": "s", "bone": "a"}], "animations": {"run": {"slots": {"s": {"attachment": [{"name": "zz"}]}}}}})",
         "bad.json: /animations/run/slots/s/attachment/0/name: slot \"s\" has no attachment "
         "\"zz\""},
        {R"({"bones": [{"name": "a"}], "slots": [{"name": "s", "bone": "a"}], "animations": {"run": {"slots": {"s": {"attachment": [{"name": null, "curve": "linear"}]}}}}})",
         "bad.json: /animations/run/slots/s/attachment/0/curve: unknown key \"curve\" (expected "
         "one of: time, name)"},
        {R"({"bones": [{"name": "a"}], "animations": {"run": {"slots": {"t": {}}}}})",
         "bad.json: /animations/run/slots/t: no slot \"t\""},
        {R"({"bones": [{"name": "a"}], "animations": {"run": {"events": [{"time": 0, "name": "boom"}]}}})",
         "bad.json: /animations/run/events/0/name: no event \"boom\" in the skeleton's \"events\""},
        {R"({"bones": [{"name": "a"}], "events": {"e": {"int": 1.5}}})",
         "bad.json: /events/e/int: "},
        {R"({"bones": [{"name": "a"}], "animations": {"run": {}}, "mix": {"pairs": [{"from": "run", "to": "fly", "duration": 1}]}})",
         "bad.json: /mix/pairs/0/to: no animation \"fly\" (animations: run)"},
        {R"({"bones": [{"name": "a"}], "animations": {"run": {}}, "mix": {"pairs": [{"from": "run", "to": "run"}]}})",
         "bad.json: /mix/pairs/0: missing \"duration\""},
    };
    for (const BadFile& c : cases) {
        // Declared inside the loop so that each case starts with an empty message and cannot pass
        // on the text left by the case before it.
        std::string error;
        // A refused file must give null as well as a message. EXPECT keeps the loop going after a
        // failure, and the printed JSON tells which case it was.
        EXPECT_EQ(engine::ParseSkeletonText(c.json, "bad.json", error), nullptr) << c.json;
        // Matching a part is enough, so the table can cut a long message short, as it does with
        // the list of allowed bone keys.
        EXPECT_THAT(error, HasSubstr(c.message)) << c.json;
    }
}

// The curve is JSON text, either a quoted name or an array of four numbers. The time t is the
// fraction of the way from one key to the next, and expected is the progress of the value at that
// moment.
struct CurveCase {
    const char* curve;
    float t;
    float expected;
};

TEST(SkeletonCurves, EaseSegmentProgress) {
    // "stepped" holds the old value until the segment is over: 0 at 0.99, then 1 at 1.0. InQuad
    // squares the time (0.5 gives 0.25) and OutQuad mirrors it (1 - 0.25 = 0.75); its lower-case
    // spelling here shows that case is ignored. Four numbers are x1, y1, x2, y2 of a Bezier from
    // (0, 0) to (1, 1), with t as the x to look up and not the curve parameter. For [0.42, 0, 1,
    // 1], x reaches 0.5 at a parameter of about 0.374, where y is about 0.315.
    const CurveCase cases[] = {
        {R"("linear")", 0.25f, 0.25f},
        {R"("stepped")", 0.99f, 0.0f},
        {R"("stepped")", 1.0f, 1.0f},
        {R"("InQuad")", 0.5f, 0.25f},
        {R"("outquad")", 0.5f, 0.75f},
        {"[0, 0, 1, 1]", 0.3f, 0.3f},
        {"[0.25, 0.1, 0.25, 1]", 0.5f, 0.8024f},  // the "ease" timing function of CSS
        {"[0.42, 0, 1, 1]", 0.5f, 0.3153f},       // "ease-in"
        {"[0.42, 0, 0.58, 1]", 0.0f, 0.0f},
        {"[0.42, 0, 0.58, 1]", 1.0f, 1.0f},
    };
    for (const CurveCase& c : cases) {
        engine::SegmentCurve curve;
        std::string error;
        // A curve that fails to parse ends the whole test, since there would be nothing meaningful
        // to apply. The table's names carry their own quotes because json::parse accepts only
        // complete JSON values and throws on a bare word.
        ASSERT_TRUE(engine::SegmentCurve::Parse(nlohmann::json::parse(c.curve), curve, error))
            << c.curve << ": " << error;
        // The tolerance covers the Bezier results, which the table gives rounded to four decimals.
        EXPECT_NEAR(curve.Apply(c.t), c.expected, 1e-3f) << c.curve << " at " << c.t;
    }
}

// Loading by resource path, from a scratch resource root.
class SkeletonAssetTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test processes that run at the same time out of each other's files.
        root_ =
            std::filesystem::temp_directory_path() / ("inkway_anim_" + std::to_string(::getpid()));
        // Creates the root along with the subfolder. It has to come before Write, as an ofstream
        // does not create missing directories.
        std::filesystem::create_directories(root_ / "Skeletons");
        engine::ResourcePaths::PrependRoot(root_);
    }
    // Tests in one process share the same directory name, so the files must go before the next
    // test sets up.
    void TearDown() override { std::filesystem::remove_all(root_); }
    // Takes the name without its extension, as resource paths do. The stream is a temporary that
    // is flushed and closed at the end of the statement, so the file is complete when a test loads
    // it.
    void Write(const std::string& name, std::string_view text) {
        std::ofstream(root_ / "Skeletons" / (name + ".json")) << text;
    }

    std::filesystem::path root_;
};

TEST_F(SkeletonAssetTest, LoadsByPathAndSharesTheData) {
    Write("test_rig", kRigJson);
    std::string error;
    auto first = engine::AssetCache::Load<SkeletonData>("Skeletons/test_rig", error);
    ASSERT_NE(first, nullptr) << error;
    // A loaded skeleton is named by its resource path, without ".json".
    EXPECT_EQ(first->name, "Skeletons/test_rig");
    // Compares pointers, not contents: the second load must return the very same object. "first"
    // is still held at this point, so nothing is said about how long the cache keeps data that
    // nobody uses.
    EXPECT_EQ(engine::AssetCache::Load<SkeletonData>("Skeletons/test_rig", error), first);
}

TEST_F(SkeletonAssetTest, FailuresNameTheFile) {
    // A bone naming itself as parent breaks the parents-first rule, because "a" is not yet
    // declared when its own parent is looked up. The same rule thus keeps loops out of the bone
    // tree.
    Write("broken", R"({"bones": [{"name": "a", "parent": "a"}]})");
    std::string error;
    EXPECT_EQ(engine::AssetCache::Load<SkeletonData>("Skeletons/broken", error), nullptr);
    EXPECT_THAT(error, HasSubstr("Skeletons/broken.json: /bones/0/parent: no bone \"a\""));
    EXPECT_EQ(engine::AssetCache::Load<SkeletonData>("Skeletons/missing", error), nullptr);
    // The string still held the message about the broken file before this load. Asking for
    // "missing.json" makes sure that a leftover text cannot satisfy the check.
    EXPECT_THAT(error, HasSubstr("Skeletons/missing.json: no such resource"));
}

}  // namespace
}  // namespace animtest
