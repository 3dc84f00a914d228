/*
 * Holds the screen's size and display settings in one shared state and adopts size changes at the
 * start of a frame. SetSize and setOrientation only record a pending size; BeginFrame, which
 * Install hooks into Phase::Begin, makes it current and raises sizeChanged. SetSizeNow skips that
 * wait. A rotation also leaves a request for the window, which TakeWindowRequest hands out.
 */
#include "engine/platform/Screen.h"

#include "engine/core/Engine.h"
#include "engine/core/FrameLoop.h"
#include "engine/core/LogSink.h"

#include <utility>

namespace engine {

namespace {

constexpr int32_t ScreenHookOrder = -100; // before input, which is read in screen pixels

struct ScreenState {
    ScreenSize size { Screen::DefaultSize };
    // The size the next BeginFrame adopts; a later request in the same frame replaces it.
    std::optional<ScreenSize> pending;
    std::optional<ScreenSize> windowRequest;
    float dpi { Screen::DefaultDpi };
    ScreenOrientation orientation { ScreenOrientation::Auto };
    bool fullScreen { false };
    int32_t sleepTimeout { Screen::SystemSetting };
    std::optional<HookId> hook;
    Event<> sizeChanged;
};

ScreenState& State()
{
    static ScreenState state;
    return state;
}

bool IsPortrait(ScreenOrientation orientation)
{
    return orientation == ScreenOrientation::Portrait || orientation == ScreenOrientation::PortraitUpsideDown;
}

bool IsLandscape(ScreenOrientation orientation)
{
    return orientation == ScreenOrientation::LandscapeLeft
        || orientation == ScreenOrientation::LandscapeRight;
}

} // namespace

const char* Name(ScreenOrientation orientation)
{
    switch (orientation) {
    case ScreenOrientation::Portrait:
        return "Portrait";
    case ScreenOrientation::PortraitUpsideDown:
        return "PortraitUpsideDown";
    case ScreenOrientation::LandscapeLeft:
        return "LandscapeLeft";
    case ScreenOrientation::LandscapeRight:
        return "LandscapeRight";
    case ScreenOrientation::Auto:
        return "Auto";
    }
    // Reached only by a value outside the enumeration.
    return "Unknown";
}

int32_t Screen::width()
{
    return State().size.width;
}

int32_t Screen::height()
{
    return State().size.height;
}

float Screen::dpi()
{
    return State().dpi;
}

ScreenOrientation Screen::orientation()
{
    return State().orientation;
}

void Screen::setOrientation(ScreenOrientation orientation)
{
    auto& state = State();
    state.orientation = orientation;
    // Judge against the size the next frame will have, so two requests in one frame compose.
    const ScreenSize target = state.pending.value_or(state.size);
    // At 1920x1080, Portrait disagrees and makes 1080x1920 pending; LandscapeLeft in the same
    // frame is then judged against 1080x1920 and swaps back. Auto and a square size never
    // disagree.
    const bool disagrees = (IsPortrait(orientation) && target.width > target.height)
        || (IsLandscape(orientation) && target.width < target.height);
    if (!disagrees)
        return;
    const ScreenSize swapped { target.height, target.width };
    state.pending = swapped;
    state.windowRequest = swapped;
}

ScreenOrientation Screen::currentOrientation()
{
    // The real size decides between portrait and landscape, with a square counting as landscape;
    // the requested orientation only picks the variant. At 1080x1920 with LandscapeRight
    // requested, this is Portrait until the swap is adopted.
    const auto& state = State();
    if (state.size.width >= state.size.height)
        return state.orientation == ScreenOrientation::LandscapeRight ? ScreenOrientation::LandscapeRight
                                                                      : ScreenOrientation::LandscapeLeft;
    return state.orientation == ScreenOrientation::PortraitUpsideDown ? ScreenOrientation::PortraitUpsideDown
                                                                      : ScreenOrientation::Portrait;
}

bool Screen::fullScreen()
{
    return State().fullScreen;
}

void Screen::setFullScreen(bool fullScreen)
{
    State().fullScreen = fullScreen;
}

int32_t Screen::sleepTimeout()
{
    return State().sleepTimeout;
}

void Screen::setSleepTimeout(int32_t timeout)
{
    State().sleepTimeout = timeout;
}

void Screen::setKeepAwake(bool keepAwake)
{
    // Turning it off returns to the system setting, not to a timeout set earlier.
    State().sleepTimeout = keepAwake ? NeverSleep : SystemSetting;
}

Event<>& Screen::sizeChanged()
{
    return State().sizeChanged;
}

void Screen::SetSize(int32_t width, int32_t height)
{
    if (width <= 0 || height <= 0)
        return; // a minimised window reports nothing useful; keep the last real size
    State().pending = ScreenSize { width, height };
}

void Screen::SetSizeNow(int32_t width, int32_t height)
{
    if (width <= 0 || height <= 0)
        return;
    auto& state = State();
    // Dropped before the equality check, or an older pending size would replace this one at the
    // next frame.
    state.pending.reset();
    if (state.size == ScreenSize { width, height })
        return;
    state.size = { width, height };
    state.sizeChanged.Emit();
}

void Screen::SetDpi(float dpi)
{
    // NaN fails this comparison too, so the last good value stays.
    if (dpi > 0)
        State().dpi = dpi;
}

std::optional<ScreenSize> Screen::TakeWindowRequest()
{
    // Each request is handed out once; a second call gets nullopt until another rotation asks.
    return std::exchange(State().windowRequest, std::nullopt);
}

void Screen::Install()
{
    auto& state = State();
    // A held id means the step is already installed; a second hook would be added without this
    // check.
    if (state.hook)
        return;
    auto* engine = Engine::instance();
    if (!engine) {
        LogSink::Error("[Screen] Install needs a running Engine");
        return;
    }
    state.hook = FrameLoop::AddPhaseHook(
        Phase::Begin, [] { Screen::BeginFrame(); }, ScreenHookOrder);
    // The hook lives in the engine; the next engine needs it again.
    engine->AddShutdownHook([] { State().hook.reset(); });
}

void Screen::BeginFrame()
{
    auto& state = State();
    if (!state.pending)
        return;
    // Cleared before the event is raised, so a size that a listener sets is kept for the next
    // frame instead of being wiped.
    const ScreenSize next = *std::exchange(state.pending, std::nullopt);
    // Two rotations that cancel out within a frame end here without an event.
    if (next == state.size)
        return;
    state.size = next;
    state.sizeChanged.Emit();
}

void Screen::ResetForTesting()
{
    auto& state = State();
    // Must come before the id is cleared below, since the id is what removes the hook. After an
    // engine shutdown the id is already empty and nothing is removed.
    if (state.hook)
        FrameLoop::RemovePhaseHook(*state.hook);
    state.sizeChanged.UnsubscribeAll();
    state.size = DefaultSize;
    state.pending.reset();
    state.windowRequest.reset();
    state.dpi = DefaultDpi;
    state.orientation = ScreenOrientation::Auto;
    state.fullScreen = false;
    state.sleepTimeout = SystemSetting;
    state.hook.reset();
}

} // namespace engine
