/*
 * Converts between UTF-8 bytes and code points, and repairs malformed bytes with U+FFFD. Decoding
 * and counting share DecodeOne, so a count equals the length of the decoded string. ToValidUtf8
 * uses the stricter WellFormedLength instead, so the two paths can yield different numbers of
 * replacements: the bytes E2 82 41 decode to U+FFFD, U+FFFD, "A", but repair to U+FFFD, "A".
 * AppendUtf8 is the encoder for both the repair and EncodeUtf8.
 */
#include "engine/text/Utf8.h"

namespace engine {

namespace {

constexpr char32_t Replacement = 0xFFFD;

bool IsContinuation(unsigned char byte)
{
    // Continuation bytes have the bit form 10xxxxxx, that is 0x80 to 0xBF.
    return (byte & 0xC0) == 0x80;
}

// Decodes one code point at `index` and moves past it.
char32_t DecodeOne(std::string_view text, size_t& index)
{
    // `index` must be inside `text`. Each path moves it by at least one byte, which is what ends
    // the callers' loops.
    auto lead = static_cast<unsigned char>(text[index]);
    if (lead < 0x80) {
        ++index;
        return lead;
    }
    int length = 0;
    char32_t value = 0;
    // The smallest code point that needs this length; a lower result is an overlong form, such as
    // C0 80 for 0.
    char32_t minimum = 0;
    if ((lead & 0xE0) == 0xC0) {
        length = 2, value = lead & 0x1F, minimum = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, value = lead & 0x0F, minimum = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, value = lead & 0x07, minimum = 0x10000;
    } else {
        ++index;
        return Replacement;
    }
    if (index + static_cast<size_t>(length) > text.size()) {
        ++index;
        return Replacement;
    }
    for (int offset = 1; offset < length; ++offset) {
        auto byte = static_cast<unsigned char>(text[index + static_cast<size_t>(offset)]);
        if (!IsContinuation(byte)) {
            ++index;
            return Replacement;
        }
        // Each continuation byte adds six bits: E2 82 AC goes from 0x2 to 0x82 to 0x20AC.
        value = (value << 6) | (byte & 0x3F);
    }
    if (value < minimum || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) {
        ++index;
        return Replacement;
    }
    index += static_cast<size_t>(length);
    return value;
}

// The length of the well-formed sequence at `index`, or 0; `matched` is how many of its bytes are a
// valid beginning of some sequence (at least 1), which is what one replacement character stands for.
size_t WellFormedLength(std::string_view text, size_t index, size_t& matched)
{
    const auto lead = static_cast<unsigned char>(text[index]);
    matched = 1;
    if (lead < 0x80)
        return 1;
    size_t length = 0;
    // Only the second byte has a range that depends on the lead. E0 and F0 raise the lower bound
    // to shut out overlong forms, ED lowers the upper one to shut out surrogates, and F4 lowers it
    // to stay within U+10FFFF.
    unsigned char low = 0x80, high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        low = lead == 0xE0 ? 0xA0 : 0x80;
        high = lead == 0xED ? 0x9F : 0xBF;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        low = lead == 0xF0 ? 0x90 : 0x80;
        high = lead == 0xF4 ? 0x8F : 0xBF;
    } else {
        // Continuation bytes, C0 and C1 (overlong only) and F5 upwards cannot start a sequence.
        return 0;
    }
    for (size_t offset = 1; offset < length; ++offset) {
        if (index + offset >= text.size())
            return 0;
        const auto byte = static_cast<unsigned char>(text[index + offset]);
        if (byte < low || byte > high)
            return 0;
        low = 0x80, high = 0xBF;
        // Counted only after the byte passes, so E2 82 41 leaves 2 here and the "A" is read again
        // as its own character.
        ++matched;
    }
    return length;
}

} // namespace

std::string ToValidUtf8(std::string text)
{
    size_t index = 0;
    size_t matched = 0;
    // The first pass only looks for a bad sequence, so well-formed text needs no second buffer.
    while (index < text.size()) {
        const size_t length = WellFormedLength(text, index, matched);
        if (length == 0)
            break;
        index += length;
    }
    if (index == text.size())
        return text;
    std::string result(text, 0, index);
    // A replacement takes three bytes, so a single bad byte grows the text by two; the spare 16
    // bytes cover eight of those.
    result.reserve(text.size() + 16);
    while (index < text.size()) {
        const size_t length = WellFormedLength(text, index, matched);
        if (length == 0) {
            AppendUtf8(result, Replacement);
            index += matched;
            continue;
        }
        result.append(text, index, length);
        index += length;
    }
    return result;
}

std::u32string DecodeUtf8(std::string_view text)
{
    std::u32string result;
    // A code point uses at least one byte, so the byte count is an upper bound.
    result.reserve(text.size());
    size_t index = 0;
    while (index < text.size())
        result.push_back(DecodeOne(text, index));
    return result;
}

void AppendUtf8(std::string& out, char32_t codePoint)
{
    // Surrogates and values past U+10FFFF have no UTF-8 form, so they are replaced before a length
    // is chosen. For a valid value such as U+00E9 the two-byte branch writes C3 A9.
    if (codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF))
        codePoint = Replacement;
    if (codePoint < 0x80) {
        out.push_back(static_cast<char>(codePoint));
    } else if (codePoint < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (codePoint >> 6)));
        out.push_back(static_cast<char>(0x80 | (codePoint & 0x3F)));
    } else if (codePoint < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (codePoint >> 12)));
        out.push_back(static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (codePoint & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (codePoint >> 18)));
        out.push_back(static_cast<char>(0x80 | ((codePoint >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (codePoint & 0x3F)));
    }
}

std::string EncodeUtf8(std::u32string_view text)
{
    std::string result;
    result.reserve(text.size());
    for (char32_t codePoint : text)
        AppendUtf8(result, codePoint);
    return result;
}

size_t CountCodePoints(std::string_view text)
{
    size_t count = 0;
    size_t index = 0;
    while (index < text.size()) {
        DecodeOne(text, index);
        ++count;
    }
    return count;
}

} // namespace engine
