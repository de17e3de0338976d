// The fly-to-counter effect: how a total splits into icons, the icons'
// flights, the end of an effect, and the coin fly-in of the screen controller.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/prefs/preference_store.h"
#include "engine/render/camera.h"
#include "engine/resources/asset_cache.h"
#include "engine/resources/resource_paths.h"
#include "engine/resources/resources.h"
#include "engine/tween/tween_manager.h"
#include "engine/ui/canvas.h"
#include "engine/ui/event_system.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_types.h"
#include "game/progress/local_storage.h"
#include "game/ui/fly_view_manager.h"
#include "game/ui/obj_fly.h"
#include "game/ui/ui_controller.h"
#include "game/ui/ui_game_types.h"
#include "tests/support/test_support.h"

namespace {

using engine::GameObject;
using engine::Vec2;
using engine::Vec3;

// One frame step at 60 frames a second; the timing checks use it as their slack, because launches
// and endings fall on frame boundaries.
constexpr float kFrame = 1.0f / 60.0f;

/// World points through the canvas's scale differ from the exact values in the last bits.
void ExpectAt(Vec2 actual, Vec2 expected, float tolerance = 1e-4f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
}

// The environment variable wins if set. Otherwise the path climbs four parents from this source
// file: to tests/game/ui, tests/game, tests and then the root that holds "resources". Moving the
// file to another depth means changing the number of steps.
std::filesystem::path SourceResources() {
    if (const char* env = std::getenv("INKWAY_RESOURCES")) return env;
    return std::filesystem::path(__FILE__).parent_path().parent_path().parent_path().parent_path() /
           "resources";
}

/// Records every icon launch (value, curve index, game time) before flying it.
class RecordingFly : public FlyViewManager {
public:
    struct Launch {
        double value;
        int index;
        double time;
    };
    std::vector<Launch> launches;

protected:
    // This override is a plain function that returns the base task, not a coroutine itself, so the
    // launch is recorded at the moment of the call, in launch order and with the game time of that
    // frame.
    engine::Task IECollectOne(double value, Vec3 position, int index) override {
        launches.push_back({value, index, time().time});
        return FlyViewManager::IECollectOne(value, position, index);
    }
};

/// A UI canvas with the game's coin icon template, a fly manager on the
/// canvas and a target element standing in for the counter's coin.
class FlyViewTest : public engine::testing::EngineTest {
protected:
    void SetUp() override {
        // The preference store and the resource root come first, because the steps below load a
        // template and later tests write stored values through LocalStorage.
        engine::prefs::Install(store.get());
        engine::ResourcePaths::ClearRoots();
        engine::ResourcePaths::AddRoot(SourceResources());
        RegisterUiGameTypes();
        engine::TweenManager::Of(engine);
        engine::EventSystem::Of(engine);  // with the UI and render systems
        GameObject* cameraObject = Make("Main Camera");
        cameraObject->SetTag("MainCamera");
        cameraObject->AddComponent<engine::Camera>()->SetOrthographicSize(9.6f);
        canvas = Make("Canvas");
        canvas->AddComponent<engine::Canvas>();
        GameObject* managerObject =
            engine::CreateUiObject(scene(), "FlyView", &canvas->transform());
        fly = managerObject->AddComponent<RecordingFly>();
        // A fixed seed makes the random spread of the icons the same on every run.
        fly->SeedRandom(7);
        fly->coinFlyObj = engine::Resources::Load("UI/FlyCoin");
        // A fatal failure in SetUp keeps the test body from running, so no test goes on with an
        // empty template.
        ASSERT_TRUE(fly->coinFlyObj);
        target = engine::CreateUiObject(scene(), "Coin", &canvas->transform());
        // The spread test depends on this position: its start at (-2, 6) is meant to lie 6 units
        // to the left.
        target->transform().SetPosition({4.0f, 6.0f, 0.0f});
        fly->SetTargetTran(engine::Ref<GameObject>(target));
        fly->SetFlyObjParent(engine::Ref<GameObject>(managerObject));
        counter = engine::CreateUiObject(scene(), "Counter", &canvas->transform())
                      ->AddComponent<engine::Text>();
        fly->SetStoreSth(engine::Ref<engine::Text>(counter));
        // One frame lets the new components start before a test uses them.
        engine.Frame();
    }

    /// An icon of the game's template, outside any effect.
    ObjFly* MakeIcon(Vec3 at) {
        // Generating an icon also enters it in the manager's list, on which effects wait. Taking
        // it out again leaves an icon that a test can fly by hand without holding any effect back.
        ObjFly* icon = fly->GenerateFlyObj(at);
        fly->RemoveFlyObjToList(icon);
        return icon;
    }

    engine::log::Capture quiet;  // generated sprites are not built for these tests
    // Held in memory and created anew with each fixture, so stored values do not pass from one
    // test to the next.
    std::unique_ptr<engine::PreferenceStore> store = engine::PreferenceStore::InMemory();
    GameObject* canvas = nullptr;
    RecordingFly* fly = nullptr;
    GameObject* target = nullptr;
    engine::Text* counter = nullptr;
};

// The expected eases fit 1 - (1 - t)^3: t = 0.5 gives 1 - 0.125 = 0.875, and t = 1.2 gives 1 +
// 0.008 = 1.008, past the end value.
TEST(ObjFlyFormulas, EaseLerpAndCurve) {
    EXPECT_FLOAT_EQ(ObjFly::GetX(0.0f), 0.0f);
    EXPECT_FLOAT_EQ(ObjFly::GetX(0.5f), 0.875f);
    EXPECT_FLOAT_EQ(ObjFly::GetX(1.0f), 1.0f);
    EXPECT_FLOAT_EQ(ObjFly::GetX(1.2f), 1.008f) << "not clamped";
    EXPECT_EQ(ObjFly::Lefp({0, 0}, {2, 4}, 1.5f), (Vec2{3, 6})) << "not clamped";
    const Vec2 a{0, 0}, b{2, 4}, c{4, 0};
    EXPECT_EQ(ObjFly::QuadraticCurveLerp(a, b, c, 0.0f), a);
    EXPECT_EQ(ObjFly::QuadraticCurveLerp(a, b, c, 1.0f), c);
    // Halfway along a quadratic curve the weights are 0.25, 0.5 and 0.25: x = 0.5 * 2 + 0.25 * 4 =
    // 2 and y = 0.5 * 4 = 2.
    EXPECT_EQ(ObjFly::QuadraticCurveLerp(a, b, c, 0.5f), (Vec2{2, 2}));
    // Consecutive icons bow to opposite sides.
    EXPECT_EQ(ObjFly::CurveControlPoint({1, 3}, {3, 6}, 2), (Vec2{3.0f, 6.0f}));
    // Only the sign of x depends on the index here: 2 gives x = 3 and 1 gives x = -3, while y
    // stays 6.
    EXPECT_EQ(ObjFly::CurveControlPoint({1, 3}, {3, 6}, 1), (Vec2{-3.0f, 6.0f}));
}

TEST_F(FlyViewTest, TotalsSplitIntoIconsWithTheirValuesAndIndices) {
    struct Case {
        double total;
        std::vector<double> values;
        std::vector<int> indices;
    };
    // Above eight, the total is split over eight icons by whole division and the last one takes
    // the remainder as well: 25 is 7 * 3 + 4 and 17 is 7 * 2 + 3. Up to eight, each icon carries
    // 1. The indices start at 1 in the first case and at 0 in the second, which changes the side
    // to which each icon bows.
    const Case cases[] = {
        {25, {3, 3, 3, 3, 3, 3, 3, 4}, {1, 2, 3, 4, 5, 6, 7, 8}},
        {8, {1, 1, 1, 1, 1, 1, 1, 1}, {0, 1, 2, 3, 4, 5, 6, 7}},
        {5, {1, 1, 1, 1, 1}, {0, 1, 2, 3, 4}},
        {1, {1}, {0}},
        {17, {2, 2, 2, 2, 2, 2, 2, 3}, {1, 2, 3, 4, 5, 6, 7, 8}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.total);
        fly->launches.clear();
        fly->Collect(c.total, {-3.0f, -4.0f, 0.0f}, nullptr);
        // Long enough for every launch: even at the widest gap accepted below, about 0.047 s, the
        // eighth icon leaves after roughly 0.33 s.
        engine.RunSeconds(0.5f);
        ASSERT_EQ(fly->launches.size(), c.values.size());
        for (size_t i = 0; i < c.values.size(); ++i) {
            EXPECT_EQ(fly->launches[i].value, c.values[i]) << i;
            EXPECT_EQ(fly->launches[i].index, c.indices[i]) << i;
        }
        // The first icon goes at once, the others 0.03 s apart (to the next frame).
        for (size_t i = 1; i < fly->launches.size(); ++i) {
            const double gap = fly->launches[i].time - fly->launches[i - 1].time;
            EXPECT_GE(gap, FlyViewManager::kLaunchGap - 1e-6) << i;
            EXPECT_LE(gap, FlyViewManager::kLaunchGap + kFrame + 1e-6) << i;
        }
        // Lets the last flights land, so that the next case starts with an empty list and its
        // launches are not mixed with old icons.
        engine.RunSeconds(1.5f);
        EXPECT_TRUE(fly->listFlyObj.empty());
    }
}

TEST_F(FlyViewTest, IconsAreBornAtTheStartUnderTheFlyParent) {
    fly->Collect(3, {-3.0f, -4.0f, 0.0f}, nullptr);
    // Checked before any frame has run: Collect launches the first icon within the call itself.
    ASSERT_EQ(fly->listFlyObj.size(), 1u) << "the first icon is there at once";
    ObjFly* icon = fly->listFlyObj[0].get();
    EXPECT_EQ(icon->transform().parent(), &fly->transform());
    EXPECT_FLOAT_EQ(icon->transform().localPosition().z, 0.0f);
    EXPECT_EQ(icon->transform().localScale(), (Vec3{1, 1, 1}));
    engine.Frame();
    const Vec2 p = icon->Position();
    EXPECT_NEAR(p.x, -3.0f, 1.0f)
        << "still near the start, not where the template's layout puts it";
    EXPECT_NEAR(p.y, -4.0f, 1.0f);
}

TEST_F(FlyViewTest, SpreadGrowsWithTheDistanceAndIsZeroAtTheTarget) {
    // The spread is scaled by the distance, so at the target it is exactly zero whatever the
    // random draw, and an exact comparison holds.
    EXPECT_EQ(fly->RandomPos(target->transform().position()), (Vec3{}));
    const Vec3 start{-2.0f, 6.0f, 0.0f};  // 6 units left of the target
    // Many draws probe the random range. The limit is a tenth of the distance, 0.6 for 6 units; x
    // may go to either side, y only upwards, and z stays 0.
    for (int i = 0; i < 200; ++i) {
        const Vec3 offset = fly->RandomPos(start);
        ASSERT_LE(std::fabs(offset.x), 0.6f + 1e-5f);
        ASSERT_GE(offset.y, 0.0f);
        ASSERT_LE(offset.y, 0.6f + 1e-5f);
        ASSERT_EQ(offset.z, 0.0f);
    }
}

TEST_F(FlyViewTest, StraightFlightEasesOutAndEndsOnThePoint) {
    ObjFly* icon = MakeIcon({0.0f, 0.0f, 0.0f});
    // Read from the placed icon and not assumed to be 0, then compared after the flight, whose end
    // point has a different z of 5 that must be ignored.
    const float z = icon->transform().position().z;
    int done = 0;
    icon->FlyTo(Vec3{6.0f, 3.0f, 5.0f}, 0.5f, [&] { ++done; });
    engine.RunFrames(14);  // 15 frame steps taken counting the one at the start: t = 0.25 s
    // Half of the 0.5 s flight has passed, so the ease is GetX(0.5) = 0.875 and the icon should be
    // near (5.25, 2.625), well beyond the midpoint of the line.
    const float c = ObjFly::GetX(0.25f / 0.5f);
    EXPECT_NEAR(icon->Position().x, 6.0f * c, 1e-3f);
    EXPECT_NEAR(icon->Position().y, 3.0f * c, 1e-3f);
    engine.RunSeconds(0.3f);
    EXPECT_EQ(done, 1);
    ExpectAt(icon->Position(), {6.0f, 3.0f});
    EXPECT_FLOAT_EQ(icon->transform().position().z, z) << "a flight keeps the icon's z";
}

TEST_F(FlyViewTest, ANewFlightReplacesTheRunningOne) {
    ObjFly* icon = MakeIcon({0.0f, 0.0f, 0.0f});
    int first = 0, second = 0;
    icon->FlyTo(Vec3{5.0f, 0.0f, 0.0f}, 0.5f, [&] { ++first; });
    engine.RunFrames(5);
    // Five frames are about 0.08 s, so the first flight is still running when this one takes over
    // from wherever the icon is.
    icon->FlyTo(
        engine::Ref<GameObject>(target), 0.5f, [&] { ++second; }, 0);
    // Runs past the end of both flights, so a first flight that had survived would have called its
    // callback by now.
    engine.RunSeconds(1.0f);
    EXPECT_EQ(first, 0) << "the replaced flight never completes";
    EXPECT_EQ(second, 1);
    ExpectAt(icon->Position(), target->transform().position().xy());
    // The handle to the flight has to be empty after landing, not only after a replacement.
    EXPECT_FALSE(icon->coFly);
}

TEST_F(FlyViewTest, CurvedFlightEndsOnAMovedTarget) {
    ObjFly* icon = MakeIcon({-3.0f, -4.0f, 0.0f});
    Vec2 landed{};
    // The position is taken inside the callback, which proves that the icon is already on the end
    // point when completion is reported.
    icon->FlyTo(
        engine::Ref<GameObject>(target), 0.5f, [&] { landed = icon->Position(); }, 1);
    engine.RunFrames(10);
    // Moved after about 0.17 s of a 0.5 s flight: the curve has to follow the target's current
    // position, not the one it had at the launch.
    target->transform().SetPosition({-5.0f, 8.0f, 0.0f});
    engine.RunSeconds(0.5f);
    ExpectAt(landed, {-5.0f, 8.0f});

    // A target destroyed on the way: the flight still ends, where it was last headed.
    int done = 0;
    // The icon stands where the target stands, so this flight starts and ends at (-5, 8).
    icon->FlyTo(
        engine::Ref<GameObject>(target), 0.5f, [&] { ++done; }, 2);
    engine.RunFrames(5);
    scene().Destroy(target);
    engine.RunSeconds(0.6f);
    EXPECT_EQ(done, 1);
    ExpectAt(icon->Position(), {-5.0f, 8.0f});
}

TEST_F(FlyViewTest, CompletionRunsOnceTheLastIconIsGone) {
    int completed = 0;
    double completedAt = 0.0;
    fly->Collect(25, {-3.0f, -4.0f, 0.0f}, [&] {
        ++completed;
        completedAt = engine.time().time;
    });
    bool pulsed = false;
    // Steps one frame at a time to catch the exact frame of completion; the limit of 120 frames,
    // or 2 s, keeps a callback that never comes from looping for ever.
    for (int frame = 0; frame < 120 && completed == 0; ++frame) {
        // Taken before the frame runs, so it tells whether the list was already empty when the
        // completing frame began.
        const size_t before = fly->listFlyObj.size();
        engine.Frame();
        if (counter->transform().localScale().x > 1.0f) pulsed = true;
        // The two checks below make sense only in the frame in which the callback ran.
        if (completed == 0) continue;
        EXPECT_EQ(before, 0u) << "the last icon had arrived in an earlier frame";
        EXPECT_EQ(fly->transform().childCount(), 0) << "every icon destroyed";
    }
    ASSERT_EQ(completed, 1);
    EXPECT_TRUE(pulsed) << "arrivals pulse the counter";
    const double lastLaunch = fly->launches.back().time;
    // An icon needs one second from its launch to its arrival, so the effect cannot end sooner
    // than that after the last launch. Four frames, about 0.067 s, are allowed for rounding to
    // frames and for the wait to notice the empty list.
    EXPECT_GE(completedAt, lastLaunch + 1.0);
    EXPECT_LE(completedAt, lastLaunch + 1.0 + 4 * kFrame);
    // Runs on after the end to show that the callback does not come twice and that the last pulse
    // settles.
    engine.RunSeconds(1.0f);
    EXPECT_EQ(completed, 1);
    EXPECT_NEAR(counter->transform().localScale().x, 1.0f, 1e-4f) << "the pulse returns to 1";
}

TEST_F(FlyViewTest, OverlappingEffectsEachWaitForEveryIcon) {
    int first = 0, second = 0;
    fly->Collect(1, {-3.0f, -4.0f, 0.0f}, [&] { ++first; });
    engine.RunSeconds(0.5f);
    fly->Collect(1, {-3.0f, -4.0f, 0.0f}, [&] { ++second; });
    // The first icon leaves at 0 s and lands near 1.0 s, the second leaves at 0.5 s and lands near
    // 1.5 s. At 1.25 s the first effect still waits, because both share one icon list; at 1.85 s
    // both have ended.
    engine.RunSeconds(0.75f);  // the first icon has landed, the second flies
    EXPECT_EQ(first, 0);
    engine.RunSeconds(0.6f);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 1);
}

TEST_F(FlyViewTest, CollectInCenterAndFromPointerIgnoreZero) {
    // A total of zero launches nothing, so both calls return without an icon, and a null callback
    // is accepted.
    fly->CollectInCenter(0, nullptr);
    fly->CollectFromMousePosition(0, nullptr);
    EXPECT_TRUE(fly->launches.empty());
    fly->CollectInCenter(1, nullptr);
    ASSERT_EQ(fly->listFlyObj.size(), 1u);
    // Born at the centre; its spread has taken the first of its steps.
    ExpectAt(fly->listFlyObj[0]->Position(), FlyViewManager::CenterUIPos().xy(), 0.2f);
}

TEST_F(FlyViewTest, AManagerGoneMidFlightStillReportsTheEnd) {
    int completed = 0;
    fly->Collect(25, {-3.0f, -4.0f, 0.0f}, [&] { ++completed; });
    engine.RunSeconds(0.3f);
    // Deactivating the manager empties the list within the call, while every icon is still short
    // of its one-second flight. The callback then has to come within two frames, and once only.
    fly->gameObject()->SetActive(false);
    EXPECT_TRUE(fly->listFlyObj.empty());
    engine.RunFrames(2);
    EXPECT_EQ(completed, 1);
    fly->gameObject()->SetActive(true);
    // If an icon of the broken-off effect were still listed, this one would wait on it and the
    // second completion would never come.
    fly->Collect(1, {0.0f, 0.0f, 0.0f}, [&] { ++completed; });
    engine.RunSeconds(1.2f);
    EXPECT_EQ(completed, 2) << "no stale icon holds a later effect back";
}

TEST_F(FlyViewTest, AMissingIconTemplateIsReportedAndTheEffectStillEnds) {
    fly->coinFlyObj.reset();
    // A capture of its own, so the check sees only what is logged from here on and not the
    // messages of the set-up.
    engine::log::Capture log;
    int completed = 0;
    fly->Collect(2, {0.0f, 0.0f, 0.0f}, [&] { ++completed; });
    // Far shorter than the one-second flight: with no icon to wait for, the effect has to end
    // almost at once.
    engine.RunSeconds(0.2f);
    EXPECT_TRUE(log.ContainsFragment(engine::log::Level::Error, "coinFlyObj"));
    EXPECT_EQ(completed, 1);
}

/// The screen controller's coin fly-in through this manager.
class CoinFlyInTest : public FlyViewTest {
protected:
    void SetUp() override {
        FlyViewTest::SetUp();
        // The wallet is filled only after the base set-up has installed the preference store that
        // holds it.
        LocalStorage::SetNumberOfCoin(10);
        GameObject* root = engine::CreateUiObject(scene(), "UIController", &canvas->transform());
        group = engine::CreateUiObject(scene(), "CoinGroup", &root->transform());
        icon = engine::CreateUiObject(scene(), "CoinIcon", &group->transform());
        icon->transform().SetPosition({3.0f, 8.0f, 0.0f});
        GameObject* number = engine::CreateUiObject(scene(), "CoinText", &group->transform());
        ui = root->AddComponent<UIController>();
        ui->coinGroup = engine::Ref<GameObject>(group);
        ui->coinImage = engine::Ref<GameObject>(icon);
        ui->coinText = engine::Ref<engine::Text>(number->AddComponent<engine::Text>());
        ui->flyViewManager = engine::Ref<FlyViewManager>(fly);
        // The base fixture's target and counter are cleared, so a test can tell that the
        // controller itself sets them when a fly-in begins.
        fly->SetTargetTran(nullptr);
        fly->SetStoreSth(nullptr);
        engine.Frame();
    }
    UIController* ui = nullptr;
    GameObject* group = nullptr;
    GameObject* icon = nullptr;
};

TEST_F(CoinFlyInTest, CreditsAtOnceShowsOnArrivalAndUnblocksHalfASecondLater) {
    int completed = 0;
    ui->StartFlyViewCoin({-3.0f, -4.0f, 0.0f}, 7, [&] { ++completed; });
    EXPECT_TRUE(ui->isFlyingCoin);
    EXPECT_EQ(LocalStorage::NumberOfCoin(), 17) << "credited before the flight";
    // The controller points the shared manager at its own coin icon, text and group before
    // launching, but leaves the parent of the flying icons as it was.
    EXPECT_EQ(fly->targetTrans.get(), icon);
    EXPECT_EQ(fly->StoreSth(), ui->coinText.get());
    EXPECT_EQ(fly->StoreObjParent(), group);
    EXPECT_EQ(fly->FlyObjParent(), fly->gameObject());

    // Until the last coin has landed the counter keeps the old number.
    int frames = 0;
    // The loop runs at least ten frames even if the list were empty at first, and the assertion
    // inside stops it at 200 should the icons never land.
    while (!fly->listFlyObj.empty() || frames < 10) {
        ASSERT_LT(++frames, 200);
        EXPECT_EQ(ui->coinText->text(), "10");
        engine.Frame();
    }
    // The number changes on completion, which follows the emptying of the list by a frame or so.
    engine.RunFrames(2);
    EXPECT_EQ(ui->coinText->text(), "17");
    // The amount credited, 7 here, does not shape the flight: the icons are those of a total of
    // 25, the last one worth 4.
    EXPECT_EQ(fly->launches.size(), 8u) << "always the eight coins of 25";
    EXPECT_EQ(fly->launches.back().value, 4.0);

    // The hold begins on completion, somewhere in the two frames above. Stopping four frames short
    // of its length finds the guard still set, and the remaining four carry the time past the end.
    engine.RunSeconds(UIController::kFlyEndHoldSeconds - 4 * kFrame);
    EXPECT_TRUE(ui->isFlyingCoin);
    EXPECT_EQ(completed, 0);
    engine.RunSeconds(4 * kFrame);
    EXPECT_FALSE(ui->isFlyingCoin);
    EXPECT_EQ(completed, 1);
}

TEST_F(CoinFlyInTest, ZeroCoinsStillFlyEightAndHoldTheGuard) {
    ui->StartFlyViewCoin({0.0f, 0.0f, 0.0f}, 0, nullptr);
    engine.RunSeconds(0.3f);
    EXPECT_EQ(fly->launches.size(), 8u);
    EXPECT_EQ(LocalStorage::NumberOfCoin(), 10);
    EXPECT_TRUE(ui->isFlyingCoin);
    // One second for the last flight, half a second of hold and 0.1 s of slack for frame rounding.
    engine.RunSeconds(1.0f + 0.5f + 0.1f);
    EXPECT_FALSE(ui->isFlyingCoin);
}

TEST_F(CoinFlyInTest, AFlyManagerDestroyedMidFlightReleasesTheGuard) {
    int completed = 0;
    ui->StartFlyViewCoin({0.0f, 0.0f, 0.0f}, 5, [&] { ++completed; });
    // By now the eight icons have been launched but none has landed, so the manager goes in
    // mid-flight.
    engine.RunSeconds(0.4f);
    scene().Destroy(fly->gameObject());
    // Covers the half-second hold after the broken-off flight. The counter then shows 10 + 5 = 15,
    // although no coin arrived.
    engine.RunSeconds(0.6f);
    EXPECT_EQ(completed, 1);
    EXPECT_FALSE(ui->isFlyingCoin) << "the coin buttons are not blocked for good";
    EXPECT_EQ(ui->coinText->text(), "15");
}

}  // namespace
