/*
 * Converts between UTF-8 bytes and code points without reporting errors: whatever cannot be
 * decoded or encoded becomes U+FFFD. Decoding and counting share one decoder, so the count matches
 * the decoded length even for malformed text.
 */
#include "engine/ui/Utf8.h"

namespace engine {

namespace {

constexpr char32_t Replacement = 0xFFFD;

bool IsContinuation(unsigned char byte)
{
    return (byte & 0xC0) == 0x80;
}

// Decodes one code point at `index` and moves past it.
char32_t DecodeOne(std::string_view text, size_t& index)
{
    // The index must be below the text's size. The cast matters where char is signed: a lead byte
    // would be negative and pass for ASCII.
    auto lead = static_cast<unsigned char>(text[index]);
    if (lead < 0x80) {
        ++index;
        return lead;
    }
    int length = 0;
    char32_t value = 0;
    // The smallest value that needs this length; anything lower is an overlong form and is refused
    // below.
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
    // A sequence cut off by the end gives up only its lead byte, so a final E2 82 yields two
    // replacements.
    if (index + static_cast<size_t>(length) > text.size()) {
        ++index;
        return Replacement;
    }
    for (int offset = 1; offset < length; ++offset) {
        auto byte = static_cast<unsigned char>(text[index + static_cast<size_t>(offset)]);
        if (!IsContinuation(byte)) {
            // Moves past the lead alone, so the byte that broke the sequence is read afresh: C3 41
            // gives U+FFFD, then 'A'.
            ++index;
            return Replacement;
        }
        // Each continuation adds six bits: E2 82 AC goes 0x2, 0x82, 0x20AC.
        value = (value << 6) | (byte & 0x3F);
    }
    if (value < minimum || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) {
        ++index;
        return Replacement;
    }
    index += static_cast<size_t>(length);
    return value;
}

} // namespace

std::u32string DecodeUtf8(std::string_view text)
{
    std::u32string result;
    // Enough for any input, as each code point uses at least one byte.
    result.reserve(text.size());
    size_t index = 0;
    while (index < text.size())
        result.push_back(DecodeOne(text, index));
    return result;
}

void AppendUtf8(std::string& out, char32_t codePoint)
{
    // Surrogates and values past the Unicode range have no UTF-8 form.
    if (codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF))
        codePoint = Replacement;
    if (codePoint < 0x80) {
        out.push_back(static_cast<char>(codePoint));
    } else if (codePoint < 0x800) {
        // For 0xE9 the upper bits give C3 and the low six give A9.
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
