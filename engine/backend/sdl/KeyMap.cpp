/*
 * Translates SDL's scancodes into the engine's Key values with one stateless function: runs of
 * neighbouring codes by arithmetic first, then single codes through a switch.
 */
#include "engine/backend/sdl/KeyMap.h"

namespace engine::sdl {

// Scancodes name positions on the keyboard, not printed letters: on a French AZERTY board the key
// labelled A sits where a US board has Q, and gives Key::Q.
Key KeyFromScancode(SDL_Scancode scancode)
{
    // The arithmetic needs Key::A to Key::Z to be consecutive and in alphabetical order, as SDL's
    // codes are: SDL_SCANCODE_C lies 2 past A and becomes Key::A + 2. Reordering the enum would
    // break this without a compile error. The digit and F-key runs below rest on the same rule.
    if (scancode >= SDL_SCANCODE_A && scancode <= SDL_SCANCODE_Z)
        return static_cast<Key>(static_cast<int32_t>(Key::A) + (scancode - SDL_SCANCODE_A));
    // SDL orders the digit row 1..9, 0.
    if (scancode >= SDL_SCANCODE_1 && scancode <= SDL_SCANCODE_9)
        return static_cast<Key>(static_cast<int32_t>(Key::Digit1) + (scancode - SDL_SCANCODE_1));
    // SDL numbers F13 and above apart from this run, so they end up as Key::Unknown.
    if (scancode >= SDL_SCANCODE_F1 && scancode <= SDL_SCANCODE_F12)
        return static_cast<Key>(static_cast<int32_t>(Key::F1) + (scancode - SDL_SCANCODE_F1));
    switch (scancode) {
    // Zero stays out of the digit run above, so Key::Digit0 need not follow Key::Digit9 in the
    // enum.
    case SDL_SCANCODE_0:
        return Key::Digit0;
    case SDL_SCANCODE_SPACE:
        return Key::Space;
    case SDL_SCANCODE_RETURN:
        return Key::Enter;
    case SDL_SCANCODE_KP_ENTER:
        return Key::KeypadEnter;
    // Android's back button arrives as AC_BACK and counts as Escape; callers cannot tell the two
    // apart.
    case SDL_SCANCODE_ESCAPE:
    case SDL_SCANCODE_AC_BACK:
        return Key::Escape;
    case SDL_SCANCODE_BACKSPACE:
        return Key::Backspace;
    case SDL_SCANCODE_TAB:
        return Key::Tab;
    case SDL_SCANCODE_DELETE:
        return Key::Delete;
    case SDL_SCANCODE_INSERT:
        return Key::Insert;
    case SDL_SCANCODE_HOME:
        return Key::Home;
    case SDL_SCANCODE_END:
        return Key::End;
    case SDL_SCANCODE_PAGEUP:
        return Key::PageUp;
    case SDL_SCANCODE_PAGEDOWN:
        return Key::PageDown;
    case SDL_SCANCODE_LEFT:
        return Key::Left;
    case SDL_SCANCODE_RIGHT:
        return Key::Right;
    case SDL_SCANCODE_UP:
        return Key::Up;
    case SDL_SCANCODE_DOWN:
        return Key::Down;
    case SDL_SCANCODE_LSHIFT:
        return Key::LeftShift;
    case SDL_SCANCODE_RSHIFT:
        return Key::RightShift;
    case SDL_SCANCODE_LCTRL:
        return Key::LeftControl;
    case SDL_SCANCODE_RCTRL:
        return Key::RightControl;
    case SDL_SCANCODE_LALT:
        return Key::LeftAlt;
    case SDL_SCANCODE_RALT:
        return Key::RightAlt;
    case SDL_SCANCODE_LGUI:
        return Key::LeftSuper;
    case SDL_SCANCODE_RGUI:
        return Key::RightSuper;
    case SDL_SCANCODE_MINUS:
        return Key::Minus;
    case SDL_SCANCODE_EQUALS:
        return Key::Equals;
    case SDL_SCANCODE_LEFTBRACKET:
        return Key::LeftBracket;
    case SDL_SCANCODE_RIGHTBRACKET:
        return Key::RightBracket;
    case SDL_SCANCODE_BACKSLASH:
        return Key::Backslash;
    case SDL_SCANCODE_SEMICOLON:
        return Key::Semicolon;
    case SDL_SCANCODE_APOSTROPHE:
        return Key::Apostrophe;
    case SDL_SCANCODE_COMMA:
        return Key::Comma;
    case SDL_SCANCODE_PERIOD:
        return Key::Period;
    case SDL_SCANCODE_SLASH:
        return Key::Slash;
    case SDL_SCANCODE_GRAVE:
        return Key::Backquote;
    default:
        return Key::Unknown;
    }
}

} // namespace engine::sdl
