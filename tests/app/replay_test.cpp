// Recorded runs: a run recorded with --record and replayed from the
// recording gives the same trace, line for line, from the save it started
// from; a broken recording is refused before anything runs.
#include <fmt/format.h>

#include <algorithm>
#include <fstream>

#include "app/level_verifier.h"
#include "app/run_recording.h"
#include "engine/core/context.h"
#include "engine/render/camera.h"
#include "engine/ui/rect_transform.h"
#include "game/progress/local_storage.h"
#include "game/services/bridge.h"
#include "game/ui/rewarded_video_overlay.h"
#include "tests/app/app_fixture.h"

namespace apptest {
namespace {

std::vector<std::string> Lines(const std::filesystem::path& file) {
    std::vector<std::string> out;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

class ReplayTest : public AppTest {
protected:
    /// Runs the game as the executable does, in an engine context of its own
    /// (as a process of its own would be); returns the exit code.
    static int RunGame(const AppOptions& o) {
        engine::Context context;
        GameApp game(o);
        return game.Run();
    }
    std::filesystem::path Write(const std::string& name, const std::string& text) {
        std::ofstream(dir / name) << text;
        return dir / name;
    }
    /// Records a run of `script` into `recording`, then replays it on a fresh
    /// data folder; expects both traces to be identical and not empty.
    void RecordAndReplay(AppOptions recorded, const std::string& script) {
        recorded.script = Write("played.json", script);
        recorded.record = dir / "recording.json";
        recorded.trace = dir / "recorded.jsonl";
        ASSERT_EQ(RunGame(recorded), 0);

        AppOptions replay = options;
        replay.dataDir = dir / "replay_data";
        replay.script = recorded.record;
        replay.trace = dir / "replayed.jsonl";
        ASSERT_EQ(RunGame(replay), 0);

        const auto original = Lines(recorded.trace);
        ASSERT_GT(original.size(), 3u);
        EXPECT_EQ(Lines(replay.trace), original);
        auto any = [&](const char* event) {
            return std::any_of(original.begin(), original.end(), [&](const std::string& line) {
                return line.find(event) != std::string::npos;
            });
        };
        // The run reaches a decision, unless a gift offered over the level takes the stroke.
        EXPECT_TRUE(any(R"("event":"outcome")") || any(R"("event":"popup_opened")"));
    }
};

TEST_F(ReplayTest, APlayedRunReplaysWithTheSameTrace) {
    // A failed scribble, a retry, the hint drawn, then taps on the win screen.
    RecordAndReplay(options, R"({"events": [
        {"t": 0.8, "press": [200, 500]},
        {"t": 0.9, "drag": {"to": [260, 560], "duration": 0.3}},
        {"t": 1.3, "release": [260, 560]},
        {"t": 6.0, "action": "draw_hint"},
        {"t": 14.0, "press": [270, 700]}, {"t": 14.05, "release": [270, 700]},
        {"t": 16.0, "quit": true}]})");

    const nlohmann::json recording = nlohmann::json::parse(std::ifstream(dir / "recording.json"));
    EXPECT_EQ(recording["start"]["level"], 1);
    EXPECT_EQ(recording["start"]["scene"], "Scenes/Main");
    // The replay stops after the frame the run stopped in.
    EXPECT_EQ(recording["events"].back().value("quit", false), true);
    EXPECT_NEAR(recording["events"].back()["t"].get<double>(), 16.0, 1.0 / 60.0);
    bool anyPress = false;
    for (const auto& e : recording["events"]) anyPress |= e.contains("press");
    EXPECT_TRUE(anyPress);
}

TEST_F(ReplayTest, ARunWithARewardedVideoReplaysWithTheSameTrace) {
    // Where the Extra coin button and the video's close button are, and when
    // the win screen opens, found by playing the same start once (on a data
    // folder of its own, so the recorded run starts from a fresh save too).
    const std::filesystem::path dataDir = options.dataDir;
    options.dataDir = dir / "probe_data";
    Start(R"({"events": [{"t": 1.0, "action": "draw_hint"}]})");
    ASSERT_TRUE(RunUntil([&] { return Shown(win()); }, 20.0f));
    auto screenPoint = [](engine::GameObject& object) {
        const auto corners = engine::RectTransform::Of(object).GetWorldCorners();
        const engine::Vec3 centre{(corners[0].x + corners[2].x) / 2,
                                  (corners[0].y + corners[2].y) / 2, 0.0f};
        return engine::Camera::main()->WorldToScreenPoint(centre).xy();
    };
    const double winShown = engine().time().unscaledTime;
    RunUntil([] { return false; }, 3.0f);  // the screen's buttons have come in
    const engine::Vec2 extra = screenPoint(*win()->btnExtraCoin);
    win()->OnClickExtraCoin();
    auto* video = dynamic_cast<RewardedVideoOverlay*>(Bridge::Instance()->rewardedVideo());
    ASSERT_TRUE(video && video->isShowing());
    const double videoSeconds = video->length();
    ASSERT_TRUE(RunUntil([&] { return video->isRewardReady(); }, 10.0f));
    RunUntil([] { return false; }, 1.0f);  // the close button has grown
    const engine::Vec2 close = screenPoint(*video->btnClose);
    app.reset();
    options.dataDir = dataDir;

    const double tapExtra = winShown + 3.0;
    const double tapClose = tapExtra + videoSeconds + 2.0;
    auto tap = [](double t, engine::Vec2 at) {
        return fmt::format(R"({{"t": {:.3f}, "press": [{:.1f}, {:.1f}]}}, )"
                           R"({{"t": {:.3f}, "release": [{:.1f}, {:.1f}]}}, )",
                           t, at.x, at.y, t + 0.05, at.x, at.y);
    };
    RecordAndReplay(options,
                    R"({"events": [{"t": 1.0, "action": "draw_hint"}, )" + tap(tapExtra, extra) +
                        tap(tapClose, close) +
                        fmt::format(R"({{"t": {:.3f}, "quit": true}}]}})", tapClose + 2.0));
    const auto recorded = Lines(dir / "recorded.jsonl");
    auto count = [&](const char* event) {
        return std::count_if(recorded.begin(), recorded.end(), [&](const std::string& line) {
            return line.find(event) != std::string::npos;
        });
    };
    EXPECT_EQ(count(R"("event":"ad_shown")"), 1);
    EXPECT_EQ(count(R"("event":"ad_rewarded")"), 1);
    EXPECT_EQ(count(R"("event":"ad_closed")"), 1);
    EXPECT_GE(count(R"("event":"ad_loaded")"), 2) << "the next video loads after the close";
}

TEST_F(ReplayTest, AReplayStartsFromTheRecordedSaveAndLeavesThePlayersSaveAlone) {
    {
        engine::Context context;
        auto store = engine::PreferenceStore::Open(options.dataDir);
        engine::prefs::Install(store.get());
        LocalStorage::SetCurrentLevelID(3);
        store->SetInt("NumberOfCoinKey", 777);
        engine::prefs::Install(nullptr);
    }
    RecordAndReplay(options, R"({"events": [{"t": 1.0, "action": "draw_hint"},
                                            {"t": 7.0, "quit": true}]})");
    const nlohmann::json start =
        nlohmann::json::parse(std::ifstream(dir / "recording.json"))["start"];
    EXPECT_EQ(start["level"], 3);
    EXPECT_EQ(start["save"]["NumberOfCoinKey"], 777);
    EXPECT_FALSE(std::filesystem::exists(dir / "replay_data" / "prefs.sqlite3"))
        << "a replay keeps its copy of the save in memory";
}

TEST_F(ReplayTest, EveryLevelsHintRunReplaysWithTheSameTrace) {
    Start();  // sets up the resource roots the level count is read from
    const int last = LastLevelNumber();
    app.reset();
    ASSERT_GE(last, 40);
    for (int n = 1; n <= last; ++n) {
        SCOPED_TRACE("level " + std::to_string(n));
        AppOptions o = options;
        o.level = n;
        RecordAndReplay(o, R"({"events": [{"t": 0.5, "action": "draw_hint"},
                                          {"t": 30.0, "quit": true}]})");
        if (HasFailure()) break;
    }
}

TEST_F(ReplayTest, ABrokenRecordingIsRefusedNamingTheFileAndTheField) {
    struct Case {
        const char* start;
        const char* expected;
    };
    const Case cases[] = {
        {R"({"level": 0})", "/start: \"level\" must be a level number"},
        {R"({"level": 2, "seed": -4})", "/start: \"seed\" must be a whole number"},
        {R"({"level": 2, "save": {"CoinsKey": [1]}})",
         "/start: save \"CoinsKey\": expected a number or a string"},
        {R"({"level": 2, "save": {"CoinsKey": 5000000000}})", "does not fit a stored integer"},
        {R"({"level": 2, "save": {"BestKey": 1e300}})", "does not fit a stored float"},
        {R"({"level": 2, "scene": ""})", "/start: \"scene\" must be a resource path"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.start);
        AppOptions o = options;
        o.script = Write("bad.json", std::string(R"({"start": )") + c.start +
                                         R"(, "events": [{"t": 1.0, "quit": true}]})");
        engine::Context context;
        GameApp game(o);
        ::testing::internal::CaptureStderr();
        EXPECT_FALSE(game.StartHeadless());
        const std::string err = ::testing::internal::GetCapturedStderr();
        EXPECT_NE(err.find("bad.json"), std::string::npos) << err;
        EXPECT_NE(err.find(c.expected), std::string::npos) << err;
    }
}

}  // namespace
}  // namespace apptest
