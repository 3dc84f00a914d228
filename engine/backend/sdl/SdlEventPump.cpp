/*
 * Drains SDL's event queue and passes each event on. Pump hands every waiting event to Handle,
 * which queues input right away, while HandleWindow mostly just records the window's state in
 * flags. Once the queue is empty, Pump brings SDL's text input in line with the engine's switch,
 * applies the screen's requests and, outside a frame, lets ApplyPause turn the flags into a pause
 * or resume. Positions are converted to bottom-left pixels on the way through.
 */
#include "engine/backend/sdl/SdlEventPump.h"

#include "engine/backend/sdl/KeyMap.h"
#include "engine/backend/sdl/SdlWindow.h"
#include "engine/core/FrameLoop.h"
#include "engine/input/Input.h"
#include "engine/platform/App.h"

namespace engine::sdl {

// SDL can start with text input already on. _textInput begins false, so without the stop here Pump
// would see no difference from the engine's switch and leave it on.
SdlEventPump::SdlEventPump(SdlWindow& window, FocusPause focusPause)
    : _window(window)
    , _focusPause(focusPause)
{
    // Text input follows the engine's switch, which starts off.
    SDL_StopTextInput();
}

void SdlEventPump::Pump()
{
    SDL_Event event;
    while (SDL_PollEvent(&event))
        Handle(event);
    // SDL is called only when the switch has changed since the last pump, however often it was
    // flipped in between.
    if (Input::textInputActive() != _textInput) {
        _textInput = Input::textInputActive();
        if (_textInput)
            SDL_StartTextInput();
        else
            SDL_StopTextInput();
    }
    _window.ApplyScreenRequests();
    // Inside a frame only a resume could be due, and none is while frames run; a pause waits for
    // ApplyPause after the frame's work.
    if (!FrameLoop::isInFrame())
        ApplyPause();
}

// Mouse positions count window units from the top left, and the - 1 maps the top row to the last
// pixel row: with a height of 1080 and one pixel per unit, y = 0 gives 1079 and y = 1079 gives 0.
Vec2 SdlEventPump::FromWindowPoint(float x, float y) const
{
    const float height = static_cast<float>(_window.drawableSize().height);
    return { x * _window.pixelsPerPointX(), height - 1.0f - y * _window.pixelsPerPointY() };
}

// SDL gives touches as fractions of the window, 0 to 1 from the top left, so they scale by the
// drawable size directly: y = 0.25 at a height of 1000 gives 750.
Vec2 SdlEventPump::FromTouchPoint(float x, float y) const
{
    const ScreenSize size = _window.drawableSize();
    return { x * static_cast<float>(size.width), (1.0f - y) * static_cast<float>(size.height) };
}

// Returns the finger's small id. An unknown finger gets a new one if `allocate` is set, otherwise
// -1, which callers take as a touch whose start was not seen.
int32_t SdlEventPump::FingerFor(SDL_FingerID finger, bool allocate)
{
    if (auto found = _fingers.find(finger); found != _fingers.end())
        return found->second;
    if (!allocate)
        return -1;
    // Finds the lowest id not in use: with 0 and 2 taken, 0 fails, the loop steps to 1 and stops
    // there. Ids thus stay below the number of fingers held down at once.
    int32_t id = 0;
    for (bool taken = true; taken; ++id) {
        taken = false;
        for (const auto& [sdlId, engineId] : _fingers)
            taken = taken || engineId == id;
        if (!taken)
            break;
    }
    _fingers[finger] = id;
    return id;
}

void SdlEventPump::Handle(const SDL_Event& event)
{
    switch (event.type) {
    case SDL_QUIT:
        App::Quit();
        return;
    case SDL_WINDOWEVENT:
        if (event.window.windowID == _window.id())
            HandleWindow(event.window);
        return;
    case SDL_MOUSEMOTION:
        // SDL also sends made-up mouse events for touches. They are dropped here and in the button
        // and wheel cases, since the finger events already carry the touch.
        if (event.motion.which != SDL_TOUCH_MOUSEID)
            Input::QueueMouseMove(
                FromWindowPoint(static_cast<float>(event.motion.x), static_cast<float>(event.motion.y)));
        return;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
        if (event.button.which == SDL_TOUCH_MOUSEID)
            return;
        MouseButton button = MouseButton::Left;
        if (event.button.button == SDL_BUTTON_RIGHT)
            button = MouseButton::Right;
        else if (event.button.button == SDL_BUTTON_MIDDLE)
            button = MouseButton::Middle;
        else if (event.button.button != SDL_BUTTON_LEFT)
            return;
        // The move goes in first so that the button is handled at the place of the click, even if
        // no motion event came before it.
        Input::QueueMouseMove(
            FromWindowPoint(static_cast<float>(event.button.x), static_cast<float>(event.button.y)));
        Input::QueueMouseButton(
            button, event.type == SDL_MOUSEBUTTONDOWN ? ButtonAction::Down : ButtonAction::Up);
        return;
    }
    case SDL_MOUSEWHEEL: {
        if (event.wheel.which == SDL_TOUCH_MOUSEID)
            return;
        // With a flipped ("natural") wheel SDL reports the opposite sign; undoing it gives the
        // same direction on each system.
        const float flip = event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0f : 1.0f;
        Input::QueueWheel(Vec2 { event.wheel.preciseX * flip, event.wheel.preciseY * flip });
        return;
    }
    case SDL_FINGERDOWN: {
        const int32_t finger = FingerFor(event.tfinger.fingerId, true);
        Input::QueueTouch(finger, TouchPhase::Down, FromTouchPoint(event.tfinger.x, event.tfinger.y));
        return;
    }
    case SDL_FINGERMOTION: {
        const int32_t finger = FingerFor(event.tfinger.fingerId, false);
        if (finger >= 0)
            Input::QueueTouch(finger, TouchPhase::Moved, FromTouchPoint(event.tfinger.x, event.tfinger.y));
        return;
    }
    case SDL_FINGERUP: {
        const int32_t finger = FingerFor(event.tfinger.fingerId, false);
        if (finger < 0)
            return;
        Input::QueueTouch(finger, TouchPhase::Up, FromTouchPoint(event.tfinger.x, event.tfinger.y));
        // The id is freed only after the Up is queued; the next finger down may then reuse it.
        _fingers.erase(event.tfinger.fingerId);
        return;
    }
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
        // A held key yields one Down. Repeats matter only for typing, and those arrive as
        // SDL_TEXTINPUT.
        if (event.key.repeat)
            return;
        const Key key = KeyFromScancode(event.key.keysym.scancode);
        if (key != Key::Unknown)
            Input::QueueKey(key, event.type == SDL_KEYDOWN ? ButtonAction::Down : ButtonAction::Up);
        return;
    }
    case SDL_TEXTINPUT:
        Input::QueueText(event.text.text);
        return;
    default:
        return;
    }
}

void SdlEventPump::HandleWindow(const SDL_WindowEvent& event)
{
    switch (event.event) {
    case SDL_WINDOWEVENT_SIZE_CHANGED:
    case SDL_WINDOWEVENT_RESIZED:
        // One resize by the user can send both events; ReportSize ignores the second because the
        // size has not changed again.
        _window.ReportSize();
        return;
    case SDL_WINDOWEVENT_MINIMIZED:
    case SDL_WINDOWEVENT_HIDDEN:
        // Only noted here: the events may arrive inside a frame, where pausing is not allowed, so
        // ApplyPause acts on the flags later. A minimise undone within the same pump therefore
        // causes no pause.
        _minimised = true;
        return;
    case SDL_WINDOWEVENT_RESTORED:
    case SDL_WINDOWEVENT_SHOWN:
    case SDL_WINDOWEVENT_MAXIMIZED:
        _minimised = false;
        return;
    case SDL_WINDOWEVENT_FOCUS_LOST:
        _unfocused = true;
        return;
    case SDL_WINDOWEVENT_FOCUS_GAINED:
        _unfocused = false;
        return;
    default:
        return;
    }
}

void SdlEventPump::ApplyPause()
{
    // The flag for lost focus is kept up to date even with FocusPause::No, but only minimising
    // counts then.
    const bool shouldPause = _minimised || (_focusPause == FocusPause::Yes && _unfocused);
    // If the app is already paused when the window is minimised, neither branch runs and
    // _pausedHere keeps its value. While that is false, restoring the window leaves the other
    // pause standing.
    if (shouldPause && !FrameLoop::isPaused()) {
        FrameLoop::Pause();
        _pausedHere = true;
        return;
    }
    if (!shouldPause && _pausedHere && FrameLoop::isPaused()) {
        FrameLoop::Resume();
        _pausedHere = false;
    }
}

} // namespace engine::sdl
