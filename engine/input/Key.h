#pragma once

#include <cstdint>

namespace engine {

// Keys by their meaning on a US layout; back ends map their scan codes onto these. Escape doubles as
// the phone's back key.
// clang-format off
enum class Key : int32_t {
    Unknown = 0,
    A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
    Digit0, Digit1, Digit2, Digit3, Digit4, Digit5, Digit6, Digit7, Digit8, Digit9,
    Space, Enter, Escape, Backspace, Tab, Delete, Insert, Home, End, PageUp, PageDown,
    Left, Right, Up, Down,
    F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
    LeftShift, RightShift, LeftControl, RightControl, LeftAlt, RightAlt, LeftSuper, RightSuper,
    Minus, Equals, LeftBracket, RightBracket, Backslash, Semicolon, Apostrophe, Comma, Period, Slash, Backquote,
    KeypadEnter,
    Count, // not a key: the number of codes above
};
// clang-format on

const char* Name(Key key);

enum class MouseButton : int32_t {
    Left = 0,
    Right = 1,
    Middle = 2,
};

enum class ButtonAction : int32_t {
    Down,
    Up,
};

} // namespace engine
