// The event pump on SDL's offscreen video driver (no display server): events pushed into SDL's queue come
// out as engine input in screen pixels from the bottom-left, window states as pause notices.
#include "engine/backend/sdl/SdlEventPump.h"

#include "engine/backend/sdl/SdlWindow.h"
#include "engine/core/FrameLoop.h"
#include "engine/input/Input.h"
#include "engine/platform/App.h"
#include "engine/platform/Screen.h"
#include "engine/testing/HeadlessApp.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

// Under the leak checker: what the GL driver and D-Bus keep until the process ends is theirs.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libEGL_mesa.so\nleak:swrast_dri.so\nleak:libLLVM\nleak:libglapi.so\nleak:libdbus-1.so\n"
           "leak:libGLX_mesa.so\nleak:libgallium\n";
}

namespace {

using engine::Input;
using engine::Key;
using engine::MouseButton;
using engine::Vec2;

// Width and height differ so that swapped axes show up in the results.
constexpr int WindowWidth = 200;
constexpr int WindowHeight = 100;

// Gives each test an app, a window and a pump on one shared SDL start. Tests push events into
// SDL's real queue, run the pump with or without a frame, then read the engine's state.
class SdlEventPumpTest : public ::testing::Test {
protected:
    // SDL starts once for the whole program and stays up: shutting it down would unload the GL driver,
    // whose own allocations the leak checker could then no longer tell from ours.
    static void SetUpTestSuite()
    {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        // With both hints off, SDL makes no mouse events from touches and no touches from the
        // mouse, so each input reaches the pump only in its own form.
        SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
        SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
        if (!SDL_WasInit(SDL_INIT_VIDEO) && SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
            _sdlError = SDL_GetError();
            return;
        }
        // One context lives throughout, so the driver stays loaded between the tests' own windows.
        if (!_keeper)
            _keeper = new engine::sdl::SdlWindow("keeper", 16, 16);
    }

    void SetUp() override
    {
        if (!_sdlError.empty())
            GTEST_SKIP() << "SDL's offscreen video driver did not start: " << _sdlError;
        app = std::make_unique<engine::testing::HeadlessApp>();
        window = std::make_unique<engine::sdl::SdlWindow>("test", WindowWidth, WindowHeight);
        if (!window->valid())
            GTEST_SKIP() << "no GL context on the offscreen driver: " << window->error();
        // The pump is built on the window, so the window must exist first and TearDown has to drop
        // the pump before it.
        pump = std::make_unique<engine::sdl::SdlEventPump>(*window, engine::sdl::FocusPause::Yes);
        // Whatever the driver says about the new window is taken in before the test's own events.
        pump->Pump();
        app->StepFrame();
    }

    void TearDown() override
    {
        pump.reset();
        window.reset();
        app.reset();
        // SDL's queue outlives the test's window, so events left over would otherwise reach the
        // next test's pump.
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    }

    // SDL copies the event into its queue, so passing a local is fine. It returns 1 when the event
    // was added, 0 when a filter dropped it and a negative number on failure.
    void Push(SDL_Event event) { ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError(); }

    // SDL_Event is a union and this fills its button part, so it suits only button presses and
    // releases. A which of SDL_TOUCH_MOUSEID marks an event as made from a touch.
    SDL_Event Mouse(Uint32 type, int x, int y, Uint32 which = 0)
    {
        SDL_Event event {};
        event.type = type;
        event.button.windowID = window->id();
        event.button.which = which;
        event.button.button = SDL_BUTTON_LEFT;
        event.button.x = x;
        event.button.y = y;
        return event;
    }

    SDL_Event WindowEvent(SDL_WindowEventID id)
    {
        SDL_Event event {};
        event.type = SDL_WINDOWEVENT;
        // Carries the id of the test's own window, as the keeper window exists beside it.
        event.window.windowID = window->id();
        event.window.event = static_cast<Uint8>(id);
        return event;
    }

    // What a frame's phase 0 would do: the pump, then the frame.
    void Frame()
    {
        pump->Pump();
        app->StepFrame();
    }

    std::unique_ptr<engine::testing::HeadlessApp> app;
    std::unique_ptr<engine::sdl::SdlWindow> window;
    std::unique_ptr<engine::sdl::SdlEventPump> pump;

private:
    static inline std::string _sdlError;
    static inline engine::sdl::SdlWindow* _keeper { nullptr };
};

// Pushes nothing itself: the size has already come through in SetUp.
TEST_F(SdlEventPumpTest, ReportsTheDrawableSizeAsTheScreenSize)
{
    EXPECT_EQ(engine::Screen::width(), WindowWidth);
    EXPECT_EQ(engine::Screen::height(), WindowHeight);
}

TEST_F(SdlEventPumpTest, MouseClicksArriveWithTheOriginAtTheBottomLeft)
{
    Push(Mouse(SDL_MOUSEBUTTONDOWN, 10, 20));
    Frame();
    EXPECT_TRUE(Input::mousePressed(MouseButton::Left));
    // SDL counts rows from the top, starting at 0, so row 20 of 100 becomes 100 - 1 - 20 = 79 from
    // the bottom.
    EXPECT_EQ(Input::mousePosition(), (Vec2 { 10.0f, WindowHeight - 1.0f - 20.0f }));
    Push(Mouse(SDL_MOUSEBUTTONUP, 10, 20));
    Frame();
    EXPECT_TRUE(Input::mouseReleased(MouseButton::Left));
    EXPECT_FALSE(Input::mouseHeld(MouseButton::Left));
}

// The same press as an ordinary click except for its source, so only that mark can be the reason
// it is ignored.
TEST_F(SdlEventPumpTest, MouseEventsMadeFromTouchesAreIgnored)
{
    Push(Mouse(SDL_MOUSEBUTTONDOWN, 50, 50, SDL_TOUCH_MOUSEID));
    Frame();
    EXPECT_FALSE(Input::mousePressed(MouseButton::Left));
    EXPECT_FALSE(Input::mouseHeld(MouseButton::Left));
}

TEST_F(SdlEventPumpTest, FingersGetSmallIdsAndScreenPixels)
{
    Input::setTouchEnabled(true);
    SDL_Event down {};
    down.type = SDL_FINGERDOWN;
    // SDL's finger ids are 64-bit and can be large; the engine numbers its fingers from 0.
    down.tfinger.fingerId = 987654321012LL;
    down.tfinger.x = 0.5f;
    down.tfinger.y = 0.25f;
    Push(down);
    Frame();
    ASSERT_EQ(Input::touches().size(), 1u);
    EXPECT_EQ(Input::touches()[0].fingerId, 0);
    // Finger positions are fractions of the window from the top left: x is 0.5 * 200 = 100 and y
    // is (1 - 0.25) * 100 = 75. Unlike with the mouse, no pixel is subtracted.
    EXPECT_EQ(Input::touches()[0].position, (Vec2 { 100.0f, 75.0f }));
    EXPECT_EQ(Input::touches()[0].phase, engine::TouchPhase::Down);

    SDL_Event up = down;
    up.type = SDL_FINGERUP;
    Push(up);
    Frame();
    // A lifted finger stays in the list for one more frame, with its phase set to Up.
    ASSERT_EQ(Input::touches().size(), 1u);
    EXPECT_EQ(Input::touches()[0].phase, engine::TouchPhase::Up);
    // A motion of a finger that is no longer down adds nothing.
    SDL_Event stray = down;
    stray.type = SDL_FINGERMOTION;
    Push(stray);
    Frame();
    EXPECT_TRUE(Input::touches().empty());
}

TEST_F(SdlEventPumpTest, KeysIgnoreRepeatsAndTextFollowsTheEnginesSwitch)
{
    SDL_Event key {};
    key.type = SDL_KEYDOWN;
    key.key.windowID = window->id();
    key.key.keysym.scancode = SDL_SCANCODE_A;
    Push(key);
    Frame();
    EXPECT_TRUE(Input::keyPressed(Key::A));
    // A repeat must not count as a new press, but the key stays held because no release has come.
    key.key.repeat = 1;
    Push(key);
    Frame();
    EXPECT_FALSE(Input::keyPressed(Key::A));
    EXPECT_TRUE(Input::keyHeld(Key::A));

    Input::StartTextInput();
    // The engine's switch reaches SDL only when the pump runs, so SDL's state is checked after it;
    // the same goes for stopping.
    pump->Pump();
    EXPECT_TRUE(SDL_IsTextInputActive());
    SDL_Event text {};
    text.type = SDL_TEXTINPUT;
    text.text.windowID = window->id();
    // The event holds its text in a fixed array, so the copy is bounded. The two Cyrillic letters
    // take four bytes in UTF-8, which shows that multi-byte text arrives whole.
    std::snprintf(text.text.text, sizeof text.text.text, "%s", "жк");
    Push(text);
    Frame();
    EXPECT_EQ(Input::text(), "жк");
    Input::StopTextInput();
    pump->Pump();
    EXPECT_FALSE(SDL_IsTextInputActive());
}

TEST_F(SdlEventPumpTest, MinimisingPausesAndRestoringResumes)
{
    Push(WindowEvent(SDL_WINDOWEVENT_MINIMIZED));
    pump->Pump(); // between frames, as the idle loop does
    EXPECT_TRUE(engine::FrameLoop::isPaused());
    Push(WindowEvent(SDL_WINDOWEVENT_RESTORED));
    pump->Pump();
    EXPECT_FALSE(engine::FrameLoop::isPaused());
}

// The focus events are the same for both pumps; only the FocusPause setting each was built with
// decides whether the engine pauses.
TEST_F(SdlEventPumpTest, LosingTheFocusPausesOnlyWhenAskedTo)
{
    Push(WindowEvent(SDL_WINDOWEVENT_FOCUS_LOST));
    pump->Pump();
    EXPECT_TRUE(engine::FrameLoop::isPaused());
    Push(WindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED));
    pump->Pump();
    EXPECT_FALSE(engine::FrameLoop::isPaused());

    // Both pumps read the one SDL queue, so only this one is run from here on; the fixture's pump
    // would take the event and pause.
    engine::sdl::SdlEventPump unattended(*window, engine::sdl::FocusPause::No);
    Push(WindowEvent(SDL_WINDOWEVENT_FOCUS_LOST));
    unattended.Pump();
    EXPECT_FALSE(engine::FrameLoop::isPaused());
}

// Begin reads the event, Updates notes whether the engine is already paused, and Finish applies
// the pause. This way a frame that has started runs to its end unpaused.
TEST_F(SdlEventPumpTest, APauseFoundDuringAFrameWaitsForTheFramesEnd)
{
    bool pausedDuringUpdates = false;
    engine::FrameLoop::AddPhaseHook(engine::Phase::Begin, [this] { pump->Pump(); });
    // Captures a local by reference, so no frame may run after this test body has ended.
    engine::FrameLoop::AddPhaseHook(
        engine::Phase::Updates, [&] { pausedDuringUpdates = engine::FrameLoop::isPaused(); });
    engine::FrameLoop::AddPhaseHook(engine::Phase::Finish, [this] { pump->ApplyPause(); });
    Push(WindowEvent(SDL_WINDOWEVENT_MINIMIZED));
    app->StepFrame();
    EXPECT_FALSE(pausedDuringUpdates);
    EXPECT_TRUE(engine::FrameLoop::isPaused());
}

// The event only raises a request; the window and the app stay up until TearDown.
TEST_F(SdlEventPumpTest, ClosingTheWindowAsksToQuit)
{
    SDL_Event quit {};
    quit.type = SDL_QUIT;
    Push(quit);
    pump->Pump();
    EXPECT_TRUE(engine::App::quitRequested());
}

TEST_F(SdlEventPumpTest, AnOrientationRequestResizesTheWindow)
{
    // The window starts 200 wide and 100 high. A portrait request swaps the sides to 100 x 200,
    // and one pump and frame must bring both the window and the engine's screen size to that.
    engine::Screen::setOrientation(engine::ScreenOrientation::Portrait);
    Frame();
    EXPECT_EQ(window->drawableSize(), (engine::ScreenSize { WindowHeight, WindowWidth }));
    EXPECT_EQ(engine::Screen::width(), WindowHeight);
    EXPECT_EQ(engine::Screen::height(), WindowWidth);
}

} // namespace
