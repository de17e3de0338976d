// InputUtil: pointer questions the drawing step asks.
#pragma once

class InputUtil {
public:
    /// True when a UI element that takes the pointer lies under it, so a
    /// press there never starts a path.
    static bool CheckTouchUI();
};
