#pragma once

#include <string>
#include <string_view>

namespace engine {

// UTF-8 conversions for text the UI shows and edits. Malformed input never throws: a bad byte
// (stray continuation, overlong form, surrogate, value past U+10FFFF, cut sequence) decodes as U+FFFD
// and decoding resumes at the next byte.
std::u32string DecodeUtf8(std::string_view text);
std::string EncodeUtf8(std::u32string_view text);
void AppendUtf8(std::string& out, char32_t codePoint);
size_t CountCodePoints(std::string_view text);

// `text` as well-formed UTF-8, the way a standard decoder reads bytes from outside: each maximal
// ill-formed subsequence becomes one U+FFFD, so "\xE2\x82A" reads as U+FFFD then "A". Text that is
// already well formed comes back unchanged without a copy.
std::string ToValidUtf8(std::string text);

} // namespace engine
