// Pointer state per frame and the scripted pointer.
#include "engine/platform/input.h"

#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "engine/platform/pointer_script.h"
#include "tests/support/test_support.h"

namespace engine {
namespace {

using testing::EngineTest;
using json = nlohmann::json;

class InputTest : public EngineTest {
protected:
    Input& input() { return Input::Of(engine); }
};

// Queued pointer events do nothing until the next Frame(), which applies them and works out the
// state for that frame. pointerDown and pointerUp are edges that last a single frame, while
// pointerHeld is a level that stays true from the press until the frame of the release. The final
// event-free frame checks that the up edge clears by itself.
TEST_F(InputTest, PressHoldReleaseAcrossFrames) {
    input().QueuePress({10, 20});
    engine.Frame();
    EXPECT_TRUE(input().pointerDown());
    EXPECT_TRUE(input().pointerHeld());
    EXPECT_EQ(input().pointerPosition(), Vec2(10, 20));
    input().QueueMove({15, 25});
    engine.Frame();
    EXPECT_FALSE(input().pointerDown());
    EXPECT_TRUE(input().pointerHeld());
    EXPECT_EQ(input().pointerPosition(), Vec2(15, 25));
    input().QueueRelease({16, 26});
    engine.Frame();
    EXPECT_TRUE(input().pointerUp());
    EXPECT_FALSE(input().pointerHeld());
    engine.Frame();
    EXPECT_FALSE(input().pointerUp());
}

// Press and release reach the same Frame(), so both edges must be reported together. If one
// cancelled the other, a quick tap would be lost. Held reflects the state after the last event,
// hence false.
TEST_F(InputTest, TapWithinOneFrameShowsDownAndUp) {
    input().QueuePress({1, 1});
    input().QueueRelease({1, 1});
    engine.Frame();
    EXPECT_TRUE(input().pointerDown());
    EXPECT_TRUE(input().pointerUp());
    EXPECT_FALSE(input().pointerHeld());
}

// The first press is never released, so the second arrives while the pointer is held. It must not
// raise a new down edge, or one hold would count as two presses.
TEST_F(InputTest, SecondPressWhileHeldIsIgnored) {
    input().QueuePress({1, 1});
    engine.Frame();
    input().QueuePress({5, 5});
    engine.Frame();
    EXPECT_FALSE(input().pointerDown());
    EXPECT_TRUE(input().pointerHeld());
}

// The expected frame numbers come from a virtual clock of 60 frames per second: the press at 0.1 s
// lands on frame 6, the release at 0.5 s on frame 30 and the quit at 1.0 s on frame 60. Real time
// plays no part, so the numbers are exact.
TEST_F(InputTest, ScriptReplaysOnTheVirtualClock) {
    std::string error;
    auto script = PointerScript::Parse(json::parse(R"({"events": [
        {"t": 0.1, "press": [100, 200]},
        {"t": 0.2, "drag": {"to": [200, 200], "duration": 0.1}},
        {"t": 0.5, "release": {"world": [1, 2]}},
        {"t": 0.6, "action": "ping"},
        {"t": 1.0, "quit": true}]})"),
                                       "test", error);
    ASSERT_TRUE(script) << error;
    int pings = 0;
    // The action captures pings by reference, and the script is handed to the input below, so the
    // frames that can fire it must run while this test body is still active.
    script->SetAction("ping", [&](const json&) { ++pings; });
    // World points are scaled by 100, so the scripted release at world [1, 2] becomes screen (100,
    // 200).
    script->SetWorldToScreen([](Vec2 w) { return Vec2(w.x * 100, w.y * 100); });
    input().AddSource(std::make_unique<PointerScript>(std::move(*script)));

    std::vector<int> downFrames, upFrames;
    float xAtDragEnd = 0;
    // The cap of 120 is twice the 60 frames the script needs. If the quit event never fires, the
    // loop still ends and the quitRequested check below fails instead of the test hanging.
    for (int f = 1; f <= 120 && !engine.quitRequested(); ++f) {
        engine.Frame();
        if (input().pointerDown()) downFrames.push_back(f);
        if (input().pointerUp()) upFrames.push_back(f);
        // The drag starts at 0.2 s and takes 0.1 s, so it ends at 0.3 s, which is frame 18. By
        // then x has gone from the press at 100 to the target 200.
        if (f == 18) xAtDragEnd = input().pointerPosition().x;
    }
    EXPECT_EQ(downFrames, std::vector<int>{6});
    EXPECT_EQ(upFrames, std::vector<int>{30});
    EXPECT_FLOAT_EQ(xAtDragEnd, 200.0f);
    EXPECT_EQ(input().pointerPosition(), Vec2(100, 200));  // the world release point
    EXPECT_EQ(pings, 1);
    EXPECT_TRUE(engine.quitRequested());
    EXPECT_EQ(engine.time().frameCount, 60);
}

// Each row pairs a script with a fragment its error must contain. Where an event is at fault, the
// fragment includes its zero-based position, such as /events/1 for the second one, so a script
// writer can find it.
TEST(PointerScriptParse, BadScriptsNameTheEventAndProblem) {
    struct Case {
        const char* text;
        const char* fragment;
    } cases[] = {
        {R"([])", "\"events\" array"},
        {R"({"events": [{"press": [1, 2]}]})", "/events/0: missing time"},
        {R"({"events": [{"t": 1, "press": [1]}]})", "/events/0: press: a point must be [x, y]"},
        {R"({"events": [{"t": 1, "press": [1, 2]}, {"t": 0.5, "release": [1, 2]}]})",
         "/events/1: time 0.5 is before"},
        {R"({"events": [{"t": 1, "drag": {"to": [1, 2]}}]})", "needs an earlier pointer event"},
        {R"({"events": [{"t": 1, "tap": [1, 2]}]})", "/events/0: unknown event"},
        {R"({"events": [{"t": -1, "quit": true}]})", "time must be"},
        {R"({"events": [{"t": 0, "press": {"world": [0, 0]}}, {"t": 1, "drag": {"to": [5, 5]}}]})",
         "both be world or both screen"},
        {R"({"events": [{"t": "soon", "quit": true}]})", "/events/0: t: expected a number"},
        {R"({"events": [{"t": 0, "press": [1, 2]}, {"t": 1, "drag": {"to": [5, 5], "duration": "1"}}]})",
         "/events/1: drag.duration: expected a number, got \"1\""},
        {R"({"events": [{"t": 0, "press": [1, 2]}, {"t": 1, "drag": {"to": [5, 5], "duration": 1e6}}]})",
         "/events/1: drag.duration must be from 0 to 600 s"},
        {R"({"events": [{"t": 0, "action": 7}]})", "/events/0: action: expected a string"},
    };
    for (const auto& c : cases) {
        std::string error;
        auto s = PointerScript::Parse(json::parse(c.text), "s.json", error);
        EXPECT_FALSE(s) << c.text;
        EXPECT_NE(error.find(c.fragment), std::string::npos) << c.text << " -> " << error;
    }
}

TEST(PointerScriptParse, MissingFileAndBadJsonAreErrors) {
    std::string error;
    EXPECT_FALSE(PointerScript::Load("/nonexistent/script.json", error));
    EXPECT_NE(error.find("cannot open"), std::string::npos);
    // The second line is two spaces, then {"t": 0 up to column 9, a valid comma at column 10 and
    // the stray comma at column 11, which is the position the error must give.
    EXPECT_FALSE(PointerScript::ParseText("{\"events\": [\n  {\"t\": 0,, }]}", "s.json", error));
    EXPECT_NE(error.find("s.json: line 2, column 11: malformed JSON"), std::string::npos) << error;
}

TEST(PointerScriptParse, HostileScriptsAreRefusedWithoutExhaustingMemoryOrStack) {
    std::string error;
    // An endless file is cut at the resource size limit instead of read whole.
    EXPECT_FALSE(PointerScript::Load("/dev/zero", error));
    EXPECT_NE(error.find("larger than the limit"), std::string::npos) << error;

    // Deep enough that a parser or destructor recursing once per level could run out of stack, so
    // the nesting has to be noticed before such recursion starts.
    const int deep = 100000;
    std::string nested = R"({"events": [{"t": 0, "action": "a", "args": )" +
                         std::string(deep, '[') + std::string(deep, ']') + "}]}";
    EXPECT_FALSE(PointerScript::ParseText(nested, "deep.json", error));
    EXPECT_NE(error.find("nests deeper than"), std::string::npos) << error;
    // The same document built in memory (no text to scan) is refused too.
    json value = json::array();
    // Each pass wraps the previous value in one more array, moving it inward, so the nesting grows
    // by one level per pass.
    for (int i = 0; i < deep; ++i) value = json::array({std::move(value)});
    // Moved, never copied: copying it would recurse as deep as it nests.
    json event = {{"t", 0}, {"action", "a"}};
    event["args"] = std::move(value);
    json doc;
    doc["events"] = json::array();
    doc["events"].push_back(std::move(event));
    EXPECT_FALSE(PointerScript::Parse(doc, "deep", error));
    EXPECT_NE(error.find("nests deeper than"), std::string::npos) << error;

    // Many long drags together stop at the step limit.
    json drags = json::array({{{"t", 0}, {"press", {0, 0}}}});
    // Each drag lasts 600 s, the longest a single drag may take, and starts 1 s after the one
    // before ends: the first runs from 1 to 601, the second starts at 602. Every event is
    // therefore valid alone, and the refusal can come only from their total.
    for (int i = 0; i < 100; ++i)
        drags.push_back({{"t", 1 + i * 601}, {"drag", {{"to", {1, 1}}, {"duration", 600}}}});
    EXPECT_FALSE(PointerScript::Parse({{"events", drags}}, "long", error));
    EXPECT_NE(error.find("expands to more than"), std::string::npos) << error;
}

TEST_F(InputTest, UnknownActionIsLoggedNotFatal) {
    log::Capture capture;
    std::string error;
    auto script = PointerScript::Parse(json::parse(R"({"events": [{"t": 0, "action": "nope"}]})"),
                                       "s", error);
    // Parsing accepts an action name that has no handler. The name is looked up when the event
    // fires, here in the first frame because its time is 0.
    ASSERT_TRUE(script);
    input().AddSource(std::make_unique<PointerScript>(std::move(*script)));
    engine.Frame();
    EXPECT_TRUE(capture.ContainsFragment(log::Level::Error, "unknown script action \"nope\""));
}

}  // namespace
}  // namespace engine
