/*
 * Reads the command line and carries a desktop program from SDL start-up to an ordered teardown.
 * RunDesktop builds SDL, the window, the engine, its services and the renderer in order of
 * dependence, then hangs its own work on the frame loop's phases: events at Begin, screenshot and
 * swap late in Render, pausing at Finish. Those hooks capture RunDesktop's locals by reference, so
 * they must not run after it returns.
 */
#include "engine/backend/sdl/Desktop.h"

#include "engine/backend/gl/GlRenderer.h"
#include "engine/backend/sdl/FrameStats.h"
#include "engine/backend/sdl/PngWriter.h"
#include "engine/backend/sdl/SdlEventPump.h"
#include "engine/backend/sdl/SdlWindow.h"
#include "engine/backend/ttf/TtfFontMetrics.h"
#include "engine/core/FrameLoop.h"
#include "engine/core/LogSink.h"
#include "engine/input/Input.h"
#include "engine/platform/App.h"
#include "engine/platform/PlatformServices.h"
#include "engine/platform/Screen.h"
#include "engine/render/Render.h"
#include "engine/ui/FontMetrics.h"
#include "native-texture-loader/native_texture_loader.h"

#include <SDL2/SDL.h>

#include <charconv>
#include <cstdio>
#include <limits>
#include <memory>

namespace engine::desktop {

namespace {

constexpr int32_t DefaultScreenshotFrame = 5;
// Phase hook orders: the pump before the screen's and the input's own phase-0 steps; after drawing and the
// render-event drain, the screenshot, then the swap.
constexpr int32_t PumpOrder = -200;
// The screenshot has to come before the swap, since the back buffer's contents are not guaranteed
// afterwards.
constexpr int32_t ScreenshotOrder = Render::EventDrainOrder + 500;
constexpr int32_t SwapOrder = Render::EventDrainOrder + 1000;

// Ties SDL's lifetime to a scope: declared first in RunDesktop, it is destroyed last, after the
// window and the engine.
struct SdlSubsystem {
    bool started { false };
    SdlSubsystem()
    {
        // Mouse and touch stay apart: a touch never moves the mouse, a click never makes a touch.
        SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
        SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
        started = SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) == 0;
    }
    ~SdlSubsystem()
    {
        if (started)
            SDL_Quit();
    }
};

bool ParseCount(const std::string& text, int32_t& value)
{
    const auto* end = text.data() + text.size();
    auto [rest, error] = std::from_chars(text.data(), end, value);
    // from_chars stops at the first character that is not part of the number, so the whole text
    // must be used up: "5x", an empty text, "0" and a number too big for int32_t all fail.
    return error == std::errc() && rest == end && value >= 1;
}

} // namespace

DesktopOptions DesktopOptions::Parse(int argc, char** argv)
{
    DesktopOptions options;
    for (int index = 1; index < argc; ++index) {
        const std::string argument = argv[index];
        const bool hasValue = index + 1 < argc;
        if (argument == "--screenshot") {
            if (!hasValue) {
                options.error = "--screenshot needs a file name";
                continue;
            }
            // The next argument is taken as the file name whatever it looks like, even when it
            // starts with dashes.
            options.screenshot = std::filesystem::path(argv[++index]);
        } else if (argument == "--frames") {
            int32_t frames = 0;
            if (!hasValue || !ParseCount(argv[index + 1], frames)) {
                options.error = "--frames needs a whole number of at least 1";
                // A bad value is skipped together with its option, so it does not end up in rest.
                // Parsing goes on, and a later error replaces this one.
                index += hasValue ? 1 : 0;
                continue;
            }
            ++index;
            options.frames = frames;
        } else if (argument == "--frame-stats") {
            options.frameStats = true;
        } else {
            options.rest.push_back(argument);
        }
    }
    return options;
}

int RunDesktop(DesktopApp app, int argc, char** argv)
{
    const DesktopOptions options = DesktopOptions::Parse(argc, argv);
    if (options.error) {
        std::fprintf(stderr, "%s\n", options.error->c_str());
        return 2;
    }
    // A run that ends by itself must not stall because its window lacks focus, so focus pausing is
    // off for it.
    const bool unattended = options.screenshot.has_value() || options.frames.has_value();

    SdlSubsystem sdl;
    if (!sdl.started) {
        LogSink::Error(std::string("[Desktop] SDL video did not start [") + SDL_GetError() + "]");
        return 1;
    }
    // Declared before the engine, so the GL context outlives everything that frees GL names.
    sdl::SdlWindow window(app.windowTitle, app.config.windowWidth, app.config.windowHeight);
    if (!window.valid()) {
        LogSink::Error("[Desktop] " + window.error());
        return 1;
    }

    // Held by pointer so it can be destroyed before the platform services stop; on an early return
    // it still goes before the window, being declared later.
    auto engineOwner = std::make_unique<Engine>(app.config);
    Engine& engine = *engineOwner;
    const ScreenSize drawable = window.drawableSize();
    // The drawable can differ from the size asked for, so the configuration takes the real one
    // before the services read it.
    app.config.windowWidth = drawable.width;
    app.config.windowHeight = drawable.height;
    PlatformServices::Start(app.config);
    Screen::SetSizeNow(drawable.width, drawable.height);
    Render::SetWindowSize(drawable.width, drawable.height);
    Input::setTouchEnabled(app.config.feature("touch", false));
    Input::Install();
    engine.setTargetFrameRate(App::frameRate());

    auto renderer = gl::GlRenderer::Create(reinterpret_cast<gl::GlRenderer::Lookup>(SDL_GL_GetProcAddress));
    if (!renderer)
        return 1;
    // Ownership moves to Render on the next line; this plain pointer stays for the screenshot
    // hook.
    gl::GlRenderer* glRenderer = renderer.get();
    Render::SetBackend(std::move(renderer));
    SetFontMetrics(std::make_shared<TtfFontMetrics>());
    // Before the scene goes: the native library's worker stops and the fonts close while SDL_ttf is up.
    engine.AddShutdownHook([] {
        NtlShutdown();
        ResetFontMetrics();
    });

    sdl::SdlEventPump pump(window, unattended ? sdl::FocusPause::No : sdl::FocusPause::Yes);
    FrameLoop::AddPhaseHook(
        Phase::Begin, [&pump] { pump.Pump(); }, PumpOrder);
    FrameLoop::AddPhaseHook(
        Phase::Finish, [&pump] { pump.ApplyPause(); }, std::numeric_limits<int32_t>::max());
    engine.AddIdleHook([&pump] { pump.Pump(); });

    int32_t framesDrawn = 0;
    // 0 means no limit. A screenshot alone gives 5, while --frames 10 gives 10 with or without
    // one.
    const int32_t lastFrame = options.frames.value_or(options.screenshot ? DefaultScreenshotFrame : 0);
    bool screenshotFailed = false;
    FrameLoop::AddPhaseHook(
        Phase::Render,
        [&] {
            // Counted here for every run, before the swap hook compares the count with the last
            // frame.
            ++framesDrawn;
            if (!options.screenshot || framesDrawn != lastFrame)
                return;
            std::string error;
            const auto pixels = glRenderer->ReadWindowPixels();
            if (!sdl::WritePng(
                    *options.screenshot, pixels, Render::windowWidth(), Render::windowHeight(), error)) {
                LogSink::Error("[Desktop] screenshot not written [" + error + "]");
                // Remembered for the exit code; the loop still ends normally through the swap
                // hook.
                screenshotFailed = true;
            } else {
                LogSink::Info("[Desktop] screenshot written to " + options.screenshot->string());
            }
        },
        ScreenshotOrder);
    sdl::FrameStats stats;
    // The lowest order starts the clock before the event pump, so handling events counts as work.
    FrameLoop::AddPhaseHook(
        Phase::Begin, [&stats] { stats.FrameStarted(); }, std::numeric_limits<int32_t>::min());
    FrameLoop::AddPhaseHook(
        Phase::Render,
        [&] {
            window.Swap();
            // Taken after the swap, so the time spent in it is included.
            stats.FrameEnded();
            if (lastFrame > 0 && framesDrawn >= lastFrame)
                App::Quit();
        },
        SwapOrder);

    if (app.setup)
        app.setup(engine);
    engine.Start();
    if (!app.firstScene.empty()) {
        if (!engine.LoadSceneNow(app.firstScene))
            return 1;
    } else if (app.firstSceneBuilder) {
        engine.LoadSceneNow(app.firstSceneBuilder, "main");
    }
    engine.Run();
    if (options.frameStats)
        std::printf("%s\n", stats.Summary().c_str());
    // The scene goes first (its components may still write preferences), then the preferences are saved.
    engineOwner.reset();
    PlatformServices::Stop();
    return screenshotFailed ? 1 : 0;
}

} // namespace engine::desktop
