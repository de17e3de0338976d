// Starting video for a window: the display is connected to once, for the
// check and the window together, and every start is matched by a stop.
#include "engine/platform/window.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "tests/support/test_support.h"

namespace engine {
namespace {

// Sets or clears an environment variable for one test.
class ScopedEnv {
public:
    ScopedEnv(const char* name, std::optional<std::string> value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        if (value) {
            ::setenv(name, value->c_str(), 1);
        } else {
            ::unsetenv(name);
        }
    }
    ~ScopedEnv() {
        if (old_) {
            ::setenv(name_, old_->c_str(), 1);
        } else {
            ::unsetenv(name_);
        }
    }

private:
    const char* name_;
    std::optional<std::string> old_;
};

WindowOptions SmallSoftwareWindow() {
    WindowOptions options;
    options.width = 64;
    options.height = 48;
    options.softwareRenderer = true;
    return options;
}

TEST(WindowVideoTest, VideoStartedForAWindowEndsWithIt) {
    ScopedEnv driver("SDL_VIDEODRIVER", "dummy");
    for (bool startFirst : {true, false}) {
        SCOPED_TRACE(startFirst ? "StartVideo, then Open" : "Open alone");
        std::string error;
        if (startFirst) ASSERT_TRUE(Window::StartVideo(SmallSoftwareWindow(), error)) << error;
        auto window = Window::Open(SmallSoftwareWindow(), error);
        ASSERT_TRUE(window) << error;
        EXPECT_EQ(window->width(), 64);
        window.reset();
        EXPECT_EQ(SDL_WasInit(SDL_INIT_VIDEO), 0u);
    }
}

TEST(WindowVideoTest, ADriverThatDrawsNowhereCountsOnlyWhenAskedFor) {
    // Dummy asked for by name: a window nobody sees is what was wanted.
    {
        ScopedEnv driver("SDL_VIDEODRIVER", "dummy");
        std::string reason;
        EXPECT_TRUE(Window::StartVideo(SmallSoftwareWindow(), reason)) << reason;
        auto window = Window::Open(SmallSoftwareWindow(), reason);
        ASSERT_TRUE(window) << reason;
    }
    // No display and no driver named: no window, a reason, and video stopped.
    ScopedEnv driver("SDL_VIDEODRIVER", std::nullopt);
    ScopedEnv x11("DISPLAY", std::nullopt);
    ScopedEnv wayland("WAYLAND_DISPLAY", std::nullopt);
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");  // a hint is not a request by name
    std::string reason;
    EXPECT_FALSE(Window::StartVideo(SmallSoftwareWindow(), reason));
    EXPECT_FALSE(reason.empty());
    EXPECT_EQ(SDL_WasInit(SDL_INIT_VIDEO), 0u);
    SDL_ResetHint(SDL_HINT_VIDEODRIVER);
}

}  // namespace
}  // namespace engine
