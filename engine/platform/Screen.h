#pragma once

#include "engine/core/Event.h"

#include <cstdint>
#include <optional>

namespace engine {

enum class ScreenOrientation : int32_t {
    Portrait = 1,
    PortraitUpsideDown = 2,
    LandscapeLeft = 3,
    LandscapeRight = 4,
    Auto = 5,
};

const char* Name(ScreenOrientation orientation);

struct ScreenSize {
    int32_t width { 0 };
    int32_t height { 0 };
    bool operator==(const ScreenSize&) const = default;
};

// The screen the app draws on, in drawable pixels. The back end (or the headless app) reports the
// window's size with SetSize; the new size takes effect at phase 0 of the next frame, so every
// component of a frame sees one size. A portrait or landscape request whose aspect disagrees with the
// size swaps it (a desktop window cannot turn, so the window is resized instead); Auto leaves it.
// Main thread only.
class Screen {
public:
    static int32_t width();
    static int32_t height();
    static float dpi();

    // The last orientation requested.
    static ScreenOrientation orientation();
    static void setOrientation(ScreenOrientation orientation);
    // What the size shows: landscape when width >= height (the requested side, if it asked for one).
    static ScreenOrientation currentOrientation();

    static bool fullScreen();
    static void setFullScreen(bool fullScreen);

    // Sleep time-out in seconds, or NeverSleep, or SystemSetting (the device's own).
    static constexpr int32_t NeverSleep = -1;
    static constexpr int32_t SystemSetting = -2;
    static int32_t sleepTimeout();
    static void setSleepTimeout(int32_t timeout);
    static void setKeepAwake(bool keepAwake);
    static bool keepAwake() { return sleepTimeout() == NeverSleep; }

    // Raised when the size changed, after it applied: at phase 0, or at once from SetSizeNow.
    static Event<>& sizeChanged();

    // --- For back ends and the headless app.
    // The window's drawable size; applies at the next phase 0.
    static void SetSize(int32_t width, int32_t height);
    // Sets the size at once (start-up, before the first frame).
    static void SetSizeNow(int32_t width, int32_t height);
    static void SetDpi(float dpi);
    // A size the window should take because of an orientation request; the back end resizes its
    // window and reports the result through SetSize. Cleared by reading.
    static std::optional<ScreenSize> TakeWindowRequest();
    // Registers the phase-0 step that applies a pending size with the running Engine. Idempotent
    // while that engine lives.
    static void Install();
    // The phase-0 step itself.
    static void BeginFrame();

    static void ResetForTesting();

    static constexpr ScreenSize DefaultSize { 1080, 1920 };
    static constexpr float DefaultDpi = 96.0f;
};

} // namespace engine
