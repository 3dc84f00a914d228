/*
 * Converts colours between float channels, bytes and hex text. Everything leaving float form goes
 * through ToByte, so hex strings and Color32 values round alike.
 */
#include "engine/math/Color.h"

#include "engine/text/Ascii.h"

#include <cmath>

namespace engine {

namespace {

uint8_t ToByte(float channel)
{
    // Clamping comes first so the rounded value always fits a byte. Halves round away from zero:
    // 0.5 gives 127.5, then 128.
    return static_cast<uint8_t>(std::lround(Clamp01(channel) * 255.0f));
}

void AppendHex(std::string& out, uint8_t value)
{
    constexpr char Digits[] = "0123456789ABCDEF";
    out += Digits[value >> 4];
    out += Digits[value & 0xF];
}

} // namespace

std::optional<Color> Color::FromHex(std::string_view text)
{
    // The size test must precede text[0], which an empty view lacks. Both accepted lengths leave
    // an even number of digits, so text[i + 1] below stays in range.
    if ((text.size() != 7 && text.size() != 9) || text[0] != '#')
        return std::nullopt;
    uint8_t bytes[4] = { 0, 0, 0, 255 };
    for (size_t i = 1; i < text.size(); i += 2) {
        int high = HexDigitValue(text[i]);
        int low = HexDigitValue(text[i + 1]);
        if (high < 0 || low < 0)
            return std::nullopt;
        // Positions 1, 3, 5 and 7 map to bytes 0 to 3. "#FF8000" fills 255, 128 and 0, and leaves
        // the preset alpha of 255.
        bytes[i / 2] = static_cast<uint8_t>(high * 16 + low);
    }
    return FromBytes(bytes[0], bytes[1], bytes[2], bytes[3]);
}

std::string Color::ToHexRGB() const
{
    std::string out;
    AppendHex(out, ToByte(r));
    AppendHex(out, ToByte(g));
    AppendHex(out, ToByte(b));
    return out;
}

std::string Color::ToHexRGBA() const
{
    std::string out = ToHexRGB();
    AppendHex(out, ToByte(a));
    return out;
}

bool ApproxEqual(const Color& x, const Color& y, float tolerance)
{
    // The tolerance is absolute and inclusive, applied to each channel separately; alpha counts
    // too.
    return std::fabs(x.r - y.r) <= tolerance && std::fabs(x.g - y.g) <= tolerance
        && std::fabs(x.b - y.b) <= tolerance && std::fabs(x.a - y.a) <= tolerance;
}

Color32 Color32::FromColor(const Color& color)
{
    return { ToByte(color.r), ToByte(color.g), ToByte(color.b), ToByte(color.a) };
}

} // namespace engine
