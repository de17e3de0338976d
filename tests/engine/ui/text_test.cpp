// Text: finding a font (own font, INKWAY_FONT, search paths), the error
// when none exists, measuring, and rendering the string again only when
// what the picture shows changes.
#include "engine/ui/text.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "engine/render/offscreen_renderer.h"
#include "engine/render/render_system.h"
#include "engine/resources/resources.h"
#include "tests/engine/ui/ui_test_support.h"

namespace uitest {
namespace {

using engine::Fonts;
using engine::FontStyle;
using engine::Text;

// Sets or clears INKWAY_FONT for one test and restores it afterwards.
class FontEnvironment {
public:
    // A null value removes the variable, which is not the same as setting it to an empty string.
    explicit FontEnvironment(const char* value) {
        // The old value is copied before anything changes, because the pointer from getenv may no
        // longer be valid after setenv or unsetenv.
        if (const char* old = std::getenv(Fonts::kEnvironmentVariable)) saved_ = old;
        if (value)
            ::setenv(Fonts::kEnvironmentVariable, value, 1);
        else
            ::unsetenv(Fonts::kEnvironmentVariable);
    }
    ~FontEnvironment() {
        if (saved_)
            ::setenv(Fonts::kEnvironmentVariable, saved_->c_str(), 1);
        else
            ::unsetenv(Fonts::kEnvironmentVariable);
    }

private:
    // Empty when the variable was not set before, so the destructor removes it instead of
    // restoring an empty string.
    std::optional<std::string> saved_;
};

class TextTest : public UiTest {
protected:
    // The label looks for its default font while the component wakes in here, so a test has to set
    // the environment variable and the search paths before it calls this. The default placement is
    // a box of 800 x 200 units in the middle of the canvas.
    Text* Label(const std::string& text, Placement p = {{0.5f, 0.5f}, {0.5f, 0.5f}, {800, 200}}) {
        auto* t = Element("Label", p)->gameObject()->AddComponent<Text>();
        t->SetText(text);
        return t;
    }
    // Draws into a picture of 270 x 480 pixels, a quarter of the 1080 x 1920 unit canvas each way.
    // A test calls this before its first frame, so that its text is drawn with this renderer.
    void UseOffscreen() {
        std::string error;
        auto offscreen = engine::OffscreenRenderer::Create(270, 480, error);
        ASSERT_TRUE(offscreen) << error;
        engine::RenderSystem::Of(engine).SetRenderer(std::move(offscreen));
    }
};

TEST_F(TextTest, MissingFontLogsOneErrorNamingEveryPathTriedAndDrawsNothing) {
    // The variable and the lists of both styles all point at missing files, so a font installed on
    // the machine cannot be picked up.
    FontEnvironment env("/nonexistent/from_env.ttf");
    Fonts::SetSearchPaths(FontStyle::Normal, {"/nonexistent/regular.ttf"});
    Fonts::SetSearchPaths(FontStyle::Bold, {"/nonexistent/bold.ttf"});
    UseOffscreen();
    Text* text = Label("Level 3");  // reports the default fonts missing as it wakes
    // Starts after Label() so that the error logged on waking is not counted; the one error
    // expected below comes from the font set next.
    engine::log::Capture capture;
    text->SetFont("Fonts/Missing");
    EXPECT_FALSE(text->HasFont());
    engine.RunFrames(3);  // drawn three times, reported once

    // Stops the test on a wrong count, since the next line reads the last entry and needs one to
    // exist.
    ASSERT_EQ(capture.Count(engine::log::Level::Error), 1u);
    const std::string& message = capture.entries().back().message;
    for (const char* path : {"Fonts/Missing.ttf", "/nonexistent/from_env.ttf (from INKWAY_FONT)",
                             "/nonexistent/regular.ttf"})
        EXPECT_NE(message.find(path), std::string::npos) << path << " in: " << message;
    // The message gives the object's path in the scene, so the label without a font can be found.
    EXPECT_NE(message.find("\"Canvas/Label\""), std::string::npos) << message;
    EXPECT_EQ(text->renderCount(), 0);
    EXPECT_EQ(text->PreferredSize(), (Vec2{}));
}

TEST_F(TextTest, FontsAreFoundByEnvironmentThenSearchPaths) {
    // The monospaced face differs from the sans faces expected further down, so a match shows
    // which source the font came from.
    const std::filesystem::path mono = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf";
    if (!std::filesystem::exists(mono)) GTEST_SKIP() << "fonts-dejavu-core is not installed";
    std::vector<std::string> tried;
    {
        // Lives only in this block: its destructor puts the old value back before the second half
        // of the test clears the variable.
        FontEnvironment env(mono.c_str());
        Fonts::SetSearchPaths(FontStyle::Normal, {"/nonexistent/regular.ttf"});
        EXPECT_EQ(Fonts::Find(FontStyle::Normal, "", tried), mono);
    }
    // Without this, a font set in the developer's own environment could be found in place of the
    // ones in the search paths.
    FontEnvironment env(nullptr);
    Fonts::ResetSearchPaths();
    auto bold = Fonts::Find(FontStyle::Bold, "", tried);
    ASSERT_TRUE(bold);
    EXPECT_EQ(bold->filename(), "DejaVuSans-Bold.ttf");
    // The other style stands in when a style's own file is missing.
    Fonts::SetSearchPaths(FontStyle::Bold, {"/nonexistent/bold.ttf",
                                            "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"});
    EXPECT_EQ(Fonts::Find(FontStyle::Bold, "", tried)->filename(), "DejaVuSans.ttf");
    // Only paths that failed are listed; the file that was found is not among them.
    EXPECT_EQ(tried, (std::vector<std::string>{"/nonexistent/bold.ttf"}));
}

TEST_F(TextTest, PreferredSizeGrowsWithTheTextAndItsLines) {
    // Clears the variable so that a developer's own font cannot change the measured sizes.
    FontEnvironment env(nullptr);
    Text* text = Label("Hi");
    if (!text->HasFont()) GTEST_SKIP() << "no default font installed";
    text->SetFontSize(50);
    Vec2 shortSize = text->PreferredSize();
    text->SetText("Hi there, player");
    Vec2 longSize = text->PreferredSize();
    text->SetText("Hi\nthere");
    Vec2 twoLines = text->PreferredSize();
    EXPECT_GT(shortSize.x, 0);
    // Sixteen characters against two. A factor of 3 leaves ample room for letters of different
    // widths.
    EXPECT_GT(longSize.x, shortSize.x * 3);
    EXPECT_NEAR(longSize.y, shortSize.y, 1.0f);
    // A little under twice the height, since the step from line to line need not equal the height
    // of a single line.
    EXPECT_GT(twoLines.y, shortSize.y * 1.8f);
    // The em height is the font size in canvas units.
    EXPECT_NEAR(shortSize.y, 50 * 1.16f, 50 * 0.2f);
}

TEST_F(TextTest, RendersAgainOnlyWhenThePictureChanges) {
    FontEnvironment env(nullptr);
    UseOffscreen();
    Text* text = Label("1250");
    if (!text->HasFont()) GTEST_SKIP() << "no default font installed";
    engine.Frame();
    EXPECT_EQ(text->renderCount(), 1);
    engine.RunFrames(3);
    text->SetColor({1, 0.8f, 0, 0.5f});                   // tint only
    text->transform().SetLocalScale({1.2f, 1.2f, 1});     // a pulse
    text->rectTransform().SetAnchoredPosition({0, 300});  // a move
    engine.RunFrames(2);
    // Five more frames and three changes later the count is still 1: colour, scale and position
    // are applied to the picture already rendered.
    EXPECT_EQ(text->renderCount(), 1);

    struct Change {
        const char* what;
        void (*apply)(Text&);
    };
    // The changes add up on one label, so each has to differ from the state the earlier ones left,
    // or no new render would follow.
    const Change changes[] = {
        {"text", [](Text& t) { t.SetText("1300"); }},
        {"size", [](Text& t) { t.SetFontSize(60); }},
        {"style", [](Text& t) { t.SetFontStyle(FontStyle::Bold); }},
        {"wrap width",
         [](Text& t) {
             // Halves the width from 800 and keeps the height. The anchors are joined, so the size
             // delta is the size itself.
             t.rectTransform().SetSizeDelta({400, 200});
         }},
        {"outline", [](Text& t) { t.SetOutline(Color::Black(), 4); }},
    };
    int expected = 1;
    for (const auto& c : changes) {
        c.apply(*text);
        // Two frames for each change: the first renders the new picture, and the second would push
        // the count too high if the label rendered on every frame.
        engine.RunFrames(2);
        EXPECT_EQ(text->renderCount(), ++expected) << c.what;
    }
    // The display resolution changes the pixels per canvas unit.
    engine::Screen::SetSize(1536, 2048);  // canvas of 1080 x 1440 units on the same output
    // Makes the canvas follow the display's width: 1080 units across give 1080 * 2048 / 1536 =
    // 1440 down, where there were 1920 before.
    scaler->SetMatchWidthOrHeight(0);
    engine.Frame();
    EXPECT_EQ(text->renderCount(), ++expected) << "display change";
}

TEST_F(TextTest, TemplateRefusesBadSizesNamingTheField) {
    struct Case {
        const char* field;
        const char* fragment;
    };
    // Each field is spliced into the Text component, the second in the list, which is why the
    // error's path is expected to contain /components/1/.
    const Case cases[] = {
        {R"("fontSize": 0)", "fontSize must be above 0"},
        {R"("outlineWidth": -2)", "outlineWidth must be 0 or more"},
        {R"("horizontalAlign": "Middle")", "Middle"},
    };
    for (const auto& c : cases) {
        engine::log::Capture capture;
        std::string json =
            std::string(R"({"components": [{"type": "RectTransform"}, {"type": "Text", )") +
            c.field + "}]}";
        EXPECT_EQ(engine::Resources::InstantiateFromJson(json, "Tests/BadText",
                                                         &canvasObject->transform()),
                  nullptr);
        EXPECT_TRUE(capture.ContainsFragment(engine::log::Level::Error, c.fragment)) << c.field;
        EXPECT_TRUE(capture.ContainsFragment(engine::log::Level::Error, "/components/1/"))
            << c.field;
    }
}

}  // namespace
}  // namespace uitest
