// ScreenCover: runs a step under whatever covers the display while it
// changes (the screens' fade). Level play asks for a cover without knowing
// who draws it; the screen controller installs itself while it lives. With
// nothing installed (a scene without screens) the step runs at once.
//
// The installed cover belongs to the current engine::Context, so separate
// contexts (tests, threads) never share one.
#pragma once

#include <functional>

#include "game/common/callback.h"

class ScreenCover {
public:
    ScreenCover() = delete;

    using Cover = std::function<void(Callback)>;

    /// Runs `step` (may be empty) under the installed cover, or at once without one.
    static void Run(Callback step);
    /// Installs `cover` (replacing any other); `owner` names it for Uninstall.
    static void Install(const void* owner, Cover cover);
    /// Removes the cover installed by `owner`; nothing when another one is installed.
    static void Uninstall(const void* owner);
};
