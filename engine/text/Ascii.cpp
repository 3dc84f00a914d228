/*
 * Folds case, trims and reads hex digits one byte at a time, without a locale and without failing
 * on any input. The string and comparison forms build on the single-character fold, and Trim
 * chains the two one-sided trims. The trims return views into the caller's text, which must
 * outlive them.
 */
#include "engine/text/Ascii.h"

#include <algorithm>

namespace engine {

char ToLowerAscii(char character)
{
    if (character >= 'A' && character <= 'Z')
        return static_cast<char>(character - 'A' + 'a');
    return character;
}

std::string ToLowerAscii(std::string_view text)
{
    std::string result(text);
    std::transform(result.begin(), result.end(), result.begin(), [](char c) { return ToLowerAscii(c); });
    return result;
}

bool EqualsIgnoringAsciiCase(std::string_view left, std::string_view right)
{
    // The four-iterator std::equal also compares lengths, so "abc" and "ABCD" differ instead of
    // reading past the shorter text.
    return std::equal(left.begin(), left.end(), right.begin(), right.end(),
        [](char a, char b) { return ToLowerAscii(a) == ToLowerAscii(b); });
}

std::string_view TrimStart(std::string_view text, std::string_view characters)
{
    const size_t start = text.find_first_not_of(characters);
    // npos means every character was trimmed, or the text was empty.
    return start == std::string_view::npos ? std::string_view() : text.substr(start);
}

std::string_view TrimEnd(std::string_view text, std::string_view characters)
{
    const size_t last = text.find_last_not_of(characters);
    return last == std::string_view::npos ? std::string_view() : text.substr(0, last + 1);
}

std::string_view Trim(std::string_view text, std::string_view characters)
{
    return TrimEnd(TrimStart(text, characters), characters);
}

int HexDigitValue(char character)
{
    if (character >= '0' && character <= '9')
        return character - '0';
    if (character >= 'a' && character <= 'f')
        return character - 'a' + 10;
    if (character >= 'A' && character <= 'F')
        return character - 'A' + 10;
    // -1 cannot clash with a digit, since values run from 0 to 15.
    return -1;
}

bool IsHexDigit(char character)
{
    return HexDigitValue(character) >= 0;
}

} // namespace engine
