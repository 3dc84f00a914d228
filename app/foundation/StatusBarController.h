#pragma once

#include <cstdint>

namespace podium {

// Shows or hides the Android status bar through the engine's screen and Android bridge. The platform's
// errors are not caught: they reach the caller. Main thread only.
class StatusBarController {
public:
    // Both window flags that decide the status bar: full screen and force-not-full-screen.
    static constexpr int32_t FullScreenFlags = 0x400 | 0x800;

    static void Show();
    // Also lets the content extend into a display cutout on the short edges.
    static void Hide();
};

} // namespace podium
