/*
 * Holds one cover per engine context and hands each step to it.
 */
#include "game/common/screen_cover.h"

#include <utility>

#include "engine/core/context.h"

namespace {

struct InstalledCover {
    const void* owner = nullptr;
    ScreenCover::Cover cover;
};

InstalledCover& Installed() { return engine::Context::Current().Get<InstalledCover>(); }

}  // namespace

void ScreenCover::Run(Callback step) {
    // A copy: the cover may install another while it runs.
    ScreenCover::Cover cover = Installed().cover;
    if (cover) {
        // From here the cover decides when the step runs.
        cover(std::move(step));
    } else if (step) {
        step();
    }
}

void ScreenCover::Install(const void* owner, Cover cover) {
    Installed() = InstalledCover{owner, std::move(cover)};
}

void ScreenCover::Uninstall(const void* owner) {
    InstalledCover& installed = Installed();
    // If A installs and then B does, A's late call finds B as owner and leaves it.
    if (installed.owner == owner) installed = InstalledCover{};
}
