#include "engine/input/Key.h"

#include <array>
#include <cstddef>

namespace engine {

namespace {

// clang-format off
constexpr std::array<const char*, static_cast<size_t>(Key::Count)> KeyNames = {
    "Unknown",
    "A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M", "N", "O", "P", "Q", "R", "S", "T", "U", "V",
    "W", "X", "Y", "Z",
    "Digit0", "Digit1", "Digit2", "Digit3", "Digit4", "Digit5", "Digit6", "Digit7", "Digit8", "Digit9",
    "Space", "Enter", "Escape", "Backspace", "Tab", "Delete", "Insert", "Home", "End", "PageUp", "PageDown",
    "Left", "Right", "Up", "Down",
    "F1", "F2", "F3", "F4", "F5", "F6", "F7", "F8", "F9", "F10", "F11", "F12",
    "LeftShift", "RightShift", "LeftControl", "RightControl", "LeftAlt", "RightAlt", "LeftSuper", "RightSuper",
    "Minus", "Equals", "LeftBracket", "RightBracket", "Backslash", "Semicolon", "Apostrophe", "Comma", "Period",
    "Slash", "Backquote",
    "KeypadEnter",
};
// clang-format on

// Every enumerator has a name; a key added without one fails here, not at run time.
static_assert(KeyNames.back() != nullptr);

} // namespace

const char* Name(Key key)
{
    const auto index = static_cast<size_t>(key);
    return index < KeyNames.size() ? KeyNames[index] : "Unknown";
}

} // namespace engine
