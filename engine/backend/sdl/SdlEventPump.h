#pragma once

#include "engine/math/Vector.h"

#include <SDL2/SDL.h>

#include <cstdint>
#include <map>

namespace engine::sdl {

class SdlWindow;

// Whether losing the focus pauses the app. Unattended runs (screenshots, benchmarks) keep going.
enum class FocusPause : int32_t {
    Yes,
    No,
};

// Turns SDL's events into the engine's: mouse, touch, keys and text into the input queues (screen pixels,
// origin bottom-left), window changes into the Screen's size, minimising and focus into pause notices,
// the close button into App::Quit. Runs on the main thread at phase 0, and as the loop's idle work
// while paused, so it notices the window coming back.
class SdlEventPump {
public:
    SdlEventPump(SdlWindow& window, FocusPause focusPause);

    void Pump();
    // Sends the pause or resume notice the window's state calls for. Pause notices go out between
    // frames' work (the last step of a frame, or the idle loop), never in the middle of one.
    void ApplyPause();

private:
    void Handle(const SDL_Event& event);
    void HandleWindow(const SDL_WindowEvent& event);
    Vec2 FromWindowPoint(float x, float y) const;
    Vec2 FromTouchPoint(float x, float y) const;
    int32_t FingerFor(SDL_FingerID finger, bool allocate);

    SdlWindow& _window;
    FocusPause _focusPause;
    bool _minimised { false };
    bool _unfocused { false };
    bool _pausedHere { false };
    bool _textInput { false };
    // SDL's 64-bit finger ids, renamed to small ints that stay stable while the finger is down.
    std::map<SDL_FingerID, int32_t> _fingers;
};

} // namespace engine::sdl
