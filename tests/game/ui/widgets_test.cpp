// BaseButton's press animation and sound, ScaleScreen's widening, and
// ParticleMask's start and stop on crossings.
#include <gtest/gtest.h>

#include <string>

#include "engine/audio/audio.h"
#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/render/particle_system.h"
#include "engine/ui/button.h"
#include "game/audio/sound_controller.h"
#include "game/hazards/screen_props.h"
#include "game/ui/base_button.h"
#include "game/ui/particle_mask.h"
#include "tests/game/ui/ui_fixture.h"

namespace uitest {
namespace {

using engine::Vec3;

// Drives three widgets on the virtual clock and reads back scale, camera size and particle state.
// The button tests share one scene, with sound sources that stay quiet on waking and a counter
// bumped by the button's completion callback. A press enters through the engine's Button or
// through ButtonClick, and its effect is read from isAnimRun, the local scale, the voices on the
// effects source and that counter. The other two tests need only the bare scene and build their
// own objects in it.
class BaseButtonTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        engine::GameObject* soundObject = Make("SoundController");
        // Play on awake is off so that the voices counted by Clicks() come from presses, not from
        // the source waking.
        auto source = [&](const char* name) {
            auto* s = Make(name, &soundObject->transform())->AddComponent<engine::AudioSource>();
            s->SetPlayOnAwake(false);
            return s;
        };
        effects = source("Effects");
        sound = soundObject->AddComponent<SoundController>();
        sound->audioSource = effects;
        sound->backgroundAudioSource = source("Music");
        sound->drawAudioSource = source("Draw");
        sound->mainButton = engine::AudioClip::Silence("click", 0.5f);
        engine::GameObject* object = Element("Play");
        clicks = object->AddComponent<engine::Button>();
        button = object->AddComponent<BaseButton>();
        button->completedAnimCallback.AddListener([this] { ++completed; });
        // One frame lets the new components start before a test clicks.
        engine.Frame();
    }
    // Audio::Of takes a non-const engine, so this const method casts the const away just to read
    // the voice count.
    size_t Clicks() const {
        return engine::Audio::Of(const_cast<engine::Engine&>(engine)).Voices(*effects).size();
    }

    engine::AudioSource* effects = nullptr;
    SoundController* sound = nullptr;
    engine::Button* clicks = nullptr;
    BaseButton* button = nullptr;
    int completed = 0;
};

TEST_F(BaseButtonTest, PressGrowsToPercentWithFlatDepthThenReturns) {
    clicks->Click();
    EXPECT_TRUE(button->isAnimRun);
    EXPECT_EQ(Clicks(), 1u);
    // Frames rounds up, so the growing half has ended here. percentScale is left at its default,
    // which turns a rest scale of 1 into 1.1, while z goes to 0. The callback belongs to the end
    // of the second half, so the counter is still 0.
    engine.RunFrames(Frames(BaseButton::kHalfAnimSeconds));
    const Vec3 peak = button->transform().localScale();
    EXPECT_NEAR(peak.x, 1.1f, 1e-5f);
    EXPECT_NEAR(peak.y, 1.1f, 1e-5f);
    EXPECT_NEAR(peak.z, 0.0f, 1e-5f);
    EXPECT_EQ(completed, 0);
    engine.RunFrames(Frames(BaseButton::kHalfAnimSeconds));
    const Vec3 back = button->transform().localScale();
    EXPECT_NEAR(back.x, 1.0f, 1e-5f);
    EXPECT_NEAR(back.z, 1.0f, 1e-5f) << "returns to the scale at the press";
    EXPECT_FALSE(button->isAnimRun);
    EXPECT_EQ(completed, 1);
}

TEST_F(BaseButtonTest, PressesWhileAnimatingAreDroppedWithoutSound) {
    // A rest scale other than 1 shows that the percentage applies to the scale at the press: 150
    // percent of 2 peaks at 3.
    button->transform().SetLocalScale(Vec3{2.0f, 2.0f, 1.0f});
    button->percentScale = 150.0f;
    clicks->Click();
    // Two frames in, the scale has left 2. A press accepted now would take that in-between value
    // as its rest scale, and the button would not return to 2.
    engine.RunFrames(2);
    clicks->Click();
    button->ButtonClick();
    EXPECT_EQ(Clicks(), 1u);
    engine.RunFrames(Frames(2.0f * BaseButton::kHalfAnimSeconds));
    EXPECT_EQ(completed, 1);
    EXPECT_NEAR(button->transform().localScale().x, 2.0f, 1e-5f)
        << "the dropped presses did not move the rest scale";

    // The count of 2 includes the first press, whose voice must still be listed after a whole
    // animation.
    clicks->Click();
    EXPECT_EQ(Clicks(), 2u) << "accepted again once the animation ended";
    engine.RunFrames(Frames(BaseButton::kHalfAnimSeconds));
    EXPECT_NEAR(button->transform().localScale().x, 3.0f, 1e-5f);
}

TEST_F(BaseButtonTest, SilentButtonAnimatesWithoutSound) {
    button->isSound = false;
    clicks->Click();
    EXPECT_EQ(Clicks(), 0u);
    EXPECT_TRUE(button->isAnimRun);
    scene().DestroyImmediate(sound->gameObject());
    button->isSound = true;
    // The first animation has to run out before the next click. Otherwise that click would be
    // dropped, and isAnimRun would be true because of the old press.
    engine.RunFrames(Frames(2.0f * BaseButton::kHalfAnimSeconds));
    clicks->Click();  // no sound controller: the press still animates
    EXPECT_TRUE(button->isAnimRun);
}

struct ScaleScreenCase {
    int width, height;
    float expectedSize;
};

TEST_F(UiTest, ScaleScreenWidensOnlyOnNarrowerDisplays) {
    const ScaleScreenCase cases[] = {
        {1080, 2340, 12.1875f},  // 0.5625 / 0.4615
        {1536, 2048, 10.0f},     // wider than the reference: stays
        {1080, 1920, 10.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        // The display is set before the object wakes, because the camera size is checked straight
        // after activation with no frame in between. For 1080x2340 the size becomes 10 x 0.5625 /
        // 0.4615 = 12.1875, which keeps the visible width at 11.25 units, the same as size 10 at
        // 1080x1920.
        UseDisplay(c.width, c.height);
        engine::GameObject* object = Make("StageCamera", nullptr, false);
        auto* cam = object->AddComponent<engine::Camera>();
        cam->SetOrthographicSize(10.0f);
        auto* view = object->AddComponent<ScaleScreen>();
        view->UICanvas = scaler;
        object->SetActive(true);  // wakes with its fields set, as a template does
        EXPECT_EQ(view->c.get(), cam);
        EXPECT_NEAR(cam->orthographicSize(), c.expectedSize, 1e-3f);
        scene().DestroyImmediate(object);
    }
}

TEST_F(UiTest, ParticleMaskStartsAndStopsOnlyOnCrossings) {
    // 200 x 200 canvas units at the centre: world corners at +-1 (9.6 / 960 per unit).
    engine::GameObject* maskObject = Element("Viewport");
    engine::RectTransform::Of(*maskObject).SetSizeDelta({200.0f, 200.0f});
    engine::GameObject* effect = Make("Sparkles");
    effect->transform().SetPosition(Vec3{3.0f, 0.0f, 0.0f});
    auto* particles = effect->AddComponent<engine::ParticleSystem>();
    auto* mask = effect->AddComponent<ParticleMask>();
    mask->maskObject = maskObject;
    engine.Frame();
    EXPECT_EQ(mask->particles.get(), particles);
    EXPECT_FALSE(particles->isPlaying()) << "stopped at start";

    effect->transform().SetPosition(Vec3{0.5f, -0.5f, 0.0f});
    engine.Frame();
    EXPECT_TRUE(particles->isPlaying());
    EXPECT_TRUE(mask->isPlaying);

    effect->transform().SetPosition(Vec3{1.0f, 0.0f, 0.0f});  // on the edge: outside
    engine.Frame();
    EXPECT_FALSE(particles->isPlaying());
    EXPECT_FALSE(mask->isPlaying);

    // The mask still remembers being outside, so these frames bring no change of side for it to
    // act on.
    particles->Play();  // started by other code while outside
    engine.RunFrames(3);
    EXPECT_TRUE(particles->isPlaying()) << "no crossing, so the mask leaves it alone";

    // The frame spent inside is needed: only then is the move to y = 5 a crossing. It also leaves
    // along y, where the earlier exit was along x.
    effect->transform().SetPosition(Vec3{0.0f, 0.0f, 0.0f});
    engine.Frame();
    effect->transform().SetPosition(Vec3{0.0f, 5.0f, 0.0f});
    engine.Frame();
    EXPECT_FALSE(particles->isPlaying());
}

}  // namespace
}  // namespace uitest
