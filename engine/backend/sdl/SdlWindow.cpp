/*
 * Creates the SDL window and its OpenGL context, then keeps them and the engine's Screen in step.
 * The constructor stops at the first failure and leaves the reason in _error, so valid() must be
 * checked before use. Afterwards requests flow from Screen to SDL through ApplyScreenRequests, and
 * the resulting size flows back to Screen and Render through ReportSize. The members _fullScreen,
 * _keptAwake and _reported hold what was last applied, so that only changes cause calls.
 */
#include "engine/backend/sdl/SdlWindow.h"

#include "engine/core/LogSink.h"
#include "engine/render/Render.h"

#include <algorithm>
#include <cmath>

namespace engine::sdl {

SdlWindow::SdlWindow(const std::string& title, int32_t width, int32_t height)
{
    // SDL reads these attributes when it creates the window and the context, so they must be set
    // before both.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);
    // A phone-sized request (1080 x 1920) would not fit most desktops: shrink it to the display, same aspect.
    SDL_Rect usable {};
    if (SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.w > 0 && usable.h > 0
        && (width > usable.w || height > usable.h)) {
        // The tighter side decides: 1080 x 1920 on a usable 1920 x 960 gives min(1.78, 0.5) = 0.5,
        // so 540 x 960. The casts round down, which keeps the result inside the display, and the
        // max avoids dividing by zero.
        const double scale = std::min(static_cast<double>(usable.w) / std::max(width, 1),
            static_cast<double>(usable.h) / std::max(height, 1));
        width = static_cast<int32_t>(width * scale);
        height = static_cast<int32_t>(height * scale);
    }
    const Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    _window = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
        std::max(width, 1), std::max(height, 1), flags);
    if (!_window) {
        _error = std::string("no window [") + SDL_GetError() + "]";
        return;
    }
    _context = SDL_GL_CreateContext(_window);
    // The window already exists here and stays open until the destructor; valid() is false because
    // it needs both.
    if (!_context) {
        _error = std::string("no OpenGL 3.3 core context [") + SDL_GetError() + "]";
        return;
    }
    SDL_GL_MakeCurrent(_window, _context);
    // Swaps wait for the display's refresh where there is one; the loop paces to the target rate anyway.
    if (SDL_GL_SetSwapInterval(1) != 0)
        SDL_GL_SetSwapInterval(0);
    float dpi = 0.0f;
    if (SDL_GetDisplayDPI(SDL_GetWindowDisplayIndex(_window), &dpi, nullptr, nullptr) == 0 && dpi > 0.0f)
        Screen::SetDpi(dpi);
}

SdlWindow::~SdlWindow()
{
    // The screen saver setting belongs to SDL as a whole, not to this window, so it has to be put
    // back by hand.
    if (_keptAwake)
        SDL_EnableScreenSaver();
    // The context goes before the window it was made for.
    if (_context)
        SDL_GL_DeleteContext(_context);
    if (_window)
        SDL_DestroyWindow(_window);
}

ScreenSize SdlWindow::drawableSize() const
{
    int width = 0;
    int height = 0;
    if (_window)
        SDL_GL_GetDrawableSize(_window, &width, &height);
    return { width, height };
}

// On a high-density display 1600 drawable pixels over 800 window units give 2. A width of zero
// gives 1, so callers can divide by the result.
float SdlWindow::pixelsPerPointX() const
{
    int width = 0;
    SDL_GetWindowSize(_window, &width, nullptr);
    return width > 0 ? static_cast<float>(drawableSize().width) / static_cast<float>(width) : 1.0f;
}

float SdlWindow::pixelsPerPointY() const
{
    int height = 0;
    SDL_GetWindowSize(_window, nullptr, &height);
    return height > 0 ? static_cast<float>(drawableSize().height) / static_cast<float>(height) : 1.0f;
}

void SdlWindow::ApplyScreenRequests()
{
    if (!_window)
        return;
    if (auto request = Screen::TakeWindowRequest()) {
        // The request is in drawable pixels; the window is sized in points.
        const int width = static_cast<int>(std::lround(request->width / pixelsPerPointX()));
        // At 2 pixels per point a requested height of 1920 becomes 960. The max keeps a tiny
        // request from rounding to 0.
        const int height = static_cast<int>(std::lround(request->height / pixelsPerPointY()));
        SDL_SetWindowSize(_window, std::max(width, 1), std::max(height, 1));
    }
    if (Screen::fullScreen() != _fullScreen) {
        _fullScreen = Screen::fullScreen();
        // The desktop variant covers the screen at its current resolution instead of switching the
        // display mode.
        SDL_SetWindowFullscreen(_window, _fullScreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    }
    if (Screen::keepAwake() != _keptAwake) {
        _keptAwake = Screen::keepAwake();
        if (_keptAwake)
            SDL_DisableScreenSaver();
        else
            SDL_EnableScreenSaver();
    }
    // Comes last, so that a size already changed by the requests above is reported in this same
    // call.
    ReportSize();
}

void SdlWindow::ReportSize()
{
    const ScreenSize size = drawableSize();
    // A size of zero, as when there is no window, is not passed on: Screen and Render keep the
    // last real one.
    if (size.width <= 0 || size.height <= 0 || size == _reported)
        return;
    _reported = size;
    Screen::SetSize(size.width, size.height);
    Render::SetWindowSize(size.width, size.height);
}

void SdlWindow::Swap() const
{
    if (_window)
        SDL_GL_SwapWindow(_window);
}

} // namespace engine::sdl
