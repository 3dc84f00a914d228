/*
 * Checks the translation of SDL scancodes, which name physical key positions, into the engine's
 * keys through a table of pairs.
 */
#include "engine/backend/sdl/KeyMap.h"

#include <SDL2/SDL_keyboard.h>
#include <gtest/gtest.h>

namespace {

using engine::Key;
using engine::sdl::KeyFromScancode;

// Both ends of the letters, digits and function keys are tried, so a range shifted by one would
// show. Two scancodes may share a key, as Escape does, and one without a counterpart, such as Caps
// Lock, gives Unknown.
TEST(KeyFromScancode, MapsLettersDigitsFunctionKeysAndNamedKeys)
{
    struct Case {
        SDL_Scancode scancode;
        Key key;
    };
    const Case cases[] = {
        { SDL_SCANCODE_A, Key::A },
        { SDL_SCANCODE_Z, Key::Z },
        { SDL_SCANCODE_1, Key::Digit1 },
        { SDL_SCANCODE_9, Key::Digit9 },
        { SDL_SCANCODE_0, Key::Digit0 }, // SDL puts 0 after 9
        { SDL_SCANCODE_F1, Key::F1 },
        { SDL_SCANCODE_F12, Key::F12 },
        { SDL_SCANCODE_ESCAPE, Key::Escape },
        { SDL_SCANCODE_AC_BACK, Key::Escape }, // the phone's back key
        { SDL_SCANCODE_RETURN, Key::Enter },
        { SDL_SCANCODE_KP_ENTER, Key::KeypadEnter },
        { SDL_SCANCODE_BACKSPACE, Key::Backspace },
        { SDL_SCANCODE_LEFT, Key::Left },
        { SDL_SCANCODE_RCTRL, Key::RightControl },
        { SDL_SCANCODE_GRAVE, Key::Backquote },
        { SDL_SCANCODE_CAPSLOCK, Key::Unknown },
        { SDL_SCANCODE_UNKNOWN, Key::Unknown },
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(SDL_GetScancodeName(test.scancode));
        EXPECT_EQ(KeyFromScancode(test.scancode), test.key);
    }
}

} // namespace
