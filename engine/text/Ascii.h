#pragma once

#include <string>
#include <string_view>

namespace engine {

// Byte-wise text helpers for protocol text, keys, file extensions and colour codes. They look at ASCII
// only and never at the locale: a byte outside ASCII (a piece of a UTF-8 sequence) is left as it is.

// The characters std::isspace accepts in the "C" locale.
inline constexpr std::string_view AsciiWhitespace = " \t\n\v\f\r";

char ToLowerAscii(char character);
std::string ToLowerAscii(std::string_view text);
bool EqualsIgnoringAsciiCase(std::string_view left, std::string_view right);

// `text` without the leading and/or trailing characters found in `characters`.
std::string_view TrimStart(std::string_view text, std::string_view characters = AsciiWhitespace);
std::string_view TrimEnd(std::string_view text, std::string_view characters = AsciiWhitespace);
std::string_view Trim(std::string_view text, std::string_view characters = AsciiWhitespace);

// The value of one hexadecimal digit (either case), or -1 when `character` is none.
int HexDigitValue(char character);
bool IsHexDigit(char character);

} // namespace engine
