#pragma once

#include "engine/platform/Screen.h"

#include <SDL2/SDL.h>

#include <cstdint>
#include <string>

namespace engine::sdl {

// The desktop window with its OpenGL 3.3 core context, current on the main thread for the window's
// whole life. Its drawable size is the Screen's size; orientation requests (Screen::TakeWindowRequest)
// resize it and full-screen requests switch it. Construct after SDL's video subsystem is up.
class SdlWindow {
public:
    SdlWindow(const std::string& title, int32_t width, int32_t height);
    ~SdlWindow();
    SdlWindow(const SdlWindow&) = delete;
    SdlWindow& operator=(const SdlWindow&) = delete;

    // False (the reason in error()) when no window or no 3.3 core context could be made.
    bool valid() const { return _window && _context; }
    const std::string& error() const { return _error; }
    SDL_Window* handle() const { return _window; }
    uint32_t id() const { return _window ? SDL_GetWindowID(_window) : 0; }

    // Drawable pixels (larger than the window's own size on high-density displays).
    ScreenSize drawableSize() const;
    // Drawable pixels per window unit, for mapping mouse and touch positions.
    float pixelsPerPointX() const;
    float pixelsPerPointY() const;

    // Applies what the screen asked for since the last call: a new size, full screen on or off, the
    // screen saver. Reports the drawable size to the Screen and the renderer when it changed.
    void ApplyScreenRequests();
    // Tells the Screen and the renderer the current drawable size (after a resize event).
    void ReportSize();

    void Swap() const;

private:
    SDL_Window* _window { nullptr };
    SDL_GLContext _context { nullptr };
    std::string _error;
    bool _fullScreen { false };
    bool _keptAwake { false };
    ScreenSize _reported {};
};

} // namespace engine::sdl
